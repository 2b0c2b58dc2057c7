#include "capturerecorder.h"

#include "candumpline.h"

#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <unistd.h>

#include "usererror.h"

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

void CaptureRecorder::start(const QString& path)
{
    stop();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QString reason = m_file.errorString();
        throwUserError(QStringLiteral("Cannot record to \"%1\": %2").arg(path, reason));
    }
    m_pending.clear();
    m_size = 0;
    m_frames = 0;
    m_flushTimer.start();
}

void CaptureRecorder::stop()
{
    if (!isRecording())
        return;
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
    m_pending += CandumpLine::format(micros, id, data);
    ++m_frames;
}

bool CaptureRecorder::flush()
{
    // Straight to the descriptor: a write that fails part way tells how much
    // reached the file, so the file can be cut back to whole lines.
    const int fd = m_file.handle();
    qsizetype done = 0;
    int error = 0;
    while (done < m_pending.size()) {
        const ssize_t n = ::write(fd, m_pending.constData() + done, size_t(m_pending.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (error == 0) {
        m_size += done;
        m_pending.clear();
        return true;
    }
    const qsizetype whole = done > 0 ? m_pending.lastIndexOf('\n', done - 1) + 1 : 0;
    m_size += whole;
    m_file.resize(m_size);
    m_file.close();
    m_flushTimer.stop();
    m_pending.clear();
    emit failed(QStringLiteral("Recording to \"%1\" stopped: %2. The frames recorded before are kept.")
                    .arg(QFileInfo(m_file.fileName()).fileName(), QString::fromLocal8Bit(std::strerror(error))));
    return false;
}
