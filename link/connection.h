#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SerialLink;

// The Connection page's controls that the handshake works on.
struct ConnectionControls
{
    QComboBox* COMPORTS = nullptr;
    QComboBox* COMPORTS1 = nullptr;
    QPushButton* connect = nullptr;
    QPushButton* dsc = nullptr;
    QTimer* testconnection = nullptr;
    QTimer* Timer = nullptr;
    QLineEdit* intervaltext = nullptr;
    QLabel* Statusbar = nullptr;
    SerialLink* Serial = nullptr;
};

// What the handshake needs from the rest of the window.
struct ConnectionHooks
{
    std::function<QString()> settingsFile;        // full path of the settings file
    std::function<void()> clearMessageList;       // empties the message list
    std::function<void(const QString&)> showMessage;  // plain box, waits for OK
    // The same box, leaving the window usable; the function runs once it is
    // closed.
    std::function<void(const QString&, std::function<void()>)> showMessageNonModal;
    std::function<void(const QString&)> reportError;  // the standard error box
};

// Port choice, Connect / Disconnect, the greeting, echo and CAN error lines,
// and the five-second supervision of the handshake.
class Connection : public QObject
{
    Q_OBJECT
public:
    Connection(const ConnectionControls& controls, ConnectionHooks hooks, QObject* parent = nullptr);

    // Replaces the port list, keeping the typed port name.
    void refreshPortList();

    // The handshake dispatch for one received line. Returns the line as the
    // rest of the receive run must see it (emptied after the echo).
    QString dispatch(const QString& line);

    // Off: an established connection shows no success box (started from the
    // command line with --quiet).
    void setSuccessBoxShown(bool shown) { m_successBoxShown = shown; }
    // "CAN_ERROR" lines since the last successful Connect.
    int canErrorCount() const { return m_canErrors; }

public slots:
    void connectClick();
    void dscClick();
    void testconnectionTimer();
    void COMPORTSDropDown();
    void COMPORTSChange();
    void onPortLost(const QString& reason);

private:
    static constexpr int kGreetingPauseMs = 100;
    void answerGreeting();
    void reportCanError();
    void canErrorBoxClosed();
    void connectionEstablished();

    ConnectionControls c;
    ConnectionHooks m_hooks;
    bool m_successBoxShown = true;
    int m_canErrors = 0;
    bool m_canErrorBoxOpen = false;
    // Lines up to this count of the link's lines read had waited for the
    // box: their reports are counted, not shown again.
    qint64 m_waitedThrough = 0;
};
