#include "atomicfile.h"

#include "usererror.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void writeFileInFolderAtomically(const QString& path, const QByteArray& bytes)
{
    // QSaveFile resolves a link at the name when it opens and writes to its
    // target, so this is done by hand: a temporary in the folder, renamed
    // over the name. The rename replaces whatever entry the name holds by
    // then, a link made meanwhile included; it never writes through one.
    const QFileInfo info(path);
    const int dir = ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        failCreate(path, errnoText(errno));
    const QByteArray name = QFile::encodeName(info.fileName());
    QByteArray temp;
    int fd = -1;
    auto fail = [&](int code) {
        if (fd >= 0)
            ::close(fd);
        if (!temp.isEmpty())
            ::unlinkat(dir, temp.constData(), 0);
        ::close(dir);
        failCreate(path, errnoText(code));
    };

    struct stat old;
    const bool exists = ::fstatat(dir, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        fail(errno);
    if (exists && !S_ISREG(old.st_mode)) {
        ::close(dir);
        const QString what = S_ISLNK(old.st_mode)    ? QStringLiteral("a link")
                             : S_ISDIR(old.st_mode)  ? QStringLiteral("a folder")
                             : S_ISFIFO(old.st_mode) ? QStringLiteral("a FIFO")
                                                     : QStringLiteral("a special file");
        throwUserError(QStringLiteral("Refusing to write \"%1\": it is %2, not a regular file")
                           .arg(fullPath(path), what));
    }

    for (int attempt = 0; fd < 0; ++attempt) {
        temp = ".zeltor-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        fd = ::openat(dir, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 16)) {
            temp.clear(); // not ours
            fail(errno);
        }
    }
    if (exists)
        ::fchmod(fd, old.st_mode & 07777); // as QSaveFile keeps the old file's permissions
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : EIO);
        done += n;
    }
    if (::fdatasync(fd) != 0)
        fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        fail(errno);
    if (::renameat(dir, temp.constData(), dir, name.constData()) != 0)
        fail(errno);
    ::close(dir);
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
