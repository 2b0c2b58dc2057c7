#pragma once

#include <QObject>

#include <functional>

// Hands the events of the object it watches to a function first; true keeps
// an event from the object.
class EventHook : public QObject
{
public:
    EventHook(QObject* watched, std::function<bool(QEvent*)> hook) : QObject(watched), m_hook(std::move(hook))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_hook(event); }

private:
    std::function<bool(QEvent*)> m_hook;
};
