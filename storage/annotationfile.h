#pragma once

#include <QByteArray>
#include <QString>

// Per-identifier note files: UTF-8 text, every line ended by CR LF on write.

// The whole content as it stands (line breaks included, a leading UTF-8 BOM
// dropped). A file that does not exist, or whose name the file system cannot
// hold, reads as an empty text; an existing file that cannot be read throws.
QString readAnnotation(const QString& path);

// Atomic. Each line of text is written followed by CR LF; LF, CR LF and lone CR
// all count as line breaks, and a break at the very end adds no extra line.
// An empty text gives an empty file. Throws "Unable to create file ...".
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
