/*
 * Keeps a budget that grows with the time since restart() and shrinks by what emitted() books,
 * counted in bytes or frames depending on the mode.
 */
#include "pacer.h"

void Pacer::setMode(Mode mode, int framesPerSecond)
{
    m_mode = mode;
    m_framesPerSecond = framesPerSecond;
    // A rate of 0 would never earn credit, so it counts as unpaced.
    if (m_mode == Mode::FramesPerSecond && m_framesPerSecond <= 0)
        m_mode = Mode::Unpaced;
}

void Pacer::restart(qint64 nowMs)
{
    m_startMs = nowMs;
    m_used = 0;
}

double Pacer::ratePerMs() const
{
    return m_mode == Mode::LineRate ? kLineBytesPerSecond / 1000.0 : m_framesPerSecond / 1000.0;
}

double Pacer::creditAt(qint64 nowMs) const
{
    return static_cast<double>(nowMs - m_startMs) * ratePerMs() - m_used;
}

bool Pacer::mayEmit(qint64 nowMs, qsizetype lineBytes)
{
    if (m_mode == Mode::Unpaced)
        return true;
    const double cap = kMaxCreditMs * ratePerMs();
    const double credit = creditAt(nowMs);
    const double need = m_mode == Mode::LineRate ? static_cast<double>(lineBytes) : 1.0;
    // At line rate the cap is 384 bytes: for a 50-byte line, a credit of 1000 is cut to 434, which
    // leaves 384 once the line is booked.
    if (credit > cap + need)
        m_used += credit - cap - need; // forget the backlog beyond the cap
    return creditAt(nowMs) >= need;
}

void Pacer::emitted(qsizetype lineBytes)
{
    if (m_mode == Mode::LineRate)
        m_used += static_cast<double>(lineBytes);
    else if (m_mode == Mode::FramesPerSecond)
        m_used += 1.0;
}
