#pragma once

#include "linesplitter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QSerialPort>

// The serial line to the adapter: 38400 8N1, no flow control, CR LF lines in,
// unterminated texts out.
//
// Every received-data notification raises rxData() on the GUI thread, and the
// handler reads at most one line per run. Runs never nest: bytes that arrive
// while a run waits (a message box, a pause) are buffered. While complete
// lines are waiting, runs follow one another for up to kBatchBudgetMs, then
// the event loop serves timers, input and painting before the next batch.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBatchBudgetMs = 4;
    static constexpr int kGatherMs = 100;
    // What the kernel's line discipline keeps of a terminal's input (4 KiB,
    // one byte kept free); the driver's own buffers behind it hold many
    // times more.
    static constexpr int kTerminalBytes = 4095;
    // Three quarters of that.
    static constexpr double kGatherBytes = 3072;
    // A rest that ends on the beat of takeWaiting() ends this much after it,
    // so that the tick's own read comes first.
    static constexpr int kBeatLagMs = 5;

    explicit SerialLink(QObject* parent = nullptr);

    void setPortName(const QString& name) { m_portName = name; }
    QString portName() const { return m_portName; }

    // Opens the port named last; throws with a text naming the device when
    // it cannot be opened. Opening an open port changes nothing.
    void open();
    void close();
    bool isOpen() const { return m_port.isOpen(); }

    // Sends the bytes as they are; on a closed port nothing is sent.
    void write(const QByteArray& bytes);

    // Bytes as if they had just been read from the port; the next runs read
    // their lines. (The port's own reads come through here too.)
    void appendReceived(const QByteArray& bytes) { m_lines.append(bytes); }

    bool dataAvailable() const { return !m_lines.isEmpty(); }
    // The next complete line, or the empty text when none is buffered yet.
    QByteArray readLine()
    {
        QByteArray line = m_lines.takeLine();
        m_linesRead += line.isEmpty() ? 0 : 1;
        return line;
    }
    // Complete non-empty lines handed out since the program started.
    qint64 linesRead() const { return m_linesRead; }

    // The lines after the one being handled wait, as during a modal box,
    // until releaseLines(), while the rest of the program goes on. Closing
    // or opening the port ends the hold (its lines are gone).
    void holdLines() { m_held = true; }
    // Ends a hold and hands the waiting lines on, in order; returns how many
    // complete non-empty lines waited, those still in the terminal included
    // (0 when the hold had already ended).
    qsizetype releaseLines();

    // For a wake-up of the program that happens anyway (a timer's tick):
    // the bytes waiting in the terminal (behind a resting notifier, or not
    // yet announced) are read and their lines handled now, and a rest starts
    // over, so that the next read does not need a wake-up of its own so soon
    // after. From then on rests end on a beat of kGatherMs counted from the
    // last call: with a tick of twice that, a busy line is read at the tick
    // and halfway between, and each read's changes share one repaint.
    void takeWaiting();

    // How long the read notifications rest after one that brought `bytes`
    // `sinceNs` after the last (-1: none before), when that one ended a
    // rest of `restedMs`; `beatMs` is the time since the last takeWaiting()
    // (-1: none). 0: no rest, the next notification is taken as it comes.
    static int restMs(qint64 sinceNs, qsizetype bytes, int restedMs, qint64 beatMs);

signals:
    void rxData();
    // The open port failed under us (adapter unplugged, Bluetooth dropped);
    // the port is already closed when this is emitted.
    void portLost(const QString& reason);

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void pullBuffered();
    void queueRun();
    void run();

    QSerialPort m_port;
    QString m_portName = QStringLiteral("COM16");
    LineSplitter m_lines;
    bool m_runQueued = false;
    bool m_held = false;
    bool m_inRun = false;
    bool m_notifiedDuringRun = false;
    qint64 m_linesRead = 0;

    // On a busy bus the port's read notifications are gathered: after one
    // that came soon after the last, the port's notifier rests (restMs())
    // and the bytes of that time arrive in one wake-up; the
    // notification that ends a rest counts as soon, so a steady bus keeps
    // resting. A quiet line is read at once. Without a notifier to find,
    // every notification is taken as it comes.
    void gatherNextNotifications(qsizetype bytes);
    void resumeNotifications();
    // Reads what waits in the terminal now, announced as a notification.
    void readWaiting();
    QPointer<QSocketNotifier> m_readNotifier;
    QTimer m_resumeTimer;
    QElapsedTimer m_sinceNotification;
    QElapsedTimer m_beat;
    int m_restedMs = 0;
};
