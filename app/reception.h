#pragma once

#include <QList>
#include <QObject>

class Connection;
class ErrorGuard;
class FilterGroup;
class IdGroup;
class Indicators;
class ListBox;
class MessageListPage;
class QTabWidget;
class QTimer;
class QWidget;
class ReceivePipeline;
class SerialLink;
class ValueMonitorPage;
struct ReceivedLine;

// What the received lines go through and where they show.
struct ReceptionParts
{
    QWidget* window = nullptr;  // its lists are laid out after each batch
    SerialLink* serial = nullptr;
    Connection* connection = nullptr;
    ReceivePipeline* pipeline = nullptr;
    Indicators* indicators = nullptr;
    QTimer* Timer = nullptr;   // the refresh tick
    QTimer* Timer2 = nullptr;  // the marks' tick
    QTabWidget* pages = nullptr;
    MessageListPage* messageList = nullptr;
    ValueMonitorPage* valueMonitor = nullptr;
    IdGroup* ids = nullptr;
    FilterGroup* filters = nullptr;
    const ErrorGuard* guard = nullptr;
};

// The received lines' way into the window: the switches of the pages and
// groups that steer the pipeline, each line handed to it, and when the
// window shows what the lines changed: at the end of each batch and on the
// refresh and mark ticks.
class Reception : public QObject
{
    Q_OBJECT
public:
    explicit Reception(const ReceptionParts& parts);

public slots:
    // One line the handshake passed on: the activity mark, the value
    // monitor and the message list.
    void SerialRxData(const ReceivedLine& line);
    void Timer2Timer();
    void TimerTimer();

private:
    void bindSwitches();

    ReceptionParts m_parts;
    bool m_tickDue = false;  // a tick waits for the batch that is due
    QList<ListBox*> m_listBoxes;
};
