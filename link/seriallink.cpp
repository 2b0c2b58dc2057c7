#include "seriallink.h"

#include "protocol.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include "usererror.h"

SerialLink::SerialLink(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Serial"));
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
    m_gatherTimer.setSingleShot(true);
    connect(&m_gatherTimer, &QTimer::timeout, this, &SerialLink::endGather);
    m_clock.start();
    m_runTimer.setSingleShot(true);
    connect(&m_runTimer, &QTimer::timeout, this, &SerialLink::queueRun);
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
    m_gatherTimer.stop();
    m_gathering = false;
    m_runTimer.stop();
    m_oldestMs = -1;
    m_drainedMs = m_clock.elapsed();
    m_flooded = false;
    if (!m_fed.isEmpty())
        queueRun();
    m_port.setReadBufferSize(0);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString reason = m_port.errorString();
        m_port.clearError();
        throwUserError(QStringLiteral("Could not open device \"%1\": %2").arg(m_portName, reason));
    }
}

void SerialLink::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_lines.clear();
    m_held = false;
    m_gatherTimer.stop();
    m_gathering = false;
    m_runTimer.stop();
    m_oldestMs = -1;
    // Fed lines do not depend on the port.
    if (!m_fed.isEmpty())
        queueRun();
}

void SerialLink::feedLine(const QByteArray& line)
{
    m_fed.append(line);
    queueRun();
}

QByteArray SerialLink::readLine()
{
    m_lastLineFed = !m_lines.hasLine() && !m_fed.isEmpty();
    if (m_lastLineFed) {
        const QByteArray line = m_fed.takeFirst();
        if (m_fed.isEmpty())
            emit fedLinesTaken();
        return line;
    }
    QByteArray line = m_lines.takeLine();
    m_linesRead += line.isEmpty() ? 0 : 1;
    return line;
}

void SerialLink::write(const QByteArray& bytes)
{
    if (!m_port.isOpen() || bytes.isEmpty())
        return;
    m_port.write(bytes);
    emit written(bytes);
}

void SerialLink::onReadyRead()
{
    if (m_gathering)
        return;
    // New bytes make a run even without a line end: it reads nothing and
    // refreshes the counters.
    const QByteArray bytes = m_port.readAll();
    keepRead(bytes);
    m_drainedMs = m_clock.elapsed();
    const bool quiet = !m_sinceRead.isValid() || m_sinceRead.elapsed() >= kQuietMs;
    m_sinceRead.start();
    gatherNext(bytes.size(), quiet);
    // A busy line's lines wait for one run a tick, whether or not the port
    // gathers now. A read that found the system's buffer full is handled at
    // once, so that a flood is handled as fast as it is read.
    if (quiet || bytes.size() >= kFullBytes)
        queueRun();
    else
        runWithin();
}

void SerialLink::gatherNext(qsizetype bytes, bool quiet)
{
    // The rate is taken over the reads since the last gather began, so that
    // the reads after a gather, which bring what it held, count with it.
    // A read that brings most of what the system keeps means the line runs
    // at least as fast as we read, or a gather ended late: gathering would
    // only stall the sender, and the rate seen through a full buffer is too
    // low to go by. It stays off until the line next falls quiet.
    if (quiet)
        m_flooded = false;
    if (bytes >= kFullBytes)
        m_flooded = true;
    if (quiet || m_flooded || !m_window.isValid()) {
        m_window.start();
        m_windowBytes = bytes;
        return;
    }
    m_windowBytes += bytes;
    const qint64 windowMs = m_window.elapsed();
    if (windowMs < kShortestGatherMs || m_windowBytes == 0)
        return;
    // Short enough that the system's buffer does not fill at this rate; a
    // port whose read buffer is full reads no more and stays quiet, the
    // bytes wait in the system's buffer until the gather ends.
    const qint64 gatherMs = qMin<qint64>(m_longestGatherMs, kGatherBytes * windowMs / m_windowBytes);
    if (gatherMs < kShortestGatherMs)
        return;
    m_gathering = true;
    m_port.setReadBufferSize(1);
    m_gatherTimer.start(int(gatherMs));
    m_window.start();
    m_windowBytes = 0;
}

void SerialLink::endGather()
{
    // What Qt holds now; what the system holds comes with the next
    // notification, which measures the rate.
    m_gathering = false;
    m_port.setReadBufferSize(0);
    if (!m_port.isOpen())
        return;
    m_sinceRead.start();
    const QByteArray bytes = m_port.readAll();
    m_windowBytes += bytes.size();
    keepRead(bytes);
    runWithin();
}

void SerialLink::keepRead(const QByteArray& bytes)
{
    m_lines.append(bytes);
    // They came after the system's buffer was last emptied.
    if (!bytes.isEmpty() && m_oldestMs < 0)
        m_oldestMs = m_drainedMs;
}

void SerialLink::runWithin()
{
    // On a busy line each run repaints what it changed: the lines read wait
    // for one run a tick rather than one a read, none longer than a tick
    // since it came. The read a gather's end brings decides again; the
    // timer keeps the promise when no read comes in time.
    if (m_oldestMs < 0)
        return;
    const qint64 left = m_oldestMs + m_longestGatherMs - m_clock.elapsed();
    const qint64 nextRead = m_gathering ? m_gatherTimer.remainingTime() : 0;
    if (left <= nextRead)
        queueRun();
    else if (!m_runTimer.isActive())
        m_runTimer.start(int(left));
}

qsizetype SerialLink::releaseLines()
{
    if (!m_held)
        return 0;
    m_held = false;
    if (hasLine())
        queueRun();
    return m_lines.countLines();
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

void SerialLink::queueRun()
{
    if (m_runQueued || m_inRun || m_held)
        return;
    m_runQueued = true;
    QMetaObject::invokeMethod(this, &SerialLink::run, Qt::QueuedConnection);
}

void SerialLink::run()
{
    m_runQueued = false;
    m_runTimer.stop();
    m_oldestMs = -1;
    // Queued before a run that now waits in a modal box: that run goes on
    // once the box is closed.
    if (m_inRun || m_held)
        return;
    m_inRun = true;
    QElapsedTimer budget;
    budget.start();
    do {
        emit rxData();
    } while (!m_held && hasLine() && !budget.hasExpired(kBatchBudgetMs));
    m_inRun = false;
    emit linesHandled();
    if (hasLine())
        queueRun();
}
