#include "annotationfile.h"

#include "atomicfile.h"
#include "usererror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kindOf(mode_t mode)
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
    return QStringLiteral("not a regular file");
}

[[noreturn]] void failOpen(const QString& path, int code)
{
    throwUserError(QStringLiteral("Unable to open file \"%1\": %2")
                       .arg(QFileInfo(path).absoluteFilePath(), QString::fromLocal8Bit(std::strerror(code))));
}

} // namespace

AnnotationRead readAnnotation(const QString& path)
{
    AnnotationRead result;
    const QByteArray name = QFile::encodeName(path);
    // Whatever stands at the name is opened at once, without following a
    // link and without waiting for a FIFO's writer, and judged by what was
    // opened: a check made before the open could be overtaken by a rename.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        // A name too long for the file system cannot exist: no note.
        if (code == ENOENT || code == ENOTDIR || code == ENAMETOOLONG)
            return result;
        struct stat st;
        if (code == ELOOP)
            result.refused = kindOf(S_IFLNK);
        else if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            result.refused = kindOf(st.st_mode); // a device or socket that would not open
        else
            failOpen(path, code);
        return result;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        failOpen(path, code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        result.refused = kindOf(st.st_mode);
        return result;
    }

    // One byte beyond the limit tells a longer file. The size is only a
    // hint: the file may change while it is read.
    QByteArray bytes(qsizetype(qMin<qint64>(st.st_size, kAnnotationReadLimit)) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > kAnnotationReadLimit)
                break;
            bytes.resize(qMin(kAnnotationReadLimit + 1, qMax<qsizetype>(got * 2, 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            failOpen(path, code);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    result.truncated = got > kAnnotationReadLimit;
    bytes.truncate(qMin(got, kAnnotationReadLimit));

    QByteArrayView content(bytes);
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    result.text = QString::fromUtf8(content);
    return result;
}

QByteArray serializeAnnotation(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            ++i;
            if (c == u'\r' && i < n && text[i] == u'\n')
                ++i;
            continue;
        }
        out += c;
        ++i;
    }
    if (!out.isEmpty() && !out.endsWith(u"\r\n"))
        out += u"\r\n";
    return out.toUtf8();
}

void writeAnnotation(const QString& path, const QString& text)
{
    writeFileInFolderAtomically(path, serializeAnnotation(text));
}

bool isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.isNull())
            return false;
    }
    return true;
}

QString safeChildPath(const QString& folder, const QString& fileName)
{
    if (!isSafeFileName(fileName)) {
        QString shown = fileName;
        shown.replace(QChar(u'\0'), QStringLiteral("\\0")); // a NUL would cut the message short
        throwUserError(QStringLiteral("Refusing file name \"%1\": it would leave the folder %2")
                           .arg(shown, folder));
    }
    if (folder.endsWith(u'/'))
        return folder + fileName;
    return folder + u'/' + fileName;
}
