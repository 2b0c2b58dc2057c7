#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How a list file is written. A list keeps the encoding of the file it was
// loaded from, so a file that began with a byte-order mark keeps it on save.
enum class TextEncoding {
    Plain,      // UTF-8 without a byte-order mark
    Utf8Bom,    // EF BB BF, then UTF-8
    Utf16LeBom, // FF FE, then UTF-16 little endian
    Utf16BeBom, // FE FF, then UTF-16 big endian
};

struct ListFileData
{
    QStringList lines;
    TextEncoding encoding = TextEncoding::Plain;
};

// One entry per line; CR LF, LF and CR all end a line. Never fails: bytes that
// are not valid in the detected encoding are kept as Latin-1 characters.
ListFileData parseListFile(const QByteArray& bytes);

// Every entry followed by CR LF; an empty list gives zero bytes (no mark).
QByteArray serializeListFile(const QStringList& lines, TextEncoding encoding);

// Far beyond the longest list a user keeps; a bound on the memory a file costs.
inline constexpr qsizetype kListReadLimit = 512 * 1024 * 1024;

// Reads only a regular file, opened once without waiting for a writer (a
// link is followed: the user picked it). Throws "Unable to open file "<full
// path>": <reason>", also for a FIFO, a device or a longer file.
ListFileData loadListFile(const QString& path);

// Atomic; throws "Unable to create file "<full path>": <reason>".
void saveListFile(const QString& path, const QStringList& lines, TextEncoding encoding);
