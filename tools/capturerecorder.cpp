/*
 * Frames from received() and sent() pass through add() into m_pending, and flush() moves them to
 * the file on each timer tick, at stop() and on destruction. start() makes every check before it
 * empties the file and takes it over. When flush() fails it calls end(), which closes the file and
 * reports why, so its callers must not touch the recording after a false result.
 */
#include "capturerecorder.h"

#include "candumpline.h"
#include "usererror.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const QString& path, const QString& why)
{
    throwUserError(QStringLiteral("Cannot record to \"%1\": %2").arg(path, why));
}

} // namespace

CaptureRecorder::CaptureRecorder(QObject* parent) : QObject(parent)
{
    m_flushTimer.setInterval(kFlushMs);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] {
        if (flush())
            emit progress(m_frames);
    });
}

CaptureRecorder::~CaptureRecorder()
{
    if (isRecording())
        flush();
}

qint64 CaptureRecorder::nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void CaptureRecorder::start(const QString& path, Target target, RegularFile::Links links, const InUse& inUse)
{
    // Comes first because the old recording's own lock would refuse a restart on the same path.
    // The old recording is therefore over even when the new path is refused.
    stop();
    struct stat st;
    // lstat() does not follow links, so a link whose target is gone also counts as an existing
    // file.
    if (target == Target::New && ::lstat(QFile::encodeName(path).constData(), &st) == 0)
        refuse(path, QStringLiteral("the file exists, and a recording never replaces a file unasked"));
    // O_EXCL: a file that appeared since is not replaced either.
    RegularFile file = RegularFile::open(path, O_WRONLY | O_CREAT | (target == Target::New ? O_EXCL : 0), links);
    if (file.missing())
        refuse(path, QString::fromLocal8Bit(std::strerror(ENOENT)));
    if (!file.isOpen())
        refuse(path, QStringLiteral("it is %1, not a regular file").arg(file.refused()));
    // Advisory, and held until the file is closed: two recordings in one
    // file would tear each other's lines.
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        refuse(path, errno == EWOULDBLOCK ? QStringLiteral("another recording is writing to it")
                                          : QString::fromLocal8Bit(std::strerror(errno)));
    if (inUse && inUse(file.status()))
        refuse(path, QStringLiteral("it is the capture being read"));
    if (::ftruncate(file.handle(), 0) != 0)
        refuse(path, QString::fromLocal8Bit(std::strerror(errno)));
    m_file = std::move(file);
    m_path = path;
    m_pending.clear();
    m_size = 0;
    m_frames = 0;
    m_framesOnDisk = 0;
    m_flushTimer.start();
}

void CaptureRecorder::stop()
{
    if (!isRecording())
        return;
    // After a failed flush() the file is already closed by end().
    if (flush())
        m_file.close();
    m_flushTimer.stop();
}

void CaptureRecorder::received(QByteArrayView line, qint64 micros)
{
    int id = 0;
    QByteArray data;
    if (isRecording() && parseFrameLine(line, &id, &data))
        add(id, data, micros);
}

void CaptureRecorder::sent(QByteArrayView bytes, qint64 micros)
{
    int id = 0;
    QByteArray data;
    if (isRecording() && parseSendCommand(bytes, &id, &data))
        add(id, data, micros);
}

void CaptureRecorder::add(int id, const QByteArray& data, qint64 micros)
{
    // Only memory is touched here; m_frames runs ahead of m_framesOnDisk until the next flush().
    m_pending += CandumpLine::format(micros, id, data);
    ++m_frames;
}

bool CaptureRecorder::flush()
{
    // A file removed, or its folder, takes whatever is written with it:
    // better said now than found out at Stop.
    struct stat st;
    // Checked even when nothing is pending. A file that was merely renamed keeps its link, and
    // recording into it goes on.
    if (::fstat(m_file.handle(), &st) == 0 && st.st_nlink == 0) {
        end(QStringLiteral("the file was removed, and with it the %1 frames it held").arg(m_framesOnDisk));
        return false;
    }
    // Straight to the descriptor: a write that fails part way tells how much
    // reached the file, so the file can be cut back to whole lines.
    qsizetype done = 0;
    int error = 0;
    while (done < m_pending.size()) {
        const ssize_t n = ::write(m_file.handle(), m_pending.constData() + done, size_t(m_pending.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so it is given an error of its own; otherwise
            // the failure would pass for success below.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (error == 0) {
        m_size += done;
        m_framesOnDisk = m_frames;
        m_pending.clear();
        return true;
    }
    // With "aa\nbbb\n" pending and 5 bytes written, the last line end is at 2, so 3 bytes and one
    // frame are kept. Zero is handled apart because a start of -1 would search from the end of the
    // array.
    const qsizetype whole = done > 0 ? m_pending.lastIndexOf('\n', done - 1) + 1 : 0;
    m_size += whole;
    m_framesOnDisk += std::count(m_pending.constBegin(), m_pending.constBegin() + whole, '\n');
    // Must come before end(), which closes the descriptor. m_size already leaves out the torn
    // line.
    [[maybe_unused]] const int cut = ::ftruncate(m_file.handle(), m_size);
    end(QStringLiteral("%1. The file holds the %2 frames recorded before")
            .arg(QString::fromLocal8Bit(std::strerror(error)))
            .arg(m_framesOnDisk));
    return false;
}

void CaptureRecorder::end(const QString& why)
{
    // Closed before the signal, so a slot sees isRecording() false and may call start() at once.
    // Frames still pending are dropped.
    m_file.close();
    m_flushTimer.stop();
    m_pending.clear();
    emit failed(QStringLiteral("Recording to \"%1\" stopped: %2.").arg(QFileInfo(m_path).fileName(), why));
}
