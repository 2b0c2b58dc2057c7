/*
 * Puts lines into a plain text editor and reads them back with the characters a document would
 * take for block ends. insertLine swaps each of these for an inline object that carries its code,
 * and runListLine swaps it back. Loading and appending both end with an empty block, which the
 * counting and the reading of all lines leave out.
 */
#include "runlisttext.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

namespace {

// Qt leaves object types and properties from these two bases upward to the application.
constexpr int kKeptCharacter = QTextFormat::UserObject + 1;
constexpr int kCharacterProperty = QTextFormat::UserProperty + 1;
const QString kMark = QStringLiteral(u"\u00B6");

bool endsBlock(QChar c)
{
    // U+FDD0 and U+FDD1 are the codes Qt's documents use inside for the start and end of a frame.
    return c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Draws a kept character as a pilcrow in the text's own font.
class KeptCharacterMark : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        const QFontMetricsF metrics(format.toCharFormat().font(), document->documentLayout()->paintDevice());
        return {metrics.horizontalAdvance(kMark), metrics.height()};
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override
    {
        painter->save();
        painter->setFont(format.toCharFormat().font());
        painter->drawText(rect, Qt::AlignCenter, kMark);
        painter->restore();
    }
};

// A line of A, U+2029 and B goes in as the text A, one object and the text B: still three
// characters in one block.
void insertLine(QTextCursor& cursor, const QString& line)
{
    QAbstractTextDocumentLayout* layout = cursor.document()->documentLayout();
    // Registered once per layout, which also owns the handler.
    if (!layout->handlerForObject(kKeptCharacter))
        layout->registerHandler(kKeptCharacter, new KeptCharacterMark(layout));
    qsizetype from = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!endsBlock(line[i]))
            continue;
        // The explicit plain format keeps text after an object from inheriting the object's
        // format.
        cursor.insertText(line.mid(from, i - from), QTextCharFormat());
        QTextCharFormat kept;
        kept.setObjectType(kKeptCharacter);
        kept.setProperty(kCharacterProperty, int(line[i].unicode()));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), kept);
        from = i + 1;
    }
    cursor.insertText(line.mid(from), QTextCharFormat());
}

} // namespace

void setRunListLines(QPlainTextEdit* memo, const QStringList& lines)
{
    QTextDocument* document = memo->document();
    // Switching undo off drops the history and keeps the load from being recorded.
    document->setUndoRedoEnabled(false);
    memo->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const QString& line : lines) {
        insertLine(cursor, line);
        // Two lines thus make three blocks, the last one empty.
        cursor.insertBlock();
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
}

void appendRunListText(QPlainTextEdit* memo, const QString& text)
{
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    // After a load the last block is empty and takes the text; after a half-typed line a new block
    // is needed.
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    // CR LF has to go first, or its CR would add an empty line. An empty text still yields one
    // empty line.
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        insertLine(cursor, line);
        cursor.insertBlock();
    }
    cursor.endEditBlock();
}

int runListLineCount(const QPlainTextEdit* memo)
{
    // An empty editor is that empty block alone.
    const QTextDocument* document = memo->document();
    const int blocks = document->blockCount();
    return document->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

QString runListLine(const QTextBlock& block)
{
    QString text = block.text();
    if (!text.contains(QChar::ObjectReplacementCharacter))
        return text;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        // A replacement character that came with the line itself has no such type and stays as it
        // is.
        if (format.objectType() != kKeptCharacter)
            continue;
        const QChar kept(char16_t(format.intProperty(kCharacterProperty)));
        const int at = fragment.position() - block.position();
        // Equal neighbours share a format and so one fragment: two U+2029 in a row give length 2.
        for (int k = 0; k < fragment.length(); ++k)
            text[at + k] = kept;
    }
    return text;
}

QStringList runListLines(const QPlainTextEdit* memo)
{
    const QTextDocument* document = memo->document();
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines << runListLine(block);
    // A document has at least one block, so the list is not empty here.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

#include "runlisttext.moc"
