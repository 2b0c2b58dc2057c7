#pragma once

#include "linesplitter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

// The serial line to the adapter: 38400 8N1, no flow control, CR LF lines in,
// unterminated texts out.
//
// Received bytes only feed the line splitter. The waiting lines are then
// handled in one place, run(): one rxData() per line, in order, never one
// inside another. A run that waits (a message box, the pause after the
// greeting) holds the lines that follow in the buffer.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    // Lines handled in one pass of the event loop at most this long, so that
    // a flooded line still leaves room for timers, input and painting.
    static constexpr int kBatchBudgetMs = 4;
    // While reads come closer together than this, the port keeps what
    // arrives for a while after a read, and the lines read wait for up to a
    // tick of the indicators: a busy bus is then read in a few gulps and
    // handled in a few runs a second, not one wake-up per line.
    static constexpr int kQuietMs = 50;
    static constexpr int kGatherMs = 200;
    // The longest wait while the times lines are read at are kept (a
    // recording): a line is timed when it is handled.
    static constexpr int kPreciseGatherMs = 50;
    // What the system keeps of a terminal's input is 4 KiB: a faster line
    // gathers for a shorter time, so that a late end of a gather still finds
    // room, and a flood not at all.
    static constexpr qint64 kGatherBytes = 2048;
    // A read this large found the system's buffer (nearly) full.
    static constexpr qint64 kFullBytes = 3840;
    static constexpr qint64 kShortestGatherMs = 2;

    explicit SerialLink(QObject* parent = nullptr);

    void setLongestGatherMs(int ms) { m_longestGatherMs = ms; }

    void setPortName(const QString& name) { m_portName = name; }
    QString portName() const { return m_portName; }

    // Opens the port named last; throws with a text naming the device when
    // it cannot be opened. Opening an open port changes nothing.
    void open();
    void close();
    bool isOpen() const { return m_port.isOpen(); }

    // Sends the bytes as they are; on a closed port nothing is sent. Every
    // text the program sends to the adapter passes here.
    void write(const QByteArray& bytes);

    // Bytes as if they had just been read from the port; the next runs read
    // their lines.
    void appendReceived(const QByteArray& bytes)
    {
        m_lines.append(bytes);
        queueRun();
    }

    // A line that did not come from the port (a capture being opened): it
    // is handled as the port's lines are, by the same runs, after the
    // port's complete lines and, like them, not while lines are held.
    void feedLine(const QByteArray& line);
    // Fed lines not read yet.
    qsizetype fedWaiting() const { return m_fed.size(); }

    bool dataAvailable() const { return !m_lines.isEmpty() || !m_fed.isEmpty(); }
    // The next complete line, or the empty text when none is buffered yet.
    QByteArray readLine();
    // Whether the line readLine() gave last was fed rather than read.
    bool lastLineFed() const { return m_lastLineFed; }
    // Complete non-empty lines read from the port since the program started.
    qint64 linesRead() const { return m_linesRead; }

    // The lines after the one being handled wait, as during a modal box,
    // until releaseLines(), while the rest of the program goes on. Closing
    // or opening the port ends the hold (its lines are gone).
    void holdLines() { m_held = true; }
    // Ends a hold and hands the waiting lines on, in order; returns how many
    // complete non-empty lines waited (0 when the hold had already ended).
    qsizetype releaseLines();

signals:
    void rxData();
    // After each run of rxData()s: the moment for views to catch up.
    void linesHandled();
    // Bytes have just been handed to the open port.
    void written(const QByteArray& bytes);
    // The last fed line has been read.
    void fedLinesTaken();
    // The open port failed under us (adapter unplugged, Bluetooth dropped);
    // the port is already closed when this is emitted.
    void portLost(const QString& reason);

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void queueRun();
    void run();
    void gatherNext(qsizetype bytes, bool quiet);
    void endGather();
    void keepRead(const QByteArray& bytes);
    void runWithin();
    bool hasLine() const { return m_lines.hasLine() || !m_fed.isEmpty(); }

    QSerialPort m_port;
    QString m_portName = QStringLiteral("COM16");
    LineSplitter m_lines;
    QList<QByteArray> m_fed;
    bool m_lastLineFed = false;
    bool m_runQueued = false;
    bool m_held = false;
    bool m_inRun = false;
    qint64 m_linesRead = 0;
    QElapsedTimer m_sinceRead;
    QElapsedTimer m_window;
    qint64 m_windowBytes = 0;
    QTimer m_gatherTimer;
    bool m_gathering = false;
    // On m_clock: when the system's buffer was last emptied, and the
    // earliest the oldest byte read and not handled yet can have come (-1:
    // none waits).
    QElapsedTimer m_clock;
    qint64 m_drainedMs = 0;
    qint64 m_oldestMs = -1;
    QTimer m_runTimer;
    int m_longestGatherMs = kGatherMs;
    bool m_flooded = false;
};
