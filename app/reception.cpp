/*
 * Connects the flow of received lines with what the window shows. Each line from the connection
 * goes, under the error guard, through SerialRxData to the pipeline; when the serial link ends a
 * batch, the pipeline, the counters, the value monitor and the visible lists are brought up to
 * date in that order. Two timers do the rest: one refreshes the groups and the message list, the
 * other moves the marks and shares m_tickDue with the batch end, so that its tick can wait for a
 * batch.
 */
#include "reception.h"

#include "connection.h"
#include "errorguard.h"
#include "filtergroup.h"
#include "idgroup.h"
#include "indicators.h"
#include "listbox.h"
#include "messagelistpage.h"
#include "receivepipeline.h"
#include "seriallink.h"
#include "valuemonitorpage.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <utility>

// The list boxes are looked up once, here, so the window must already hold them: one added later
// gets no layout after a batch.
Reception::Reception(const ReceptionParts& parts)
    : QObject(parts.window), m_parts(parts), m_listBoxes(parts.window->findChildren<ListBox*>())
{
    setObjectName(QStringLiteral("reception"));
    const ErrorGuard& g = *parts.guard;
    ReceivePipeline* pipeline = parts.pipeline;
    QObject::connect(pipeline, &ReceivePipeline::followNewest, parts.messageList, &MessageListPage::followNewest);
    QObject::connect(pipeline, &ReceivePipeline::linesHidden, parts.messageList, &MessageListPage::linesHidden);
    QObject::connect(pipeline, &ReceivePipeline::failed, this, [&g](const QString& text) { g.report(text); });
    QObject::connect(pipeline, &ReceivePipeline::bytesChanged, parts.valueMonitor, &ValueMonitorPage::bytesChanged);
    bindSwitches();

    QObject::connect(parts.connection, &Connection::lineReceived, this,
                     [this](const ReceivedLine& line) { m_parts.guard->run([&] { SerialRxData(line); }); });
    QObject::connect(parts.serial, &SerialLink::batchEnded, this, [this] {
        m_parts.pipeline->endBatch();
        // Reading the flag also clears it, so a postponed tick runs once, however many timeouts
        // fell before this batch ended.
        if (std::exchange(m_tickDue, false))
            Timer2Timer();
        m_parts.indicators->showCounters();
        m_parts.valueMonitor->batchEnded();
        for (ListBox* box : m_listBoxes) {
            if (box->isVisible())
                box->layoutNow();
        }
    });
    // While lines flow, the tick's marks change with the next batch (at most
    // one flush away): the window repaints once for both.
    QObject::connect(parts.Timer2, &QTimer::timeout, this, g.wrap([this] {
        if (m_parts.serial->batchDue())
            m_tickDue = true;
        else
            Timer2Timer();
    }));
    QObject::connect(parts.Timer, &QTimer::timeout, this, g.wrap([this] { TimerTimer(); }));
}

void Reception::bindSwitches()
{
    // Each switch writes its own setting when toggled.
    PipelineSettings& settings = m_parts.pipeline->settings();
    // The setting takes the control's present state first, since toggled reports later changes
    // alone. The slot keeps a reference to the field, so the pipeline's settings must stay where
    // they are while the controls can toggle.
    const auto bind = [this](auto* control, bool& setting) {
        setting = control->isChecked();
        QObject::connect(control, &std::remove_pointer_t<decltype(control)>::toggled, this,
                         [&setting](bool on) { setting = on; });
    };
    bind(m_parts.valueMonitor->listenButton(), settings.valuemonitoron);
    bind(m_parts.valueMonitor->onlyExistsBox(), settings.onlyexists);
    bind(m_parts.ids->onlyStrongBox(), settings.onlystrong);
    bind(m_parts.ids->strongFilterBox(), settings.strongfilter);
    bind(m_parts.ids->addIdsBox(), settings.addids);
    bind(m_parts.messageList->listenButton(), settings.listen);
    bind(m_parts.filters->filterItBox(), settings.filterit);
    bind(m_parts.filters->addAllNewBox(), settings.checkaddtofilter);
    bind(m_parts.messageList->dontRepeatItem(), settings.dontrepeat);
    bind(m_parts.messageList->scrollItem(), settings.scrollcheck);
}

void Reception::SerialRxData(const ReceivedLine& line)
{
    m_parts.indicators->lineReceived();
    // Latin-1 makes one character of each byte, so a garbled line keeps its length and its byte
    // values.
    m_parts.pipeline->handleLine(QString::fromLatin1(line.text), line.at.steadyUs);
}

void Reception::Timer2Timer()
{
    m_parts.filters->setEnabled(m_parts.pages->currentWidget() != m_parts.valueMonitor);
    m_parts.indicators->tick();
}

void Reception::TimerTimer()
{
    m_parts.filters->refresh();
    m_parts.ids->refresh();
    m_parts.messageList->refresh();
}
