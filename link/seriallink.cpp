#include "seriallink.h"

#include "protocol.h"

#include <QElapsedTimer>

#include <QMetaObject>

#include <sys/ioctl.h>

#include <algorithm>
#include <climits>

#include "usererror.h"

SerialLink::SerialLink(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Serial"));
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
    m_resumeTimer.setSingleShot(true);
    m_resumeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_resumeTimer, &QTimer::timeout, this, &SerialLink::resumeNotifications);
}

void SerialLink::open()
{
    if (m_port.isOpen())
        return;
    m_port.setPortName(m_portName);
    m_port.setBaudRate(protocol::kBaudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_lines.clear();
    m_held = false;
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString reason = m_port.errorString();
        m_port.clearError();
        throwUserError(QStringLiteral("Could not open device \"%1\": %2").arg(m_portName, reason));
    }
}

void SerialLink::close()
{
    m_resumeTimer.stop();
    m_sinceNotification.invalidate();
    m_beat.invalidate();
    m_restedMs = 0;
    if (m_port.isOpen())
        m_port.close();
    m_lines.clear();
    m_held = false;
}

void SerialLink::write(const QByteArray& bytes)
{
    if (!m_port.isOpen() || bytes.isEmpty())
        return;
    m_port.write(bytes);
}

void SerialLink::onReadyRead()
{
    const QByteArray bytes = m_port.readAll();
    appendReceived(bytes);
    // Straight away when no run is under way: a queued run would cost the
    // event loop another wake-up for every line of a slow bus. Held lines
    // wait for releaseLines().
    if (!m_held && !m_inRun && !m_runQueued && m_lines.hasLine())
        run();
    else if (!m_held)
        queueRun();
    gatherNextNotifications(bytes.size());
}

int SerialLink::restMs(qint64 sinceNs, qsizetype bytes, int restedMs, qint64 beatMs)
{
    if (sinceNs < 0 || sinceNs >= qint64(kGatherMs + restedMs) * 1000000)
        return 0;
    // The terminal was full: the line is at least as fast as the program
    // reads it, and the rate below would come out too low (the bytes that
    // did not fit are not counted), so the rests would grow with the time
    // the lines take to handle. Read on without resting.
    if (bytes >= kTerminalBytes)
        return 0;
    // Rest no longer than the system's receive buffer can hold at the
    // present rate: a real serial line has no flow control, and bytes that
    // find the buffer full are lost.
    const double bytesPerMs = double(bytes) * 1e6 / double(std::max<qint64>(sinceNs, 1));
    const int fullMs = bytesPerMs <= 0 ? INT_MAX : int(kGatherBytes / bytesPerMs);
    int rest = std::min(kGatherMs, fullMs);
    if (beatMs >= 0) {
        // End on the beat, so that reads do not drift against the tick.
        const int untilBeat = kGatherMs - int(beatMs % kGatherMs) + kBeatLagMs;
        rest = std::min(fullMs, untilBeat);
    }
    return rest < 2 ? 0 : rest;
}

void SerialLink::gatherNextNotifications(qsizetype bytes)
{
    const qint64 sinceNs = m_sinceNotification.isValid() ? m_sinceNotification.nsecsElapsed() : -1;
    m_sinceNotification.start();
    const int rest = restMs(sinceNs, bytes, m_restedMs, m_beat.isValid() ? m_beat.elapsed() : -1);
    m_restedMs = 0;
    if (rest == 0 || !m_port.isOpen())
        return;
    if (!m_readNotifier) {
        for (QSocketNotifier* notifier : m_port.findChildren<QSocketNotifier*>()) {
            if (notifier->type() == QSocketNotifier::Read)
                m_readNotifier = notifier;
        }
        if (!m_readNotifier)
            return;
    }
    m_readNotifier->setEnabled(false);
    m_resumeTimer.start(rest);
    m_restedMs = rest;
}

void SerialLink::takeWaiting()
{
    if (!m_port.isOpen())
        return;
    m_beat.start();
    readWaiting();
}

void SerialLink::readWaiting()
{
    int waiting = 0;
    if (::ioctl(int(m_port.handle()), FIONREAD, &waiting) != 0 || waiting <= 0)
        return;
    // Reads the terminal into the port's buffer and announces it: the
    // notification's handler runs as for any other and rests again.
    if (!m_port.waitForReadyRead(0) && m_port.error() == QSerialPort::TimeoutError)
        m_port.clearError();
}

void SerialLink::resumeNotifications()
{
    if (!m_readNotifier || !m_port.isOpen())
        return;
    m_readNotifier->setEnabled(true);
    // The bytes that came meanwhile are read in this wake-up rather than in
    // the next pass of the event loop, where the notifier would fire.
    readWaiting();
}

qsizetype SerialLink::releaseLines()
{
    if (!m_held)
        return 0;
    // What the terminal holds waited too.
    readWaiting();
    pullBuffered();
    m_held = false;
    const qsizetype waiting = m_lines.countLines();
    if (m_lines.hasLine())
        queueRun();
    return waiting;
}

void SerialLink::onError(QSerialPort::SerialPortError error)
{
    // Only a failure of the open line is a lost port; open failures are
    // reported by open() itself.
    if (error != QSerialPort::ResourceError || !m_port.isOpen())
        return;
    const QString reason = m_port.errorString();
    // Lines that arrived before the drop stay buffered and are still handled.
    m_port.close();
    m_port.clearError();
    emit portLost(reason);
    if (m_lines.hasLine())
        queueRun();
}

void SerialLink::pullBuffered()
{
    // The port does not announce bytes that arrive while its own
    // notification is still being handled (a run started from it that waits
    // in a message box): take them here.
    if (m_port.isOpen() && m_port.bytesAvailable() > 0)
        appendReceived(m_port.readAll());
}

void SerialLink::queueRun()
{
    if (m_inRun) {
        m_notifiedDuringRun = true;
        return;
    }
    if (m_runQueued)
        return;
    m_runQueued = true;
    QMetaObject::invokeMethod(this, &SerialLink::run, Qt::QueuedConnection);
}

void SerialLink::run()
{
    m_runQueued = false;
    if (m_inRun) {
        // Queued before a run that is now waiting in a message box.
        m_notifiedDuringRun = true;
        return;
    }
    if (m_held)
        return;
    m_inRun = true;
    // Several lines per pass of the event loop on a busy bus, each still in a
    // run of its own; the budget keeps timers and the user's input served.
    QElapsedTimer budget;
    budget.start();
    do {
        emit rxData();
        pullBuffered();
    } while (!m_held && m_lines.hasLine() && !budget.hasExpired(kBatchBudgetMs));
    m_inRun = false;
    if (m_held) {
        m_notifiedDuringRun = false;
        return;
    }
    if (m_notifiedDuringRun || m_lines.hasLine()) {
        m_notifiedDuringRun = false;
        queueRun();
    }
}
