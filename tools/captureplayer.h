#pragma once

#include "capturereader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class ToolPort;

// Plays a capture to the bus: each frame goes out as a transmit command at
// its offset from the capture's first frame. The serial line carries one
// command in about 7.6 ms; a capture busier than that cannot be played on
// time, and how late it runs is reported rather than hidden.
class CapturePlayer : public QObject
{
    Q_OBJECT
public:
    // A frame later than this counts as late.
    static constexpr int kLateMs = 20;
    // One transmit command on the line: 29 characters of ten bits at 38400 baud.
    static constexpr qint64 kCommandMicros = 29 * 10 * 1000000LL / 38400;

    // `wanted` says whether a frame of this identifier is played.
    CapturePlayer(ToolPort& port, std::function<bool(int id)> wanted, QObject* parent = nullptr);

    // Throws when the file cannot be opened.
    void start(const QString& path);
    void stop();
    bool isRunning() const { return m_reader != nullptr; }

signals:
    void progress(int permille);
    // Said once, when a frame first goes out later than kLateMs.
    void fallingBehind(const QString& text);
    void finished(const QString& summary);

private:
    void tick();
    void finish(bool stopped);

    ToolPort& m_port;
    std::function<bool(int)> m_wanted;
    std::unique_ptr<CaptureReader> m_reader;
    QString m_name;
    CaptureReader::Frame m_next;
    bool m_hasNext = false;
    qint64 m_firstMicros = -1;
    qint64 m_lineFreeAt = 0;  // µs on m_clock when the line has sent all it was given
    qint64 m_sent = 0;
    qint64 m_late = 0;
    qint64 m_worstLateMicros = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
