#pragma once

#include <QString>

#include <functional>

class Dialogs;
class QWidget;

// The one place where an error escaping a handler is caught: it is shown in
// the standard error box, OK goes on with the program, Abort ends it at once.
class ErrorGuard
{
public:
    ErrorGuard(Dialogs* dialogs, QWidget* parent) : m_dialogs(dialogs), m_parent(parent) {}

    // Runs the handler; returns false when it failed (and was reported).
    bool run(const std::function<void()>& handler) const;
    void report(const QString& text) const;

    // Wraps a handler for connecting to a signal.
    template <typename F>
    auto wrap(F handler) const
    {
        return [this, handler](auto&&...) { run(handler); };
    }

private:
    Dialogs* m_dialogs;
    QWidget* m_parent;
};
