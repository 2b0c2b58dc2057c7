/*
 * Sends the wanted frames of a capture to the port as transmit commands, timed by their stamps and
 * by what the serial line can carry. Each timer turn looks for the next wanted frame, waits if it
 * is too early, and otherwise writes it and goes straight on to the next. A frame that has to wait
 * stays in m_next across turns. m_clock is the common time base for due times, the line's load and
 * lateness, and finish() turns the counts into the summary.
 */
#include "captureplayer.h"

#include "protocol.h"
#include "toolport.h"

#include <QFileInfo>

#include <array>

CapturePlayer::CapturePlayer(ToolPort& port, std::function<bool(int id)> wanted, QObject* parent)
    : QObject(parent), m_port(port), m_wanted(std::move(wanted))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CapturePlayer::tick);
}

void CapturePlayer::start(const QString& path, RegularFile::Links links)
{
    stop();
    m_reader = std::make_unique<CaptureReader>(path, links);
    m_name = QFileInfo(path).fileName();
    m_hasNext = false;
    m_firstMicros = -1;
    m_lineFreeAt = 0;
    m_sent = m_unsendable = m_late = m_worstLateMicros = 0;
    // An invalid timer lets the first late frame of the run be reported at once.
    m_lagNotice.invalidate();
    m_clock.start();
    emit progress(0);
    m_timer.start(0);
}

void CapturePlayer::stop()
{
    if (isRunning())
        finish(true);
}

void CapturePlayer::tick()
{
    QElapsedTimer work;
    work.start();
    for (;;) {
        if (!m_hasNext) {
            for (;;) {
                const CaptureReader::Step step = m_reader->step(m_next);
                if (step == CaptureReader::Step::End) {
                    finish(false);
                    return;
                }
                if (step == CaptureReader::Step::Frame) {
                    // A frame without a usable identifier is counted here and joins the unreadable
                    // lines in the summary.
                    if (m_next.id < 0)
                        ++m_unsendable;
                    else if (m_wanted(m_next.id))
                        break;
                }
                // A long stretch of input not played leaves the event loop
                // its turn.
                if (work.hasExpired(kWorkMs)) {
                    m_timer.start(0);
                    return;
                }
            }
            m_hasNext = true;
            if (m_firstMicros < 0) {
                // Time starts at the first frame that is played, so unwanted frames before it
                // cause no initial wait.
                m_firstMicros = m_next.micros < 0 ? 0 : m_next.micros;
                m_clock.start();
            }
        }
        // Lines without a time stamp go out one after the other.
        const qint64 due = m_next.micros < 0 ? 0 : m_next.micros - m_firstMicros;
        const qint64 now = m_clock.nsecsElapsed() / 1000;
        // Nothing is handed to the port before the line can take it, so the
        // port's buffer never holds more than a command and the lateness
        // measured here is the frame's.
        const qint64 sendAt = qMax(due, m_lineFreeAt - kCommandMicros);
        if (sendAt > now) {
            const qint64 waitMs = (sendAt - now) / 1000;
            if (waitMs > kSayWaitOverMs)
                emit notice(QStringLiteral("Playing \"%1\": %2").arg(m_name, nextFrameText(waitMs)));
            // A timer takes an int of ms: a long wait is a run of short ones.
            m_timer.start(int(qBound(qint64(1), waitMs, qint64(1000))));
            return;
        }
        // Bytes the frame does not have stay 0. The cast to unsigned char keeps 0xFF at 255 where
        // char is signed.
        std::array<int, 8> bytes{};
        for (int k = 0; k < 8 && k < m_next.data.size(); ++k)
            bytes[k] = static_cast<unsigned char>(m_next.data[k]);
        m_hasNext = false;
        m_port.write(protocol::sendCommand(m_next.id, bytes));
        // The write can end the run, which takes m_reader away, so nothing below may be reached
        // then.
        if (!isRunning())
            return;
        ++m_sent;
        // An idle line is busy from now on, while a busy one gets the command added to its
        // backlog.
        m_lineFreeAt = qMax(m_lineFreeAt, now) + kCommandMicros;
        // A frame due at 100000 µs and written at 125000 is 25000 late: over the limit of 20 ms,
        // so it is counted.
        const qint64 late = now - due;
        if (late > kLateMs * 1000) {
            ++m_late;
            m_worstLateMicros = qMax(m_worstLateMicros, late);
            if (!m_lagNotice.isValid() || m_lagNotice.hasExpired(kLagNoticeMs)) {
                m_lagNotice.start();
                emit fallingBehind(QStringLiteral("Playing \"%1\": the adapter's line cannot keep up, %2 ms behind "
                                                  "the capture")
                                       .arg(m_name)
                                       .arg(late / 1000));
            }
        }
        if (m_sent % 64 == 0)
            emit progress(int(m_reader->position() * 1000 / qMax<qint64>(1, m_reader->size())));
    }
}

void CapturePlayer::finish(bool stopped)
{
    m_timer.stop();
    // From here isRunning() is false, which is what tick() checks after its write and what lets a
    // slot of finished() start another run.
    const std::unique_ptr<CaptureReader> reader = std::move(m_reader);
    m_hasNext = false;
    QString text = stopped ? QStringLiteral("Playing \"%1\" stopped after %2 frames.").arg(m_name).arg(m_sent)
                           : QStringLiteral("Played \"%1\": %2 frames sent.").arg(m_name).arg(m_sent);
    if (m_late > 0)
        text += QStringLiteral(" The adapter's line could not keep up: %1 frames went out more than %2 ms late, "
                               "the latest %3 ms behind the capture.")
                    .arg(m_late)
                    .arg(kLateMs)
                    .arg(m_worstLateMicros / 1000);
    if (reader->uncarried() > 0 || reader->malformed() + m_unsendable > 0)
        text += QStringLiteral(" %1 frames the adapter cannot carry and %2 unreadable lines skipped.")
                    .arg(reader->uncarried())
                    .arg(reader->malformed() + m_unsendable);
    if (!reader->readError().isEmpty())
        text += QStringLiteral(" Reading stopped early: %1.").arg(reader->readError());
    emit progress(stopped ? int(reader->position() * 1000 / qMax<qint64>(1, reader->size())) : 1000);
    emit finished(text);
}
