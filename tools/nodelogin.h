#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Sender;
class ToolPort;

// The login sequence to one node on the diagnostic identifier 0x7B0 and the
// keep-alive frame. While the three login frames are on their way, the
// sender holds the line and other senders queue behind them.
class NodeLogin : public QObject
{
    Q_OBJECT
public:
    // Runs an action, reports its failure to the user; false when it failed.
    using Guard = std::function<bool(const std::function<void()>&)>;

    // hexlogin: the node byte's text as it reads at the moment.
    NodeLogin(ToolPort& port, Sender& sender, std::function<QString()> hexlogin, Guard guard,
              QObject* parent = nullptr);

public slots:
    void LoginToCpuClick();
    void Button9Click();

private:
    void loginStep();
    void endLogin();

    ToolPort& m_port;
    Sender& m_sender;
    std::function<QString()> m_hexlogin;
    Guard m_guard;
    QStringList m_lines;  // non-empty while the sequence runs
    int m_next = 0;
};
