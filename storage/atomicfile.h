#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with bytes, whole or not at all: on any failure the
// file that was there before is left as it was. Throws (see usererror.h)
// "Unable to create file "<full path>": <system reason>".
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// Throws "Unable to open file "<full path>": <system reason>".
QByteArray readWholeFile(const QString& path);
