#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with bytes, whole or not at all: on any failure the
// file that was there before is left as it was. Throws (see usererror.h)
// "Unable to create file "<full path>": <system reason>".
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// The same for a file in a folder that others may share: the folder's path
// may run through links, but the file's own name is never followed. An entry
// at the name that is not a regular file (a link, a FIFO, a folder) is
// refused: throws "Refusing to write "<full path>": it is a link, not a
// regular file". Nothing outside the folder is created or changed, also when
// the entry changes while the file is written.
void writeFileInFolderAtomically(const QString& path, const QByteArray& bytes);

// Throws "Unable to open file "<full path>": <system reason>".
QByteArray readWholeFile(const QString& path);
