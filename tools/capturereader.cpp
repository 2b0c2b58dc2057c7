/*
 * Turns a capture file into frames through one fixed buffer, whose unread bytes lie between
 * m_begin and m_end. step() asks readLine() for one line and sorts it into a frame, a counted
 * reject or a blank. readLine() scans the unread bytes and calls fill() for more when it finds no
 * line end. The constructor fills the buffer once, so that a byte-order mark is gone before the
 * first step().
 */
#include "capturereader.h"

#include "candumpline.h"
#include "usererror.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

// readLine() refills only with at most 4096 bytes unread, so at least 65537 bytes are free and
// read() is never asked for zero bytes, whose result would pass for the end of the file.
CaptureReader::CaptureReader(const QString& path, RegularFile::Links links)
    : m_file(RegularFile::open(path, O_RDONLY, links)), m_buffer(kChunk + kLongestLine + 1, Qt::Uninitialized)
{
    if (m_file.missing())
        throwUserError(QStringLiteral("Cannot open the capture \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
    // A device or a pipe may never end a line, or never end at all.
    if (!m_file.isOpen())
        throwUserError(QStringLiteral("Cannot open the capture \"%1\": it is %2, not a file").arg(path, m_file.refused()));
    m_size = m_file.status().st_size;
    fill();
    // A list file saved with a byte-order mark begins with it.
    if (QByteArrayView(m_buffer.constData(), m_end).startsWith("\xEF\xBB\xBF"))
        m_begin = m_position = 3;
}

bool CaptureReader::isFile(const struct stat& other) const
{
    return m_file.status().st_dev == other.st_dev && m_file.status().st_ino == other.st_ino;
}

bool CaptureReader::fill()
{
    char* buffer = m_buffer.data();
    std::memmove(buffer, buffer + m_begin, size_t(m_end - m_begin));
    m_end -= m_begin;
    m_begin = 0;
    ssize_t n;
    do
        n = ::read(m_file.handle(), buffer + m_end, size_t(m_buffer.size() - m_end));
    while (n < 0 && errno == EINTR);
    // An error also sets m_eof, so what is already buffered is still handed out before the end is
    // reported.
    if (n < 0)
        m_readError = QString::fromLocal8Bit(std::strerror(errno));
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_end += n;
    return true;
}

CaptureReader::Line CaptureReader::readLine(QByteArray& line)
{
    for (;;) {
        const char* p = m_buffer.constData() + m_begin;
        const char* e = m_buffer.constData() + m_end;
        const char* q = p;
        while (q != e && *q != '\n' && *q != '\r')
            ++q;
        // CR LF needs no case of its own, even when split between two reads: "ab\r\n" gives "ab",
        // then an empty line that step() skips. At the end of the file a last line without a line
        // end counts as whole.
        if (q != e || (m_eof && p != e)) {
            const qsizetype length = q - p;
            const qsizetype taken = length + (q != e ? 1 : 0);
            m_begin += taken;
            m_position += taken;
            // Longer than any capture line: counted once, as unreadable.
            if (std::exchange(m_overLong, false) || length > kLongestLine) {
                ++m_malformed;
                return Line::Skipped;
            }
            line = QByteArray(p, length);
            return Line::Whole;
        }
        // An over-long line may end exactly with the file, leaving no bytes to report; it is
        // counted here before the end is.
        if (m_eof) {
            if (std::exchange(m_overLong, false)) {
                ++m_malformed;
                return Line::Skipped;
            }
            return Line::End;
        }
        if (m_end - m_begin > kLongestLine) {
            // Passed over a buffer at a time, each a step of its own, so a
            // line of any length leaves the event loop its turns.
            m_overLong = true;
            m_position += m_end - m_begin;
            m_begin = m_end = 0;
            fill();
            return Line::Skipped;
        }
        // The result can be ignored because the loop tests m_eof again. The pointers are taken
        // afresh, as fill() moves the unread bytes.
        fill();
    }
}

CaptureReader::Step CaptureReader::step(Frame& frame)
{
    QByteArray line;
    switch (readLine(line)) {
    case Line::End:
        return Step::End;
    case Line::Skipped:
        return Step::Skipped;
    case Line::Whole:
        break;
    }
    const QByteArray text = line.trimmed();
    if (text.isEmpty())
        return Step::Skipped;
    if (text.startsWith("0x")) {
        // The program's own lists hold the adapter's lines as they came.
        frame = Frame{text, -1, -1, {}};
        // The result is not checked: the line counts as a frame and is returned either way.
        parseFrameLine(text, &frame.id, &frame.data);
        ++m_frames;
        return Step::Frame;
    }
    const CandumpLine parsed = CandumpLine::parse(text);
    switch (parsed.kind) {
    case CandumpLine::Kind::Frame:
        frame = Frame{parsed.frameLine(), parsed.micros, parsed.id, parsed.data};
        ++m_frames;
        return Step::Frame;
    case CandumpLine::Kind::Blank:
        break;
    case CandumpLine::Kind::Malformed:
        ++m_malformed;
        break;
    default:
        ++m_uncarried;
        break;
    }
    return Step::Skipped;
}

QString nextFrameText(qint64 ms)
{
    // Each unit starts at two of its own, and divisions round down: 119999 ms gives "119 s",
    // 120000 ms gives "2 min".
    const qint64 s = ms / 1000;
    if (s < 120)
        return QStringLiteral("next frame in %1 s").arg(s);
    if (s < 2 * 3600)
        return QStringLiteral("next frame in %1 min").arg(s / 60);
    if (s < 2 * 86400)
        return QStringLiteral("next frame in %1 h").arg(s / 3600);
    return QStringLiteral("next frame in %1 days").arg(s / 86400);
}
