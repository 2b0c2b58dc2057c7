/*
 * Opens a path once and judges the entry by its descriptor. RegularFile::open ends open, missing
 * or refused, or it throws; readRegularFile passes the first three on as a result, and
 * readWholeRegularFile turns everything short of a whole file into an error. Those errors, like
 * the ones from open, get their wording in failOpen.
 */
#include "regularfile.h"

#include "usererror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void failOpen(const QString& path, const QString& reason)
{
    throwUserError(QStringLiteral("Unable to open file \"%1\": %2").arg(QFileInfo(path).absoluteFilePath(), reason));
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

QString entryKind(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("a link");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

RegularFile RegularFile::open(const QString& path, int flags, Links links, mode_t mode)
{
    RegularFile file;
    const QByteArray name = QFile::encodeName(path);
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end. O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    file.m_fd = ::open(name.constData(), flags | noFollow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (file.m_fd < 0) {
        // Saved at once, because the stat calls below may overwrite errno.
        const int code = errno;
        // A name too long for the file system cannot exist.
        if (code == ENOENT || code == ENOTDIR || code == ENAMETOOLONG) {
            file.m_missing = true;
            return file;
        }
        struct stat st;
        // With O_NOFOLLOW a link at the name fails with ELOOP. Under Follow the same code means
        // too many links, so stat fails as well and the saved code is thrown.
        if (code == ELOOP && noFollow)
            file.m_refused = entryKind(S_IFLNK);
        else if ((noFollow ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st)) == 0
                 && !S_ISREG(st.st_mode))
            file.m_refused = entryKind(st.st_mode); // a folder, or a device or socket that would not open
        else
            failOpen(path, errnoText(code));
        return file;
    }
    if (::fstat(file.m_fd, &file.m_status) != 0) {
        // Kept before close(), which may change errno.
        const int code = errno;
        file.close();
        failOpen(path, errnoText(code));
    }
    // A FIFO or device can open without error, so the kind is checked here too. Closing makes
    // isOpen() false while refused() keeps the reason.
    if (!S_ISREG(file.m_status.st_mode)) {
        file.m_refused = entryKind(file.m_status.st_mode);
        file.close();
    }
    return file;
}

// The source is left with -1, so just one object closes the descriptor.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_missing(other.m_missing), m_refused(std::move(other.m_refused)),
      m_status(other.m_status)
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_missing = other.m_missing;
        m_refused = std::move(other.m_refused);
        m_status = other.m_status;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    close();
}

void RegularFile::close()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

RegularFileRead readRegularFile(const QString& path, qsizetype limit, RegularFile::Links links)
{
    RegularFileRead result;
    RegularFile file = RegularFile::open(path, O_RDONLY, links);
    if (!file.isOpen()) {
        result.refused = file.refused();
        return result;
    }
    // One byte beyond the limit tells a longer file. The size is only a
    // hint: the file may change while it is read.
    QByteArray bytes(qsizetype(qMin<qint64>(file.status().st_size, limit)) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        // A full buffer does not prove the end of the file, which may have grown. With a limit of
        // 65536 and a reported size of 100, the buffer goes from 101 to 4096, then doubles to
        // 65536 and ends at 65537.
        if (got == bytes.size()) {
            if (got > limit)
                break;
            bytes.resize(qMin(limit + 1, qMax<qsizetype>(got * 2, 4096)));
        }
        const ssize_t n = ::read(file.handle(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failOpen(path, errnoText(errno));
        if (n == 0)
            break;
        got += n;
    }
    // A file of exactly `limit` bytes is whole; the extra byte only serves this test and is cut
    // off below.
    result.truncated = got > limit;
    bytes.truncate(qMin(got, limit));
    result.bytes = std::move(bytes);
    return result;
}

void throwNotRead(const QString& path, const RegularFileRead& read)
{
    if (!read.refused.isEmpty())
        failOpen(path, QStringLiteral("it is %1, not a regular file").arg(read.refused));
    // A read without a refusal reason means a missing file, so the system's text for ENOENT is
    // used.
    failOpen(path, errnoText(ENOENT));
}

QByteArray readWholeRegularFile(const QString& path, qsizetype limit, RegularFile::Links links)
{
    RegularFileRead read = readRegularFile(path, limit, links);
    if (!read.bytes)
        throwNotRead(path, read);
    if (read.truncated)
        failOpen(path, QStringLiteral("it is longer than %1 bytes").arg(limit));
    return std::move(*read.bytes);
}
