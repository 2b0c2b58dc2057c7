#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Per-identifier note files: UTF-8 text, every line ended by CR LF on write.

// The most of one file that is read; a longer file gives its start.
inline constexpr qsizetype kAnnotationReadLimit = 1024 * 1024;

struct AnnotationRead
{
    std::optional<QString> text; // nothing: no file to read at that name
    QString refused;             // what stood there instead of a file: "a link", "a FIFO", ...
    bool truncated = false;      // the file is longer than kAnnotationReadLimit
};

// The whole content as it stands (line breaks included, a leading UTF-8 BOM
// dropped), up to kAnnotationReadLimit bytes. Only a regular file is read:
// the name is never followed as a link and nothing waits for a writer, so a
// link, FIFO, device or folder at the name reads as no file, with `refused`
// saying what it was. A name that does not exist, or that the file system
// cannot hold, is no file either; a regular file that cannot be read throws.
AnnotationRead readAnnotation(const QString& path);

// Atomic, and never through a link (see writeFileInFolderAtomically). Each
// line of text is written followed by CR LF; LF, CR LF and lone CR all count
// as line breaks, and a break at the very end adds no extra line.
// An empty text gives an empty file. Throws "Unable to create file ..." or
// "Refusing to write ...".
void writeAnnotation(const QString& path, const QString& text);

// The text writeAnnotation() stores, as bytes.
QByteArray serializeAnnotation(const QString& text);

// Names come from text received from the bus or typed by the user, so they
// must never reach outside their folder: refused are the empty name, "." and
// "..", and any name holding '/', '\\' or NUL. Spaces and length are fine here
// (an over-long name fails when the file is written).
bool isSafeFileName(const QString& name);

// folder + "/" + fileName, or throws "Refusing file name ..." when
// isSafeFileName(fileName) is false.
QString safeChildPath(const QString& folder, const QString& fileName);
