// The automation tools' controls wired to the tool objects, and the window's
// side of their port: the composer's fields, Send and the serial line.
#include "composer.h"
#include "fieldsweep.h"
#include "linetoolspage.h"
#include "runlistpage.h"
#include "sender.h"
#include "tform1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void TForm1::buildTools()
{
    const ErrorGuard& g = m_guard;
    ToolPort& port = *this;

    // Other senders wait while the login sequence has the line.
    Sender* sender = m_sender;
    QObject::connect(Button3, &QPushButton::clicked, this,
                     g.wrap([this, sender] { sender->whenFree([this] { Button3Click(); }); }));

    QObject::connect(runlisttab, &RunListPage::captionChanged, this,
                     [this](const QString& caption) { setTabCaption(runlisttab, caption); });
    QObject::connect(runlisttab, &RunListPage::status, Statusbar, &QLabel::setText);

    QObject::connect(op, &QPushButton::clicked, TabSheet5, g.wrap([this] { TabSheet5->opClick(); }));
    QObject::connect(TabSheet5, &LineToolsPage::opEnabledChanged, op, &QPushButton::setEnabled);

    m_sweep = new FieldSweep(port, sneder, this);
    FieldSweep* sweep = m_sweep;
    QObject::connect(Button1, &QPushButton::clicked, this, g.wrap([sweep] { sweep->Button1Click(); }));
    QObject::connect(sneder, &QTimer::timeout, this, g.wrap([this, sender, sweep] {
                         sender->tickWhenFree(sneder, [sweep] { sweep->snederTimer(); });
                     }));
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
