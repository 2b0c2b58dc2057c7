// The automation tools' controls wired to the tool objects, and the window's
// side of their port: the composer's fields, Send and the serial line.
#include "composer.h"
#include "fieldsweep.h"
#include "nodelogin.h"
#include "oppositemessage.h"
#include "runlistpage.h"
#include "sender.h"
#include "tform1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void TForm1::buildTools()
{
    const ErrorGuard& g = m_guard;
    ToolPort& port = *this;

    m_login = new NodeLogin(
        port, *m_sender, [this] { return hexlogin->text(); },
        [this](const std::function<void()>& action) { return m_guard.run(action); }, this);
    NodeLogin* login = m_login;
    // Other senders wait while the login sequence has the line.
    Sender* sender = m_sender;
    auto afterLogin = [sender](std::function<void()> action) {
        return [sender, action] { sender->whenFree(action); };
    };
    auto tickAfterLogin = [sender](QTimer* timer, std::function<void()> tick) {
        return [sender, timer, tick] { sender->tickWhenFree(timer, tick); };
    };
    QObject::connect(Button3, &QPushButton::clicked, this, g.wrap(afterLogin([this] { Button3Click(); })));
    QObject::connect(LoginToCpu, &QPushButton::clicked, this, g.wrap([login] { login->LoginToCpuClick(); }));
    QObject::connect(Button9, &QPushButton::clicked, this, g.wrap([login] { login->Button9Click(); }));

    QObject::connect(runlisttab, &RunListPage::captionChanged, this,
                     [this](const QString& caption) { setTabCaption(runlisttab, caption); });
    QObject::connect(runlisttab, &RunListPage::status, Statusbar, &QLabel::setText);

    m_opposite = new OppositeMessage(port, this);
    OppositeMessage* opposite = m_opposite;
    QObject::connect(oposite, &QCheckBox::toggled, this,
                     g.wrap([this, opposite] { opposite->opositeChange(oposite->isChecked()); }));
    QObject::connect(op, &QPushButton::clicked, this, g.wrap(afterLogin([this, opposite] {
                         opposite->opClick(oposite->isChecked(), opositemessage->text());
                     })));
    QObject::connect(Button7, &QPushButton::clicked, this, g.wrap([opposite] { opposite->Button7Click(); }));
    QObject::connect(Button8, &QPushButton::clicked, this, g.wrap([opposite] { opposite->Button8Click(); }));
    QObject::connect(opositemessage1, &QLineEdit::textChanged, this,
                     g.wrap([opposite] { opposite->opositemessage1Change(); }));
    QObject::connect(opposite, &OppositeMessage::opEnabledChanged, op, &QPushButton::setEnabled);
    QObject::connect(opposite, &OppositeMessage::opositemessageGot, opositemessage, &QLineEdit::setText);
    QObject::connect(opposite, &OppositeMessage::opositemessage1Got, opositemessage1, &QLineEdit::setText);
    QObject::connect(opposite, &OppositeMessage::repeatmessageCleared, repeatmessage,
                     [this] { repeatmessage->setChecked(false); });

    m_sweep = new FieldSweep(port, sneder, this);
    FieldSweep* sweep = m_sweep;
    QObject::connect(Button1, &QPushButton::clicked, this, g.wrap([sweep] { sweep->Button1Click(); }));
    QObject::connect(sneder, &QTimer::timeout, this,
                     g.wrap(tickAfterLogin(sneder, [sweep] { sweep->snederTimer(); })));
    QObject::connect(sweep, &FieldSweep::status, Statusbar, &QLabel::setText);
}

int TForm1::cellField() const
{
    bool ok = false;
    const int field = cell->text().toInt(&ok);
    return ok ? field : -1;
}

void TForm1::writeFields(const FieldWrites& writes)
{
    // One by one, so each real change moves `cell` as typing would.
    for (const FieldWrite& write : writes)
        composerEdit(static_cast<int>(write.field))->setText(write.text);
}

void TForm1::send()
{
    Button3Click();
}

void TForm1::write(const QByteArray& bytes)
{
    m_sender->write(bytes);
}
