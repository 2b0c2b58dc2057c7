#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
class ToolPort;

// The login sequence to one node on the diagnostic identifier 0x7B0 and the
// keep-alive frame. While the three login frames are on their way, other
// senders queue behind them (heldByLogin, tickHeldByLogin).
class NodeLogin : public QObject
{
    Q_OBJECT
public:
    // Runs an action, reports its failure to the user; false when it failed.
    using Guard = std::function<bool(const std::function<void()>&)>;

    // hexlogin: the node byte's text as it reads at the moment.
    NodeLogin(ToolPort& port, std::function<QString()> hexlogin, Guard guard, QObject* parent = nullptr);

    // True while the sequence runs: the action is queued and runs, in the
    // order it came, when the sequence ends.
    bool heldByLogin(const std::function<void()>& action);
    // The same for a timer's tick: ticks that fall due meanwhile make one
    // late tick, which counts only if the timer still runs by then.
    bool tickHeldByLogin(QTimer* timer, const std::function<void()>& tick);

public slots:
    void LoginToCpuClick();
    void Button9Click();

private:
    void loginStep();
    void endLogin();

    ToolPort& m_port;
    std::function<QString()> m_hexlogin;
    Guard m_guard;
    QStringList m_lines;  // non-empty while the sequence runs
    int m_next = 0;
    QList<std::function<void()>> m_held;
    QList<QTimer*> m_heldTicks;
};
