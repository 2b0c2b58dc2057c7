/*
 * Reads a capture one step at a time and hands each frame line to a callback, driven by a
 * single-shot timer that each turn must arm again. A turn ends when a slice is full, when the next
 * frame is not yet due, or when skipped lines have used up its working time. The frame read ahead
 * is kept in m_next between turns, with m_hasNext telling whether it still has to be handed on.
 * While the receiver has lines waiting, the timer stays off until resume() is called.
 */
#include "capturefeeder.h"

#include <QFileInfo>

CaptureFeeder::CaptureFeeder(LineHandler line, std::function<bool()> waiting, QObject* parent)
    : QObject(parent), m_line(std::move(line)), m_waiting(std::move(waiting))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CaptureFeeder::slice);
}

void CaptureFeeder::start(const QString& path, int speedUp, RegularFile::Links links)
{
    stop();
    // The reader is made before any other state is set: if it throws, m_reader stays null and
    // isRunning() remains false.
    m_reader = std::make_unique<CaptureReader>(path, links);
    m_name = QFileInfo(path).fileName();
    m_speedUp = speedUp;
    m_hasNext = false;
    m_firstMicros = -1;
    m_paused = false;
    m_atEnd = false;
    m_clock.start();
    emit progress(0);
    m_timer.start(0);
}

void CaptureFeeder::stop()
{
    if (isRunning())
        finish(true);
}

qint64 CaptureFeeder::msUntilDue() const
{
    if (m_speedUp <= 0 || m_next.micros < 0 || m_firstMicros < 0)
        return 0;
    // With stamps of 2000000 and 5000000 µs and a speedUp of 10, the frame is due 300 ms after
    // m_clock started.
    const qint64 dueMs = (m_next.micros - m_firstMicros) / 1000 / m_speedUp;
    return qMax<qint64>(0, dueMs - m_clock.elapsed());
}

void CaptureFeeder::resume()
{
    if (m_paused && isRunning()) {
        m_paused = false;
        m_timer.start(0);
    }
}

void CaptureFeeder::slice()
{
    if (m_waiting && m_waiting()) {
        m_paused = true;
        return;
    }
    // The summary waits for the last lines handed on.
    if (m_atEnd) {
        finish(false);
        return;
    }
    QElapsedTimer work;
    work.start();
    for (int fed = 0; fed < kSliceLines;) {
        if (!m_hasNext) {
            const CaptureReader::Step step = m_reader->step(m_next);
            if (step == CaptureReader::Step::End) {
                // Ending takes one more turn, so that the waiting check at the top runs again
                // before the summary is made.
                m_atEnd = true;
                m_timer.start(0);
                return;
            }
            // Skipped lines do not count towards the slice, so only the clock bounds a long run of
            // them.
            if (step == CaptureReader::Step::Skipped) {
                if (work.hasExpired(kWorkMs))
                    break;
                continue;
            }
            m_hasNext = true;
            if (m_firstMicros < 0 && m_next.micros >= 0) {
                m_firstMicros = m_next.micros;
                // The clock restarts at the first stamped frame, so time spent reading up to it
                // does not make later frames early.
                m_clock.start();
            }
        }
        if (const qint64 wait = msUntilDue(); wait > 0) {
            emit progress(int(m_reader->position() * 1000 / qMax<qint64>(1, m_reader->size())));
            if (wait > kSayWaitOverMs)
                emit notice(QStringLiteral("Capture \"%1\": %2").arg(m_name, nextFrameText(wait)));
            // A timer takes an int of ms: a long wait is a run of short ones.
            m_timer.start(int(qMin<qint64>(wait, 1000)));
            return;
        }
        m_hasNext = false;
        m_line(m_next.line, m_next.micros);
        ++fed;
    }
    emit progress(int(m_reader->position() * 1000 / qMax<qint64>(1, m_reader->size())));
    m_timer.start(0);
}

void CaptureFeeder::finish(bool stopped)
{
    m_timer.stop();
    m_paused = false;
    m_atEnd = false;
    // Taking the reader out first makes isRunning() false before the signals go out, so a slot may
    // call start() again.
    const std::unique_ptr<CaptureReader> reader = std::move(m_reader);
    // Frames read ahead but not yet fed do not count.
    const qint64 fed = reader->frames() - (m_hasNext ? 1 : 0);
    m_hasNext = false;
    QString text = stopped ? QStringLiteral("Capture \"%1\" stopped after %2 frames.").arg(m_name).arg(fed)
                           : QStringLiteral("Capture \"%1\": %2 frames read.").arg(m_name).arg(fed);
    if (reader->uncarried() > 0)
        text += QStringLiteral(" %1 frames the adapter cannot carry (29-bit identifiers, CAN FD, remote or error "
                               "frames) skipped.")
                    .arg(reader->uncarried());
    if (reader->malformed() > 0)
        text += QStringLiteral(" %1 unreadable lines skipped.").arg(reader->malformed());
    if (!reader->readError().isEmpty())
        text += QStringLiteral(" Reading stopped early: %1.").arg(reader->readError());
    emit progress(stopped ? int(reader->position() * 1000 / qMax<qint64>(1, reader->size())) : 1000);
    emit finished(text);
}
