#pragma once

#include "linetime.h"
#include "regularfile.h"
#include "settingsfiles.h"

#include <QWidget>

#include <functional>
#include <utility>

class CaptureFeeder;
class CapturePlayer;
class CaptureRecorder;
class Connection;
class Dialogs;
class DropDownComboBox;
class ErrorGuard;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class Sender;
class SerialLink;
class ToolPort;

// What the connection page works on.
struct ConnectionPageParts
{
    SerialLink* serial = nullptr;
    Sender* sender = nullptr;
    ToolPort* composer = nullptr;  // Play capture sends through it
    // The window's five-second supervision and refresh timer.
    QTimer* testconnection = nullptr;
    QTimer* Timer = nullptr;
    // The refresh interval's text as the user has it.
    std::function<QString()> intervalText;
    // Whether the ID list holds the identifier (Play capture's "Only the
    // IDs in the ID list").
    std::function<bool(int id)> idListed;
    SettingsFiles settings;
    Dialogs* dialogs = nullptr;
    const ErrorGuard* guard = nullptr;
};

// The Connection page: the port and the speed, Connect and Disconnect with
// the handshake behind them, the activity mark, and the captures: recording,
// opening and playing candump logs.
class ConnectionPage : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectionPage(const ConnectionPageParts& parts, QWidget* parent = nullptr);

    Connection* connection() const { return m_connection; }
    // The mark the received lines and the tick turn.
    QLabel* activityMark() const { return Label5; }
    QString portName() const;

    // Reads the port of the last successful connection; throws when the
    // settings file cannot be read.
    void loadPortName();
    // Whether a successful handshake shows its box (--quiet turns it off).
    void setSuccessBoxShown(bool shown);
    // A recording into this file starts with the next successful
    // connection (--record).
    void setRecordAtConnect(const QString& path) { m_recordAtConnect = path; }
    // Feeds a capture as "Open capture…" does; speedUp 0 is as fast as
    // possible.
    void openCaptureFile(const QString& path, int speedUp);

    void COMPORTSDropDown();
    // Whether the message list holds what a capture opened before
    // connecting showed; asking ends it.
    bool takeListHoldsCapture() { return std::exchange(m_listHoldsCapture, false); }

signals:
    // Connected or not, as the page now shows it.
    void connectedChanged(bool connected);
    // A note that must stand before the counters for a while.
    void notice(const QString& text);
    // The recording in progress, as the Record button says it ("Recording
    // bus.log: 12 frames"); empty when none is.
    void recordingChanged(const QString& text);

private:
    void buildControls();
    void buildConnection();
    void buildCaptures();
    void showConnected(bool connected);
    void recordCaptureClick();
    void openCaptureClick();
    void playCaptureClick();
    void showCaptureState();
    // A capture's status: whole on the page, and before the counters.
    void sayCaptureStatus(const QString& text);
    std::function<bool(const struct stat&)> capturesInUse() const;
    void startFeeding(const QString& path, int speedUp, RegularFile::Links links);
    linetime::Stamp captureStamp(qint64 micros);

    ConnectionPageParts p;
    Connection* m_connection = nullptr;

    QLabel* Image2 = nullptr;
    QLabel* Label3 = nullptr;
    DropDownComboBox* COMPORTS = nullptr;
    QLabel* Label4 = nullptr;
    DropDownComboBox* COMPORTS1 = nullptr;
    QPushButton* connect = nullptr;
    QPushButton* dsc = nullptr;
    QLabel* Label5 = nullptr;
    // Captures: recording, opening and playing candump logs.
    QPushButton* recordCapture = nullptr;
    QPushButton* openCapture = nullptr;
    QComboBox* captureRate = nullptr;
    QProgressBar* captureProgress = nullptr;
    QPushButton* stopCapture = nullptr;
    QPushButton* playCapture = nullptr;
    QCheckBox* playOnlyIds = nullptr;
    // What the captures last said, wrapped to the page's width.
    QLabel* captureStatus = nullptr;
    CaptureRecorder* m_recorder = nullptr;
    CaptureFeeder* m_feeder = nullptr;
    CapturePlayer* m_capturePlayer = nullptr;
    QString m_recordAtConnect;
    QString m_captureFile;
    bool m_listHoldsCapture = false;
    QString m_recordingText;  // as last told by recordingChanged
    qint64 m_firstMicros = -1;  // the time stamp of the capture's first frame
    qint64 m_firstSteadyUs = 0;
};
