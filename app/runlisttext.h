#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QTextBlock;

// The run list's lines kept verbatim in its editor.
//
// A text document ends a block at U+2029 and at U+FDD0/U+FDD1, and its plain
// text turns U+00A0 into a space and U+2028 into a line break. A list file's
// line may hold any of these, so lines go in block by block, each character
// that would end a block as an inline object that remembers it (shown as ¶),
// and come out of the blocks' own text.

// Replaces the editor's text (and its undo history) with the lines, each
// followed by a line break.
void setRunListLines(QPlainTextEdit* memo, const QStringList& lines);

// Appends the text at the end, on a line of its own; CR LF, LF and CR in it
// start further lines. The user's cursor stays where it is.
void appendRunListText(QPlainTextEdit* memo, const QString& text);

// The number of lines the user sees: an empty block after the last line
// break is where the cursor waits for a new line, not a line.
int runListLineCount(const QPlainTextEdit* memo);

// The line a block holds.
QString runListLine(const QTextBlock& block);

// Every line, but not the empty one after a final line break.
QStringList runListLines(const QPlainTextEdit* memo);
