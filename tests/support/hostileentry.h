#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Puts something other than a plain note file at `at` (a path in the program
// folder), with whatever it needs in `outside`, a folder beyond the program's:
//   "fifo link"     a link to a FIFO outside
//   "zero link"     a link to /dev/zero
//   "dangling link" a link to outside/absent, which does not exist
//   "outside link"  a link to outside/outside.txt, holding "outside\r\n"
//   "fifo"          a FIFO
//   "folder"        a folder
//   "big"           a regular file of 1 MiB and 100 bytes of 'n'
//   "folder link"   `at` (a folder) replaced by a link to outside/<its name>,
//                   which holds 0x281note1.id with "kept elsewhere\r\n"
// Returns false when the file system would not make it.
inline bool makeHostileEntry(const QString& kind, const QString& at, const QString& outside)
{
    const QByteArray path = QFile::encodeName(at);
    auto outsideFile = [&](const char* name) { return QFile::encodeName(outside + QLatin1Char('/') + name); };
    auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    if (!write(outside + QStringLiteral("/outside.txt"), "outside\r\n"))
        return false;
    if (kind == QLatin1String("fifo link"))
        return ::mkfifo(outsideFile("fifo").constData(), 0600) == 0
               && ::symlink(outsideFile("fifo").constData(), path.constData()) == 0;
    if (kind == QLatin1String("zero link"))
        return ::symlink("/dev/zero", path.constData()) == 0;
    if (kind == QLatin1String("dangling link"))
        return ::symlink(outsideFile("absent").constData(), path.constData()) == 0;
    if (kind == QLatin1String("outside link"))
        return ::symlink(outsideFile("outside.txt").constData(), path.constData()) == 0;
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(path.constData(), 0600) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(at);
    if (kind == QLatin1String("big"))
        return write(at, QByteArray(1024 * 1024 + 100, 'n'));
    if (kind == QLatin1String("folder link")) {
        const QString elsewhere = outside + QLatin1Char('/') + QFileInfo(at).fileName();
        return QDir(at).removeRecursively() && QDir().mkdir(elsewhere)
               && write(elsewhere + QStringLiteral("/0x281note1.id"), "kept elsewhere\r\n")
               && ::symlink(QFile::encodeName(elsewhere).constData(), path.constData()) == 0;
    }
    return false;
}
