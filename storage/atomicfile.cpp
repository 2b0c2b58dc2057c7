#include "atomicfile.h"

#include "usererror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace {

QString fullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Qt mostly reports strerror() text already; the exceptions are its own
// wordings for directories and the "Unknown error" it gives when nothing was
// recorded, which tell the user less than the system's reason.
QString plainReason(const QFileDevice& file, const QString& path, int savedErrno)
{
    if (QFileInfo(path).isDir())
        return errnoText(EISDIR);
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty())
        return file.errorString();
    if (savedErrno != 0)
        return errnoText(savedErrno);
    return QStringLiteral("Unknown error");
}

[[noreturn]] void failCreate(const QString& path, const QString& reason)
{
    throwUserError(QStringLiteral("Unable to create file \"%1\": %2").arg(fullPath(path), reason));
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Writing in place when the temporary cannot be made would risk a half
    // written file, which is exactly what this function promises to avoid.
    file.setDirectWriteFallback(false);
    // Unbuffered: Qt 6.4 does not let a short write during the buffered flush
    // in commit() fail the commit (it would rename a truncated file into
    // place), so the write must happen, and be checked, before commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failCreate(path, plainReason(file, path, errno));

    errno = 0;
    const qint64 written = file.write(bytes);
    const int writeErrno = errno;
    if (written != bytes.size() || file.error() != QFileDevice::NoError) {
        // A short write sets no Qt error, only errno (EFBIG, ENOSPC, ...).
        const QString reason = (file.error() == QFileDevice::NoError && writeErrno != 0)
                                   ? errnoText(writeErrno)
                                   : plainReason(file, path, writeErrno);
        file.cancelWriting();
        failCreate(path, reason);
    }

    errno = 0;
    if (!file.commit())
        failCreate(path, plainReason(file, path, errno));
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        throwUserError(QStringLiteral("Unable to open file \"%1\": %2")
                           .arg(fullPath(path), plainReason(file, path, errno)));
    }
    errno = 0;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throwUserError(QStringLiteral("Unable to open file \"%1\": %2")
                           .arg(fullPath(path), plainReason(file, path, errno)));
    }
    return bytes;
}
