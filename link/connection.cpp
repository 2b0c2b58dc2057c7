#include "connection.h"

#include "atomicfile.h"
#include "portlist.h"
#include "protocol.h"
#include "seriallink.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "usererror.h"

Connection::Connection(const ConnectionControls& controls, ConnectionHooks hooks, QObject* parent)
    : QObject(parent), c(controls), m_hooks(std::move(hooks))
{
}

void Connection::refreshPortList()
{
    // Refilling an editable combo box rewrites its text; the typed name must
    // survive and must not count as a change (that would send a speed token).
    const QSignalBlocker blocker(c.COMPORTS);
    const QString text = c.COMPORTS->currentText();
    c.COMPORTS->clear();
    c.COMPORTS->addItems(availableSerialPorts());
    c.COMPORTS->setCurrentIndex(-1);
    c.COMPORTS->setEditText(text);
}

void Connection::COMPORTSDropDown()
{
    refreshPortList();
}

void Connection::COMPORTSChange()
{
    c.Serial->write(c.COMPORTS1->currentText().toLatin1());
}

void Connection::connectClick()
{
    if (!c.testconnection->isActive())
        c.testconnection->start();
    c.Serial->setPortName(c.COMPORTS->currentText());
    bool ok = false;
    const QString intervalText = c.intervaltext->text();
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
    c.Statusbar->setText(QStringLiteral("Stopped!"));
    c.Serial->close();
    c.dsc->hide();
    c.connect->show();
    c.COMPORTS->setEnabled(true);
    c.intervaltext->setEnabled(true);
}

void Connection::testconnectionTimer()
{
    c.Statusbar->setText(QStringLiteral("Can not connect!"));
    c.Serial->close();
    c.testconnection->stop();
}

void Connection::onPortLost(const QString& reason)
{
    // The adapter went away under an open port: show the port closed and
    // offer Connect again. A running supervision still ends in its time-out.
    c.Statusbar->setText(QStringLiteral("Connection lost!"));
    c.dsc->hide();
    c.connect->show();
    c.COMPORTS->setEnabled(true);
    c.intervaltext->setEnabled(true);
    Q_UNUSED(reason);
}

QString Connection::dispatch(const QString& line)
{
    QString msg = line;
    if (msg == QLatin1String(protocol::kGreeting))
        answerGreeting();
    if (msg == QLatin1String(protocol::kCanError))
        reportCanError();
    // Every speed in the fixed list starts so: the other lines (all frames)
    // need no look into the list's model.
    if (msg.startsWith(QLatin1String("CAN_")) && msg == c.COMPORTS1->currentText()) {
        connectionEstablished();
        msg.clear();
    }
    return msg;
}

void Connection::answerGreeting()
{
    // The adapter needs a moment after its greeting before it listens. Later
    // lines wait in the buffer meanwhile, as they would for a modal box.
    c.Serial->holdLines();
    QTimer::singleShot(kGreetingPauseMs, Qt::PreciseTimer, this, [this] {
        c.Serial->write(c.COMPORTS1->currentText().toLatin1());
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
    QPointer<Connection> self(this);
    m_hooks.showMessageNonModal(QStringLiteral("Error on CAN Line of ZELTOR Tool"), [self] {
        if (self)
            self->canErrorBoxClosed();
    });
}

void Connection::canErrorBoxClosed()
{
    m_canErrorBoxOpen = false;
    m_waitedThrough = c.Serial->linesRead() + c.Serial->releaseLines();
}

void Connection::connectionEstablished()
{
    c.testconnection->stop();
    c.Statusbar->setText(QStringLiteral("Connected"));
    m_canErrors = 0;
    QString settingsError;
    try {
        writeFileAtomically(m_hooks.settingsFile(), c.COMPORTS->currentText().toUtf8() + "\r\n");
    } catch (const std::exception& e) {
        // A settings folder we cannot write must not spoil the connection.
        settingsError = QStringLiteral("The port name could not be saved: ") + userErrorText(e);
    }
    m_hooks.clearMessageList();
    c.Statusbar->setText(QStringLiteral("Connected"));
    c.dsc->show();
    c.connect->hide();
    c.COMPORTS->setEnabled(false);
    c.intervaltext->setEnabled(false);
    if (m_successBoxShown)
        m_hooks.showMessage(QStringLiteral("Successful connection with ZELTOR Tool, please check in Message List, "
                                           "if you not recieve anything change the speed!"));
    if (!settingsError.isEmpty())
        m_hooks.reportError(settingsError);
}
