/*
 * Passes bytes to the link and queues actions while the line is held. release() runs the queue
 * through the guard; actions run at once go without it, so their exceptions reach the caller.
 */
#include "sender.h"

#include "seriallink.h"

#include <QTimer>

Sender::Sender(SerialLink& link, QObject* parent)
    : QObject(parent), m_link(link), m_guard([](const std::function<void()>& action) {
          action();
          return true;
      })
{
    setObjectName(QStringLiteral("sender"));
}

void Sender::write(const QByteArray& bytes)
{
    if (!m_link.isOpen() || bytes.isEmpty())
        return;
    m_link.write(bytes);
    emit sent(bytes, linetime::Stamp::now());
}

void Sender::whenFree(const std::function<void()>& action)
{
    if (m_held)
        m_waiting.append(action);
    else
        action();
}

void Sender::tickWhenFree(QTimer* timer, const std::function<void()>& tick)
{
    if (!m_held) {
        tick();
        return;
    }
    // The timer restarts with its late tick so the frames after it keep
    // their interval.
    if (m_waitingTicks.contains(timer))
        return;
    // Three timeouts of one timer during a hold still queue a single entry.
    m_waitingTicks.append(timer);
    m_waiting.append([this, timer, tick] {
        m_waitingTicks.removeOne(timer);
        if (!timer->isActive())
            return;
        timer->start();
        tick();
    });
}

void Sender::release()
{
    m_held = false;
    // Each action leaves the queue before it runs, so a nested release() cannot run it twice.
    while (!m_held && !m_waiting.isEmpty())
        m_guard(m_waiting.takeFirst());
}
