#pragma once

#include "commandsplitter.h"
#include "pacer.h"
#include "receivedcommand.h"
#include "trafficsource.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <utility>

class QSocketNotifier;

// The ZELTOR Tool box on a pseudo-terminal. The program under test opens the
// slave side as if it were the adapter's serial port; everything here runs on
// the caller's event loop and never blocks it.
//
// The adapter notices the program opening and closing the slave by polling
// the master: Linux reports POLLHUP on a master whose slave has been closed
// (start() opens and closes the slave once so this holds from the start) and
// clears it when the slave is opened. While no slave is open nothing is sent
// and anything queued is discarded, so a new session never sees stale lines.
class VirtualAdapter : public QObject
{
    Q_OBJECT

public:
    enum class TrafficStart {
        AfterSpeedToken, // like the real box: frames only once a speed is set
        Immediately      // as soon as a slave is open
    };

    struct ReceivedChunk
    {
        qint64 atMs = 0;
        QByteArray bytes;
    };

    // A line sent, and the steady-clock microsecond (linetime::steadyMicros)
    // just before the write that completed it: no reader can have it sooner.
    struct WrittenLine
    {
        qint64 steadyUs = 0;
        QByteArray text; // without its line end
    };

    static constexpr int kDefaultQuietGapMs = 30;
    static constexpr int kSlavePollMs = 10;

    explicit VirtualAdapter(QObject* parent = nullptr);
    ~VirtualAdapter() override;

    // Set before start(); the link is a symlink to the slave, replaced if
    // stale, re-pointed after a hang-up, removed by stop() and the destructor.
    void setLinkPath(const QString& path);
    QString linkPath() const { return m_linkPath; }
    void setGreetingEnabled(bool enabled) { m_greetingEnabled = enabled; }
    void setGreetingDelayMs(int ms) { m_greetingDelayMs = ms; }
    void setEchoEnabled(bool enabled) { m_echoEnabled = enabled; }
    void setQuietGapMs(int ms);

    // Opens a fresh pty (also to come back after hangUp()). On failure returns
    // false and errorString() says why.
    bool start();
    void stop();
    bool isRunning() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    QString slavePath() const { return m_slavePath; }
    bool isSlaveOpen() const { return m_slaveOpen; }

    // Traffic: a source of frame lines and how fast to send them.
    void setTrafficSource(std::unique_ptr<TrafficSource> source);
    TrafficSource* trafficSource() const { return m_source.get(); }
    void setTrafficStart(TrafficStart start) { m_trafficStart = start; }
    void setPacing(Pacer::Mode mode, int framesPerSecond = 0);
    void setTrafficLimit(qint64 lines) { m_trafficLimit = lines; } // 0: no limit
    bool startTraffic(); // now, whatever the speed; false without an open slave or a source
    void stopTraffic();
    bool isTrafficRunning() const { return m_trafficRunning; }
    qint64 trafficLinesQueued() const { return m_trafficQueued; }
    qint64 trafficLinesSent() const { return m_trafficSent; } // fully written to the pty
    qint64 linesSent() const { return m_linesSent; }           // every kind of line
    qint64 bytesPending() const { return m_out.size() - m_outPos; }

    // Off by default: a long run would keep every line.
    void setWrittenLinesKept(bool kept) { m_keepWritten = kept; }
    const QList<WrittenLine>& writtenLines() const { return m_written; }
    QList<WrittenLine> takeWrittenLines() { return std::exchange(m_written, {}); }

    // Sending. Lines get CR LF; nothing is sent while no slave is open.
    void sendLine(const QByteArray& line);
    void sendRaw(const QByteArray& bytes);

    // Faults.
    void sendGreeting();
    void sendCanError();
    void sendMalformedLines();
    void sendBinaryLine(int length = 32);
    void sendCrStorm(int count = 1000);
    void sendLfStorm(int count = 1000);
    void sendOverlongLine(qsizetype length = 1024 * 1024);
    void hangUp(); // closes the master: the program's port sees the line drop

    static QList<QByteArray> malformedLines();

    // What the program sent.
    QByteArray receivedBytes() const;
    const QList<ReceivedChunk>& receivedLog() const { return m_log; }
    const QList<ReceivedCommand>& commands() const { return m_commands; }
    const QStringList& speedTokens() const { return m_speedTokens; }
    QString currentSpeed() const { return m_currentSpeed; }
    void clearReceived();

    qint64 elapsedMs() const { return m_clock.elapsed(); }

signals:
    void slaveOpened();
    void slaveClosed();
    void bytesReceived(const QByteArray& bytes);
    void commandReceived(const ReceivedCommand& command);
    void speedTokenReceived(const QString& token);
    void trafficFinished(); // source spent or limit reached, and all written
    void hungUp();
    void errorOccurred(const QString& message);

private:
    bool openPty();
    void closeMaster();
    bool placeLink();
    void removeLink();
    void fail(const QString& message);

    void checkSlave();
    void onSlaveOpened();
    void onSlaveClosed(bool discardUnread = true);
    void discardSlaveInput();
    void readAvailable();
    void onQuietGap();
    void handleChunk(const CommandSplitter::Chunk& chunk);

    void enqueue(const QByteArray& bytes, bool trafficLine, bool countsAsLine);
    void flushOutgoing();
    void lineWritten(qint64 steadyUs);
    void dropOutgoing();
    void setWriteWatch(bool on);

    void beginTraffic();
    void pumpTraffic();
    void finishTraffic();
    void checkTrafficFinished();

    QString m_linkPath;
    bool m_greetingEnabled = true;
    int m_greetingDelayMs = 0;
    bool m_echoEnabled = true;
    int m_quietGapMs = kDefaultQuietGapMs;

    int m_master = -1;
    QString m_slavePath;
    QString m_error;
    bool m_slaveOpen = false;
    quint64 m_session = 0; // bumps on every open, so stale delayed greetings are dropped
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer m_slavePoll;
    QTimer m_quietTimer;
    QElapsedTimer m_clock;

    CommandSplitter m_splitter;
    QList<ReceivedChunk> m_log;
    QList<ReceivedCommand> m_commands;
    QStringList m_speedTokens;
    QString m_currentSpeed;
    bool m_speedSetThisSession = false;

    // Outgoing bytes and where each queued line ends (absolute byte counts).
    struct LineMark
    {
        qint64 end = 0;
        bool traffic = false;
        QByteArray text; // kept only while written lines are
    };
    QByteArray m_out;
    qsizetype m_outPos = 0;
    qint64 m_bytesQueued = 0;
    qint64 m_bytesWritten = 0;
    std::deque<LineMark> m_marks;
    qint64 m_linesSent = 0;
    bool m_keepWritten = false;
    QList<WrittenLine> m_written;

    std::unique_ptr<TrafficSource> m_source;
    TrafficStart m_trafficStart = TrafficStart::AfterSpeedToken;
    Pacer m_pacer;
    QTimer m_pumpTimer;
    bool m_trafficRunning = false;
    bool m_trafficSpent = false;
    bool m_finishReported = false;
    std::optional<QByteArray> m_heldLine; // fetched from the source, waiting for the pacer
    qint64 m_trafficLimit = 0;
    qint64 m_trafficQueued = 0;
    qint64 m_trafficSent = 0;
};
