#pragma once

#include "linesplitter.h"
#include "linetime.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <deque>

// A complete line from the adapter, or from a capture being opened, with the
// time its last byte was read (a capture's line: the capture's own time).
struct ReceivedLine
{
    QByteArray text;  // without its CR LF
    linetime::Stamp at;
    bool fed = false;  // from a capture, not the port
};

// The serial line to the adapter: 38400 8N1, no flow control, CR LF lines in,
// unterminated texts out. The receive path, whole:
// The port is read as soon as it has bytes, and each complete line is
// stamped there with the time of the read that completed it, so no later
// delay changes a line's time (a capture being opened feeds its lines with
// the capture's own times). The lines wait in one queue and are handed on
// from one place, run(): at once after a quiet spell, otherwise in one batch
// from a single-shot flush timer at most kFlushMs after the batch before (a
// backlog goes on at once, in batches of at most kBatchBudgetMs). A run emits
// lineReceived() per line, in order and never one inside another, to the
// recorder and to the handshake (Connection), which passes all but the echo
// on to the receive pipeline that fills the lists and the grid. The run ends
// with batchEnded(), when the pipeline tells the pages what the batch did and
// the status line is written, so the views catch up once per batch. A run
// that waits (a message box, the pause after the greeting) holds the lines
// that follow in the queue until releaseLines().
class SerialLink : public QObject
{
    Q_OBJECT
public:
    // The longest a read line waits for its batch: the window stays live.
    static constexpr int kFlushMs = 50;
    // A batch handles lines for at most this long, so that a flooded line
    // still leaves room for timers and input and is painted a few times a
    // second; the rest go on in the next batch, at once.
    static constexpr int kBatchBudgetMs = 40;
    // A flood the handling cannot keep up with is left in the port, which
    // holds up the sender, rather than queued without bound.
    static constexpr qsizetype kMostWaiting = 4096;
    static constexpr qint64 kPortBufferBytes = 64 * 1024;

    explicit SerialLink(QObject* parent = nullptr);

    void setPortName(const QString& name) { m_portName = name; }
    QString portName() const { return m_portName; }

    // Opens the port named last; throws with a text naming the device when
    // it cannot be opened. Opening an open port changes nothing.
    void open();
    void close();
    bool isOpen() const { return m_port.isOpen(); }

    // Sends the bytes as they are; on a closed port nothing is sent. Only
    // the sender calls this.
    void write(const QByteArray& bytes);

    // Bytes as if they had just been read from the port.
    void appendReceived(const QByteArray& bytes);

    // A line that did not come from the port (a capture being opened): it
    // is handled as the port's lines are, by the same runs, after the
    // port's lines and, like them, not while lines are held.
    void feedLine(const QByteArray& text, const linetime::Stamp& at);
    // Fed lines not handed on yet.
    qsizetype fedWaiting() const { return qsizetype(m_fed.size()); }
    // All lines not handed on yet.
    qsizetype linesWaiting() const { return qsizetype(m_read.size() + m_fed.size()); }

    // Complete non-empty lines of the port handed on since the program
    // started.
    qint64 linesRead() const { return m_linesRead; }
    // A batch will run without further reads: lines wait for it and are not
    // held.
    bool batchDue() const { return !m_held && (m_runQueued || m_flushTimer.isActive()); }

    // The lines after the one being handled wait, as during a modal box,
    // until releaseLines(), while the rest of the program goes on. Closing
    // or opening the port ends the hold (its lines are gone).
    void holdLines() { m_held = true; }
    // Ends a hold and hands the waiting lines on, in order; returns how many
    // lines of the port waited (0 when the hold had already ended).
    qsizetype releaseLines();

signals:
    void lineReceived(const ReceivedLine& line);
    // After each batch of lineReceived()s (a read that completed no line
    // makes one too: the counters are refreshed).
    void batchEnded();
    // The last fed line has been handed on.
    void fedLinesTaken();
    // The open port failed under us (adapter unplugged, Bluetooth dropped):
    // told after the lines read before it; the port is closed by then.
    void portLost(const QString& reason);

private:
    void onReadyRead();
    void readPort();
    void onError(QSerialPort::SerialPortError error);
    void tellLoss();
    void take(const QByteArray& bytes, const linetime::Stamp& at);
    void schedule();
    void queueRun();
    void run();

    QSerialPort m_port;
    QString m_portName = QStringLiteral("COM16");
    bool m_heldBack = false;  // the port holds bytes the full queue left there
    bool m_lost = false;      // a loss waits to be told
    QString m_lostReason;
    LineSplitter m_splitter;
    std::deque<ReceivedLine> m_read;
    std::deque<ReceivedLine> m_fed;
    qint64 m_linesRead = 0;
    bool m_runQueued = false;
    bool m_held = false;
    bool m_inRun = false;
    QElapsedTimer m_sinceRun;
    QTimer m_flushTimer;
};
