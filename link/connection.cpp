#include "connection.h"

#include "protocol.h"
#include "sender.h"
#include "seriallink.h"

#include <QTimer>

#include "usererror.h"

Connection::Connection(const ConnectionParts& parts, QObject* parent) : QObject(parent), c(parts)
{
    connect(c.Serial, &SerialLink::lineReceived, this, &Connection::dispatch);
    connect(c.Serial, &SerialLink::portLost, this, &Connection::onPortLost);
    connect(c.testconnection, &QTimer::timeout, this, &Connection::testconnectionTimer);
}

void Connection::COMPORTSChange()
{
    c.sender->write(m_speedToken.toLatin1());
}

void Connection::connectClick(const QString& intervalText)
{
    if (!c.testconnection->isActive())
        c.testconnection->start();
    c.Serial->setPortName(m_portName);
    bool ok = false;
    const int interval = intervalText.toInt(&ok);
    if (!ok)
        throwUserError(QStringLiteral("\"%1\" is an invalid integer").arg(intervalText));
    c.Timer->setInterval(qMax(interval, 1));
    c.Serial->open();
    c.Timer->start();
}

void Connection::dscClick()
{
    c.Timer->stop();
    emit statusText(QStringLiteral("Stopped!"));
    c.Serial->close();
    emit disconnected();
}

void Connection::testconnectionTimer()
{
    emit statusText(QStringLiteral("Can not connect!"));
    c.Serial->close();
    c.testconnection->stop();
}

void Connection::onPortLost(const QString& reason)
{
    // The adapter went away under an open port: show the port closed and
    // offer Connect again. A running supervision still ends in its time-out.
    emit statusText(QStringLiteral("Connection lost!"));
    emit disconnected();
    Q_UNUSED(reason);
}

void Connection::dispatch(const ReceivedLine& line)
{
    const QLatin1StringView text(line.text);
    if (text == QLatin1StringView(protocol::kGreeting))
        answerGreeting();
    if (text == QLatin1StringView(protocol::kCanError))
        reportCanError();
    if (!m_speedToken.isEmpty() && text == m_speedToken) {
        connectionEstablished(line.at);
        return;
    }
    emit lineReceived(line);
}

void Connection::answerGreeting()
{
    // The adapter needs a moment after its greeting before it listens. Later
    // lines wait in the buffer meanwhile, as they would for a modal box.
    c.Serial->holdLines();
    QTimer::singleShot(kGreetingPauseMs, Qt::PreciseTimer, this, [this] {
        c.sender->write(m_speedToken.toLatin1());
        c.Serial->releaseLines();
    });
}

void Connection::reportCanError()
{
    // An adapter set to the wrong speed repeats the report every second or
    // two: one box at a time, and one that leaves Disconnect and the speed
    // in reach. Later lines wait for it as for a modal box; the reports
    // among them, and any that come while it is open, are only counted.
    ++m_canErrors;
    if (m_canErrorBoxOpen || c.Serial->linesRead() <= m_waitedThrough)
        return;
    m_canErrorBoxOpen = true;
    c.Serial->holdLines();
    emit canError(QStringLiteral("Error on CAN Line of ZELTOR Tool"));
}

void Connection::canErrorBoxClosed()
{
    m_canErrorBoxOpen = false;
    m_waitedThrough = c.Serial->linesRead() + c.Serial->releaseLines();
}

void Connection::connectionEstablished(const linetime::Stamp& at)
{
    c.testconnection->stop();
    emit statusText(QStringLiteral("Connected"));
    m_canErrors = 0;
    QString settingsError;
    try {
        c.settings.savePortName(m_portName);
    } catch (const std::exception& e) {
        // A settings folder we cannot write must not spoil the connection.
        settingsError = QStringLiteral("The port name could not be saved: ") + userErrorText(e);
    }
    emit connected(at);
    if (m_successBoxShown)
        emit successMessage(QStringLiteral("Successful connection with ZELTOR Tool, please check in Message List, "
                                           "if you not recieve anything change the speed!"));
    if (!settingsError.isEmpty())
        emit settingsWriteFailed(settingsError);
}
