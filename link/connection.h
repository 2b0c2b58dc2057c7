#pragma once

#include "settingsfiles.h"

#include <QObject>
#include <QString>

#include "seriallink.h"

class QTimer;
class Sender;

// What the handshake works on: the serial link, its five-second supervision
// and the window's refresh timer, which Connect starts and Disconnect stops.
struct ConnectionParts
{
    SerialLink* Serial = nullptr;
    Sender* sender = nullptr;
    QTimer* testconnection = nullptr;
    QTimer* Timer = nullptr;
    SettingsFiles settings;  // the port name is saved there on the echo
};

// Connect / Disconnect, the greeting, echo and CAN error lines, and the
// supervision of the handshake. It knows the port name and the speed token
// as the window last told it, and reports what happened by signals. It
// hears every line the link hands on and passes on all but the echo.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(const ConnectionParts& parts, QObject* parent = nullptr);

    // The port name and the speed token as the user has them now.
    void setPortName(const QString& name) { m_portName = name; }
    void setSpeedToken(const QString& token) { m_speedToken = token; }


    // Off: an established connection shows no success box (started from the
    // command line with --quiet).
    void setSuccessBoxShown(bool shown) { m_successBoxShown = shown; }
    // "CAN_ERROR" lines since the last successful Connect.
    int canErrorCount() const { return m_canErrors; }

public slots:
    // The handshake dispatch for one received line.
    void dispatch(const ReceivedLine& line);
    void connectClick(const QString& intervalText);
    void dscClick();
    void testconnectionTimer();
    // Sends the speed token (nothing on a closed port).
    void COMPORTSChange();
    void onPortLost(const QString& reason);
    // The box shown for canError() has been closed.
    void canErrorBoxClosed();

signals:
    void statusText(const QString& text);
    // Every line the handshake does not take, in order.
    void lineReceived(const ReceivedLine& line);
    // The echo came (at: when it was read): the message list starts empty
    // and Disconnect is offered.
    void connected(const linetime::Stamp& at);
    // Disconnect, or the port went away: Connect is offered again.
    void disconnected();
    // A plain box; the receive run waits until it is closed.
    void successMessage(const QString& text);
    // A box that leaves the window usable; later lines wait until
    // canErrorBoxClosed().
    void canError(const QString& text);
    void settingsWriteFailed(const QString& text);

private:
    static constexpr int kGreetingPauseMs = 100;
    void answerGreeting();
    void reportCanError();
    void connectionEstablished(const linetime::Stamp& at);

    ConnectionParts c;
    QString m_portName;
    QString m_speedToken;
    bool m_successBoxShown = true;
    int m_canErrors = 0;
    bool m_canErrorBoxOpen = false;
    // Lines up to this count of the link's lines read had waited for the
    // box: their reports are counted, not shown again.
    qint64 m_waitedThrough = 0;
};
