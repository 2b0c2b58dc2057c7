#include "seriallink.h"

#include "protocol.h"
#include "usererror.h"

#include <QMetaObject>

#include <utility>

SerialLink::SerialLink(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Serial"));
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
    m_flushTimer.setObjectName(QStringLiteral("flush"));
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setTimerType(Qt::PreciseTimer);
    // The flush is a wake-up of its own: the batch runs right there rather
    // than in one more pass of the event loop.
    connect(&m_flushTimer, &QTimer::timeout, this, &SerialLink::run);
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
    m_port.setReadBufferSize(kPortBufferBytes);
    m_splitter.clear();
    m_read.clear();
    m_held = false;
    m_lost = false;
    if (!m_fed.empty())
        queueRun();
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
    m_splitter.clear();
    m_read.clear();
    m_held = false;
    m_lost = false;
    // Fed lines do not depend on the port.
    if (!m_fed.empty())
        queueRun();
}

void SerialLink::write(const QByteArray& bytes)
{
    if (m_port.isOpen() && !bytes.isEmpty())
        m_port.write(bytes);
}

void SerialLink::appendReceived(const QByteArray& bytes)
{
    take(bytes, linetime::Stamp::now());
    schedule();
}

void SerialLink::feedLine(const QByteArray& text, const linetime::Stamp& at)
{
    m_fed.push_back({text, at, true});
    queueRun();
}

void SerialLink::onReadyRead()
{
    // A flood the handling cannot keep up with stays in the port for now;
    // the run that makes room reads it.
    if (qsizetype(m_read.size()) >= kMostWaiting) {
        m_heldBack = true;
        return;
    }
    readPort();
}

void SerialLink::readPort()
{
    const QByteArray bytes = m_port.readAll();
    if (bytes.isEmpty())
        return;
    take(bytes, linetime::Stamp::now());
    schedule();
}

void SerialLink::take(const QByteArray& bytes, const linetime::Stamp& at)
{
    m_splitter.append(bytes);
    while (m_splitter.hasLine()) {
        QByteArray line = m_splitter.takeLine();
        if (!line.isEmpty())
            m_read.push_back({std::move(line), at, false});
    }
}

void SerialLink::schedule()
{
    // A read after a quiet spell is handed on at once; on a busy line the
    // lines read wait for the batch a flush period after the last one.
    if (m_runQueued || m_flushTimer.isActive())
        return;
    const qint64 since = m_sinceRun.isValid() ? m_sinceRun.elapsed() : kFlushMs;
    if (since >= kFlushMs)
        queueRun();
    else
        m_flushTimer.start(int(kFlushMs - since));
}

qsizetype SerialLink::releaseLines()
{
    if (!m_held)
        return 0;
    m_held = false;
    if (!m_read.empty() || !m_fed.empty())
        queueRun();
    return qsizetype(m_read.size());
}

void SerialLink::onError(QSerialPort::SerialPortError error)
{
    // Only a failure of the open line is a lost port; open failures are
    // reported by open() itself.
    if (error != QSerialPort::ResourceError || !m_port.isOpen())
        return;
    m_lost = true;
    m_lostReason = m_port.errorString();
    // What the port still holds (a flood left there) came before the loss.
    take(m_port.readAll(), linetime::Stamp::now());
    m_port.close();
    m_port.clearError();
    // Lines that arrived before the drop are still handled, and the loss is
    // told after them.
    if (m_read.empty())
        tellLoss();
    else
        queueRun();
}

void SerialLink::tellLoss()
{
    if (std::exchange(m_lost, false))
        emit portLost(m_lostReason);
}

void SerialLink::queueRun()
{
    if (m_runQueued || m_inRun || m_held)
        return;
    m_runQueued = true;
    m_flushTimer.stop();
    QMetaObject::invokeMethod(this, &SerialLink::run, Qt::QueuedConnection);
}

void SerialLink::run()
{
    m_runQueued = false;
    // Queued before a run that now waits in a modal box: that run goes on
    // once the box is closed.
    if (m_inRun || m_held)
        return;
    m_inRun = true;
    m_sinceRun.start();
    QElapsedTimer budget;
    budget.start();
    while (!m_held && !budget.hasExpired(kBatchBudgetMs)) {
        std::deque<ReceivedLine>& from = !m_read.empty() ? m_read : m_fed;
        if (from.empty())
            break;
        const ReceivedLine line = std::move(from.front());
        from.pop_front();
        if (!line.fed)
            ++m_linesRead;
        else if (m_fed.empty())
            emit fedLinesTaken();
        emit lineReceived(line);
    }
    // Lines left by the budget go on at once: a flood is handled as fast
    // as it is read, also when the machine lets us run only now and then.
    const bool backlog = !m_read.empty() || !m_fed.empty();
    m_inRun = false;
    emit batchEnded();
    if (m_read.empty())
        tellLoss();
    // What the port held back while the queue was full.
    if (std::exchange(m_heldBack, false) && m_port.isOpen())
        readPort();
    if (!m_held && backlog)
        queueRun();
}
