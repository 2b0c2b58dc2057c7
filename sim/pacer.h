#pragma once

#include <QtGlobal>

// Decides when the next traffic line may go out. LineRate mimics the real
// 38400-baud link (10 bits per byte on the wire); FramesPerSecond holds a
// fixed frame rate; Unpaced leaves the pace to the reader (the adapter then
// only refills when its queue runs low). Credit that builds up while the
// adapter could not send (reader stalled) is capped, so it comes back at the
// normal pace rather than in one burst.
class Pacer
{
public:
    enum class Mode { LineRate, FramesPerSecond, Unpaced };

    static constexpr double kLineBytesPerSecond = 38400.0 / 10.0;
    static constexpr qint64 kMaxCreditMs = 100;

    void setMode(Mode mode, int framesPerSecond = 0);
    Mode mode() const { return m_mode; }
    int framesPerSecond() const { return m_framesPerSecond; }

    void restart(qint64 nowMs);
    bool mayEmit(qint64 nowMs, qsizetype lineBytes);
    void emitted(qsizetype lineBytes);

private:
    double creditAt(qint64 nowMs) const;
    double ratePerMs() const;

    Mode m_mode = Mode::LineRate;
    int m_framesPerSecond = 0;
    qint64 m_startMs = 0;
    double m_used = 0; // bytes (LineRate) or frames (FramesPerSecond)
};
