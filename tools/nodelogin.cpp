#include "nodelogin.h"

#include "sender.h"
#include "toolport.h"

#include <QTimer>

#include <array>

namespace {

// Frames to one node on the diagnostic identifier 0x7B0; the node byte goes
// between the prefix and the rest of the data bytes.
const QString kNodePrefix = QStringLiteral("0x7B0 8 ");
const std::array<QString, 3> kLoginSuffixes = {
    QStringLiteral(" 0x02 0x10 0x81 0x00 0x00 0x00 0x00"), // StartDiagnosticSession 0x81
    QStringLiteral(" 0x02 0x1A 0x97 0x00 0x00 0x00 0x00"), // ReadEcuIdentification 0x97
    QStringLiteral(" 0x30 0xFF 0x00 0x00 0x00 0x00 0x00"), // flow control: continue, block size 0xFF
};
const QString kKeepAliveSuffix = QStringLiteral(" 0x01 0x3E 0x00 0x00 0x00 0x00 0x00"); // TesterPresent
constexpr int kLoginPauseMs = 200;

} // namespace

NodeLogin::NodeLogin(ToolPort& port, Sender& sender, std::function<QString()> hexlogin, Guard guard,
                     QObject* parent)
    : QObject(parent), m_port(port), m_sender(sender), m_hexlogin(std::move(hexlogin)), m_guard(std::move(guard))
{
}

void NodeLogin::LoginToCpuClick()
{
    // Any other frame would land between the three login frames: Send,
    // "Oposite" and a second Login wait for the end of the sequence.
    if (m_sender.isHeld()) {
        m_sender.whenFree([this] { LoginToCpuClick(); });
        return;
    }
    m_sender.hold();
    // The node byte as it reads at the click: all three frames address the
    // same node even if the edit changes meanwhile.
    const QString node = m_hexlogin();
    for (const QString& suffix : kLoginSuffixes)
        m_lines << kNodePrefix + node + suffix;
    m_next = 0;
    loginStep();
}

void NodeLogin::loginStep()
{
    if (m_next >= m_lines.size()) {
        endLogin();
        return;
    }
    const QString line = m_lines.at(m_next++);
    if (!m_guard([&] {
            m_port.writeNewcommand(line);
            m_port.send();
        })) {
        endLogin();
        return;
    }
    // The pauses run on timers rather than blocking the window; the pause
    // after the flow control frame keeps the line clear while the node
    // answers.
    QTimer::singleShot(kLoginPauseMs, Qt::PreciseTimer, this, [this] { loginStep(); });
}

void NodeLogin::endLogin()
{
    m_lines.clear();
    m_next = 0;
    // What waited goes out now, in the order it came; a held Login starts
    // the next sequence, and whatever is still queued waits for that one.
    m_sender.release();
}

void NodeLogin::Button9Click()
{
    m_port.writeNewcommand(kNodePrefix + m_hexlogin() + kKeepAliveSuffix);
}
