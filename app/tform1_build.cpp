// Creation and placement of every control of the window.
#include "aboutpage.h"
#include "anchors.h"
#include "codegeneratorpage.h"
#include "composerbar.h"
#include "makecontrol.h"
#include "marktabs.h"
#include "dropdowncombobox.h"
#include "gridmodel.h"
#include "linelistmodel.h"
#include "linetoolspage.h"
#include "listbox.h"
#include "timecolumn.h"
#include "pictures.h"
#include "runlistpage.h"
#include "protocol.h"
#include "tform1.h"
#include "filtergroup.h"
#include "idgroup.h"
#include "indicators.h"
#include "listcommands.h"
#include "messagelistpage.h"
#include "connectionpage.h"
#include "valuemonitorpage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <cstdio>


// Needs m_anchors, which records each rectangle. The controls have the window as parent and are
// deleted with it, so the members only point to them.
void TForm1::buildBottomRow()
{
    auto& a = *m_anchors;
    Image1 = makePicture(this, "Image1", pictures::logo());
    a.place(Image1, {8, 700, 38, 24}, Anchors::Left | Anchors::Bottom);

    // The UI refresh interval lives just below the bottom edge, out of view.
    Label6 = make<QLabel>(this, "Label6", QStringLiteral("Interval:"));
    // The design height is 730, so a top of 740 puts the label 10 pixels under the edge; making
    // the design height larger would bring it into view.
    a.place(Label6, {820, 740, 50, 17}, Anchors::Right | Anchors::Bottom);
    intervaltext = make<QLineEdit>(this, "intervaltext", QStringLiteral("1000"));
    a.place(intervaltext, {872, 737, 60, 23}, Anchors::Right | Anchors::Bottom);
}

// Each parts struct copies its pointers at once, so the models, timers, sender and composer must
// exist. GroupBox2 and m_indicators are made later and are reached only through lambdas that look
// up the member at the time of the call.
void TForm1::buildPages()
{
    PageControl1 = make<MarkTabWidget>(this, "PageControl1");
    PageControl1->tabBar()->setFont(uiFont(12, true));
    // Ends where the "IDs:" group begins, so the group lies on none of it.
    m_anchors->place(PageControl1, {8, 72, 572, 618}, Anchors::All);

    ConnectionPageParts link;
    link.serial = Serial;
    link.sender = m_sender;
    link.composer = m_composer;
    link.testconnection = testconnection;
    link.Timer = Timer;
    // The text is fetched on each call, so an interval edited after the page was built still
    // counts.
    link.intervalText = [this] { return intervaltext->text(); };
    link.idListed = [this](int id) {
        char text[8];
        // The list holds identifiers as text, so the number is brought to the same form before the
        // search: 5 is looked for as "0x005", 0x1AB as "0x1AB".
        std::snprintf(text, sizeof text, "0x%03X", unsigned(id));
        return idlistModel->contains(QLatin1StringView(text));
    };
    link.dialogs = m_dialogs;
    link.guard = &m_guard;
    link.settings = m_settings;
    connection = new ConnectionPage(link, PageControl1);
    MessageListParts messages;
    messages.prmsgs = prmsgsModel;
    messages.composer = m_composer;
    messages.commandChars = ComposerBar::kCommandChars;
    // Must not be called while the page is being constructed: the group it asks does not exist
    // until buildGroups has run.
    messages.selectedFilter = [this] { return GroupBox2->selectedText(); };
    messages.lists = m_lists;
    messages.guard = &m_guard;
    messagelisttab = new MessageListPage(messages, PageControl1);
    ValueMonitorParts monitor;
    monitor.grid = gridModel;
    // A borrowed pointer; the window's unique_ptr keeps the ownership, so the page must not delete
    // it.
    monitor.analysis = m_analysis.get();
    monitor.annotations = annotations;
    monitor.composer = m_composer;
    monitor.commandText = [this] { return m_composer->commandText(); };
    monitor.dialogs = m_dialogs;
    monitor.guard = &m_guard;
    monitor.programFolder = m_programFolder;
    monitor.settings = m_settings;
    valuesmonitortab = new ValueMonitorPage(monitor, PageControl1);
    // Dereferences the composer and sender here, so a null pointer would already be an error at
    // this line and not at first use.
    runlisttab = new RunListPage({.port = *m_composer,
                                  .sender = *m_sender,
                                  .guard = m_guard,
                                  .Timer1 = Timer1,
                                  .spinnerGlyph = [this] { return m_indicators->spinnerGlyph(); },
                                  .filtersSelectedText = [this] { return GroupBox2->selectedText(); },
                                  .bindListFiles =
                                      [this](QAction* load, QAction* save, const auto& lines, const auto& replace) {
                                          m_lists->bindFiles(load, save, kMessageLists, lines, replace);
                                      }},
                                 PageControl1);
    TabSheet4 = new CodeGeneratorPage(*m_composer, m_guard, PageControl1);
    TabSheet5 = new LineToolsPage(*m_composer, *m_sender, m_guard, PageControl1);
    TabSheet1 = new AboutPage(PageControl1);
    PageControl1->addTab(connection, QStringLiteral("Connection"));
    PageControl1->addTab(messagelisttab, QStringLiteral("Message List ⚆"));
    PageControl1->addTab(valuesmonitortab, QStringLiteral("Value Monitor ⚆"));
    PageControl1->addTab(runlisttab, QStringLiteral("Run List"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Code Generator"));
    PageControl1->addTab(TabSheet5, QStringLiteral("CAN Line Tools"));
    // The doubled & shows as one; a single one would be taken as the mark of a shortcut key.
    PageControl1->addTab(TabSheet1, QStringLiteral("About && Help"));
    // Pages that paint their own background: a label or a list changing on
    // a page then repaints only itself, not the whole tab frame beneath it.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setAutoFillBackground(true);

    // Set after the tabs are added, so the window opens on the Connection page.
    PageControl1->setCurrentIndex(0);
}

void TForm1::buildGroups()
{
    // Both groups have the window as parent, not the tab control, so they stay visible whichever
    // page is shown.
    GroupBox1 = new IdGroup(idlistModel, idlistfilterModel, annotations, m_lists, m_guard, this);
    m_anchors->place(GroupBox1, {580, 8, 405, 169}, Anchors::TopRight);
    GroupBox2 = new FilterGroup(
        filtersModel, m_composer, ComposerBar::kCommandChars, [this] { return messagelisttab->selectedText(); },
        m_lists, m_guard, this);
    // Ends with the "IDs:" group, inside the window's right edge.
    m_anchors->place(GroupBox2, {585, 184, 400, 506}, Anchors::Top | Anchors::Right | Anchors::Bottom);
}

void TForm1::buildTimers()
{
    // Gives each timer the window as parent and an object name by which it can be found from
    // outside, and leaves it stopped.
    auto timer = [this](const char* name, int interval) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        // Coarse timers may fire 5 % early; the handshake's five seconds are
        // a promise to the user.
        t->setTimerType(Qt::PreciseTimer);
        return t;
    };
    Timer = timer("Timer", 20);
    Timer2 = timer("Timer2", 200);
    // The handshake's limit in milliseconds; being 5 % early would mean 250 of them.
    testconnection = timer("testconnection", 5000);
    Timer1 = timer("Timer1", 200);
    sneder = timer("sneder", 200);
    sneder2 = timer("sneder2", 200);
}
