#pragma once

#include "capturereader.h"
#include "protocol.h"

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
    // One transmit command on the line: ten bits a character.
    static constexpr qint64 kCommandMicros = protocol::kSendCommandLength * 10 * 1000000LL / protocol::kBaudRate;
    static constexpr int kLagNoticeMs = 1000;
    // Input passed over between two turns of the event loop, at most.
    static constexpr int kWorkMs = 20;

    // `wanted` says whether a frame of this identifier is played.
    CapturePlayer(ToolPort& port, std::function<bool(int id)> wanted, QObject* parent = nullptr);

    // Throws when the file cannot be opened.
    void start(const QString& path, RegularFile::Links links = RegularFile::Links::Refuse);
    // The capture being played is this file (device and inode).
    bool isReading(const struct stat& file) const { return m_reader && m_reader->isFile(file); }
    void stop();
    bool isRunning() const { return m_reader != nullptr; }

signals:
    void progress(int permille);
    // A frame went out later than kLateMs: how far behind the capture
    // playing is, said at most every kLagNoticeMs.
    void fallingBehind(const QString& text);
    // The next frame is long in coming: when it is due.
    void notice(const QString& text);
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
    qint64 m_unsendable = 0;  // list lines that hold no frame
    qint64 m_late = 0;
    qint64 m_worstLateMicros = 0;
    QElapsedTimer m_clock;
    QElapsedTimer m_lagNotice;
    QTimer m_timer;
};
