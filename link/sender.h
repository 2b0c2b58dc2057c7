#pragma once

#include "linetime.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class QTimer;
class SerialLink;

// Every text the program sends to the adapter passes here: the transmit
// commands of Send, the run list, Oposite, the sweep, the login and Play
// capture, and the speed token. It tells what went out and when.
//
// A sequence that must not be split (the login's frames) holds the line:
// meanwhile other senders' actions wait and run, in the order they came,
// when it lets go, as they would behind a window that blocked.
class Sender : public QObject
{
    Q_OBJECT
public:
    // Runs an action and reports its failure to the user; false when it
    // failed.
    using Guard = std::function<bool(const std::function<void()>&)>;

    explicit Sender(SerialLink& link, QObject* parent = nullptr);
    void setGuard(Guard guard) { m_guard = std::move(guard); }

    // The bytes as they stand, now; nothing on a closed port.
    void write(const QByteArray& bytes);

    // Runs the action now, or after the hold.
    void whenFree(const std::function<void()>& action);
    // The same for a timer's tick: ticks that fall due meanwhile make one
    // late tick, which counts only if the timer still runs by then.
    void tickWhenFree(QTimer* timer, const std::function<void()>& tick);

    void hold() { m_held = true; }
    // Ends the hold and runs what waited; an action that takes the hold
    // again leaves the rest waiting for that one.
    void release();
    bool isHeld() const { return m_held; }

signals:
    void sent(const QByteArray& bytes, const linetime::Stamp& at);

private:
    SerialLink& m_link;
    Guard m_guard;
    bool m_held = false;
    QList<std::function<void()>> m_waiting;
    QList<QTimer*> m_waitingTicks;
};
