/*
 * Assembles the main window and joins its parts. Models and the serial link come first, then
 * timers, composer, pages, groups and the receive pipeline, and the signals are connected last.
 * Most parts get pointers copied into a parts struct, so what they point to has to exist before
 * the struct is filled; parts made later are reached through lambdas that read the member when
 * called. Received lines go from the serial link into the trace model here, and sent bytes reach
 * it through the sender.
 */
#include "tform1.h"

#include "aboutpage.h"
#include "anchors.h"
#include "annotationstore.h"
#include "candumpline.h"
#include "codegeneratorpage.h"
#include "composerbar.h"
#include "connection.h"
#include "connectionpage.h"
#include "dialogs.h"
#include "filtergroup.h"
#include "frameanalysis.h"
#include "frameline.h"
#include "gridmodel.h"
#include "idgroup.h"
#include "indicators.h"
#include "linelistmodel.h"
#include "linetoolspage.h"
#include "listcommands.h"
#include "makecontrol.h"
#include "marktabs.h"
#include "messagelistpage.h"
#include "pictures.h"
#include "receivepipeline.h"
#include "reception.h"
#include "runlistpage.h"
#include "sender.h"
#include "seriallink.h"
#include "tracemodel.h"
#include "tracepage.h"
#include "valuemonitorpage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <cstdio>

// The build steps depend on each other: buildPages copies the timer and composer pointers,
// buildPipeline copies the page and group pointers and creates m_indicators, and wireEvents and
// wireTrace connect to m_indicators. Moving a step up hands out null pointers that nothing fills
// in later.
TForm1::TForm1(const QString& programFolder, Dialogs* dialogs, QWidget* parent)
    : QWidget(parent), m_programFolder(programFolder), m_settings(programFolder + QStringLiteral("settings")),
      m_dialogs(dialogs), m_guard(dialogs, this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ZELTOR Tool - For Developers"));
    setWindowIcon(pictures::windowIcon());
    // The same 988 x 730 is given to Anchors, and the rectangles passed to place() are measured in
    // it.
    resize(kDesignWidth, kDesignHeight);
    setMinimumWidth(kDesignWidth);

    idlistModel = new LineListModel(this);
    idlistfilterModel = new LineListModel(this);
    filtersModel = new LineListModel(this);
    // This is the only list made with LookUp::None. The ID list is queried with contains() for
    // frame identifiers and keeps the default look-up.
    prmsgsModel = new LineListModel(LineListModel::LookUp::None, this);
    gridModel = new GridModel(this);
    traceModel = new TraceModel(this);
    // Owned by the unique_ptr, not by Qt; the value monitor page and the pipeline borrow the raw
    // pointer. Members are destroyed before QWidget deletes its children, so those children must
    // not use the analysis in their destructors.
    m_analysis = std::make_unique<FrameAnalysis>();
    Serial = new SerialLink(this);
    m_sender = new Sender(*Serial, this);
    // Hands the sender a way to run its actions under the window's error guard; the result of
    // run() goes back to the sender.
    m_sender->setGuard([this](const std::function<void()>& action) { return m_guard.run(action); });

    annotations = new AnnotationStore(m_programFolder, this);
    annotations->setObjectName(QStringLiteral("annotations"));
    m_lists = new ListCommands(m_dialogs, m_guard, this);
    // Before the pages: the connection and run list pages drive the timers.
    buildTimers();
    // Needed by each place() call in the build steps, so it comes before the composer and the
    // bottom row.
    m_anchors = new Anchors(this, QSize(kDesignWidth, kDesignHeight));
    m_composer = new ComposerBar(
        {.window = this, .anchors = m_anchors, .sender = m_sender, .sneder = sneder, .guard = &m_guard});
    buildBottomRow();
    buildPages();
    buildGroups();
    buildPipeline();
    showNamesAsToolTips();

    wireEvents();
    wireTrace();
    // Comes after the last place() call, when the controls and their rectangles are known.
    m_anchors->apply();

    // Only these two run from the start; testconnection, Timer1 and sneder are left stopped here.
    // Both start after the wiring, so a tick finds the pages and indicators in place.
    Timer->start();
    Timer2->start();
    // Both loads share one guarded action: if the template fails with an exception, the port name
    // is not loaded either.
    m_guard.run([this] {
        valuesmonitortab->loadTemplate();
        connection->loadPortName();
    });
}

// Defined here and not in the header, because destroying the unique_ptr needs the full
// FrameAnalysis type, which the header only declares forward.
TForm1::~TForm1() = default;

void TForm1::setSuccessBoxShown(bool shown)
{
    connection->setSuccessBoxShown(shown);
}

void TForm1::setRecordAtConnect(const QString& path)
{
    connection->setRecordAtConnect(path);
}

void TForm1::openCaptureFile(const QString& path, int speedUp)
{
    // The arguments are captured by reference, so the action has to be finished when this call
    // returns; it must not be queued for later.
    m_guard.run([&] { connection->openCaptureFile(path, speedUp); });
}

void TForm1::buildBottomRow()
{
    auto& a = *m_anchors;
    QLabel* Image1 = makePicture(this, "Image1", pictures::logo());
    a.place(Image1, {8, 700, 38, 24}, Anchors::Left | Anchors::Bottom);

    // The UI refresh interval lives just below the bottom edge, out of view.
    auto* Label6 = make<QLabel>(this, "Label6", QStringLiteral("Interval:"));
    // Top 740 lies 10 pixels below the design height of 730, and the edit's 737 lies 7 below.
    // Anchored to the bottom, both keep that distance when the window grows.
    a.place(Label6, {820, 740, 50, 17}, Anchors::Right | Anchors::Bottom);
    intervaltext = make<QLineEdit>(this, "intervaltext", QStringLiteral("1000"));
    a.place(intervaltext, {872, 737, 60, 23}, Anchors::Right | Anchors::Bottom);
}

// Runs before buildGroups and buildPipeline, so GroupBox1, GroupBox2 and m_indicators are still
// null here. The lambdas below capture only the window and look these members up when called; a
// page must not call them from its constructor.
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
    // Reads the edit on each call, so the page sees what the user has typed since and not the text
    // of this moment.
    link.intervalText = [this] { return intervaltext->text(); };
    link.idListed = [this](int id) {
        // Identifiers are compared as text, so the format has to match the list's entries: 42
        // becomes "0x02A", with three digits at least and capital letters. The buffer takes "0x",
        // up to five digits and the closing null.
        char text[8];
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
    messages.selectedFilter = [this] { return GroupBox2->selectedText(); };
    messages.lists = m_lists;
    messages.guard = &m_guard;
    // The captions are asked for when needed, so texts that mention these controls follow the
    // wording on the controls themselves.
    messages.clearFiltersCaption = [this] { return GroupBox2->clearCaption(); };
    messages.filterIdsCaption = [this] { return GroupBox1->strongFilterBox()->text(); };
    messages.showIdsCaption = [this] { return GroupBox1->onlyStrongBox()->text(); };
    messagelisttab = new MessageListPage(messages, PageControl1);
    ValueMonitorParts monitor;
    monitor.grid = gridModel;
    monitor.analysis = m_analysis.get();
    monitor.annotations = annotations;
    monitor.composer = m_composer;
    monitor.commandText = [this] { return m_composer->commandText(); };
    monitor.dialogs = m_dialogs;
    monitor.guard = &m_guard;
    monitor.programFolder = m_programFolder;
    monitor.settings = m_settings;
    valuesmonitortab = new ValueMonitorPage(monitor, PageControl1);
    // The composer, sender and guard go in as references and must outlive the page. Timer1 is
    // copied as a pointer, which is why buildTimers has to run first.
    runlisttab = new RunListPage({.port = *m_composer,
                                  .sender = *m_sender,
                                  .guard = m_guard,
                                  .Timer1 = Timer1,
                                  .spinnerGlyph = [this] { return m_indicators->spinnerGlyph(); },
                                  .filtersSelectedText = [this] { return GroupBox2->selectedText(); },
                                  .bindListFiles =
                                      [this](QAction* load, QAction* save, const auto& lines, const auto& replace) {
                                          // Gives the run list's load and save actions the same
                                          // *.mml file filter that kMessageLists names for message
                                          // lists.
                                          m_lists->bindFiles(load, save, kMessageLists, lines, replace);
                                      }},
                                 PageControl1);
    TabSheet4 = new CodeGeneratorPage(*m_composer, m_guard, PageControl1);
    TabSheet5 = new LineToolsPage(*m_composer, *m_sender, m_guard, PageControl1);
    auto* TabSheet1 = new AboutPage(PageControl1);
    // Takes a copy of the connection page's idListed, so both pages judge by one rule whether an
    // identifier is in the ID list.
    tracetab = new TracePage({.trace = traceModel,
                              .idListed = link.idListed,
                              .dialogs = m_dialogs,
                              .guard = &m_guard},
                             PageControl1);
    PageControl1->addTab(connection, QStringLiteral("Connection"));
    PageControl1->addTab(messagelisttab, QStringLiteral("Message List ⚆"));
    PageControl1->addTab(valuesmonitortab, QStringLiteral("Value Monitor ⚆"));
    PageControl1->addTab(runlisttab, QStringLiteral("Run List"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Code Generator"));
    PageControl1->addTab(TabSheet5, QStringLiteral("CAN Line Tools"));
    // In a tab caption a single & marks a shortcut key; doubled, it shows as one &.
    PageControl1->addTab(TabSheet1, QStringLiteral("About && Help"));
    PageControl1->addTab(tracetab, QStringLiteral("Trace"));
    // Pages that paint their own background: a label or a list changing on
    // a page then repaints only itself, not the whole tab frame beneath it.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setAutoFillBackground(true);

    PageControl1->setCurrentIndex(0);
}

// The message list page and GroupBox2 each ask the other for its selected text. Neither can be
// built second for both, so both sides go through lambdas.
void TForm1::buildGroups()
{
    GroupBox1 = new IdGroup(idlistModel, idlistfilterModel, annotations, m_lists, m_guard, this);
    // The edges meet by numbers: the pages end at 8 + 572 = 580, where this group starts, and it
    // ends at 580 + 405 = 985, as the lower group does with 585 + 400. The lower group and the
    // pages both end at 690 (184 + 506 and 72 + 618).
    m_anchors->place(GroupBox1, {580, 8, 405, 169}, Anchors::TopRight);
    GroupBox2 = new FilterGroup(
        filtersModel, m_composer, ComposerBar::kCommandChars, [this] { return messagelisttab->selectedText(); },
        m_lists, m_guard, this);
    // Ends with the "IDs:" group, inside the window's right edge.
    m_anchors->place(GroupBox2, {585, 184, 400, 506}, Anchors::Top | Anchors::Right | Anchors::Bottom);
}

// Creates the timers without starting them. Other parts copy the pointers, so replacing a timer
// object later would leave them with the old one.
void TForm1::buildTimers()
{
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
    // In milliseconds. With a 5 % tolerance this could fire after 4750, before the promised time
    // is over.
    testconnection = timer("testconnection", 5000);
    Timer1 = timer("Timer1", 200);
    sneder = timer("sneder", 200);
    // Named as the others; nothing runs it.
    timer("sneder2", 200);
}

void TForm1::buildPipeline()
{
    PipelineModels models;
    models.idlist = idlistModel;
    models.idlistfilter = idlistfilterModel;
    models.filters = filtersModel;
    models.prmsgs = prmsgsModel;
    models.grid = gridModel;
    // The selection belongs to the value monitor page, so the pages have to be built before the
    // pipeline.
    models.gridSelection = valuesmonitortab->gridSelection();
    models.analysis = m_analysis.get();
    models.annotations = annotations;
    auto* pipeline = new ReceivePipeline(models, this);
    pipeline->setObjectName(QStringLiteral("pipeline"));
    // From here on the run list page's spinnerGlyph lambda has an object to ask.
    m_indicators = new Indicators({.window = this,
                                   .anchors = m_anchors,
                                   .pages = PageControl1,
                                   .connection = connection,
                                   .messageList = messagelisttab,
                                   .valueMonitor = valuesmonitortab,
                                   .runList = runlisttab,
                                   .serial = Serial,
                                   .pipeline = pipeline,
                                   .prmsgs = prmsgsModel,
                                   .ids = idlistModel,
                                   .filters = filtersModel});
    // A notice emitted before this connection reaches nobody, so the store should not be expected
    // to report from its constructor.
    QObject::connect(annotations, &AnnotationStore::notice, m_indicators, &Indicators::showNotice);
    // Comes last in this step because it copies pointers to the pages, both groups, the pipeline
    // and the indicators.
    new Reception({.window = this,
                   .serial = Serial,
                   .connection = connection->connection(),
                   .pipeline = pipeline,
                   .indicators = m_indicators,
                   .Timer = Timer,
                   .Timer2 = Timer2,
                   .pages = PageControl1,
                   .messageList = messagelisttab,
                   .valueMonitor = valuesmonitortab,
                   .ids = GroupBox1,
                   .filters = GroupBox2,
                   .guard = &m_guard});
}

void TForm1::wireEvents()
{
    QObject::connect(connection->connection(), &Connection::connected, this, [this](const linetime::Stamp& at) {
        // What a capture opened before connecting showed stays.
        if (!connection->takeListHoldsCapture())
            prmsgsModel->clear();
        // Set whether or not the list was cleared, so lines that stay and lines that come share
        // the new connection's origin.
        prmsgsModel->setTimeOrigin(at.steadyUs);
    });
    // The refresh interval can be edited only while disconnected.
    QObject::connect(connection, &ConnectionPage::connectedChanged, intervaltext,
                     [this](bool connected) { intervaltext->setEnabled(!connected); });

    QObject::connect(m_composer, &ComposerBar::codeParsed, TabSheet4, &CodeGeneratorPage::setCode);
    QObject::connect(m_composer, &ComposerBar::status, m_indicators, &Indicators::showStatus);
    QPushButton* op = m_composer->oppositeButton();
    // The button sits in the composer row but its work is done by the line tools page, which in
    // turn enables and disables it through the next connection.
    QObject::connect(op, &QPushButton::clicked, TabSheet5, m_guard.wrap([this] { TabSheet5->opClick(); }));
    QObject::connect(TabSheet5, &LineToolsPage::opEnabledChanged, op, &QPushButton::setEnabled);

    QObject::connect(valuesmonitortab, &ValueMonitorPage::status, m_indicators, &Indicators::showStatus);
    // A row picked on the value monitor picks its identifier in the ID list.
    QObject::connect(valuesmonitortab, &ValueMonitorPage::idPicked, GroupBox1,
                     [this](const QString& id) { GroupBox1->pickId(id, false); });
    // A line picked in the message list picks its identifier in the ID
    // list, or none; the list's own action runs only when its selection
    // really changes.
    QObject::connect(messagelisttab, &MessageListPage::idPicked, GroupBox1,
                     [this](const QString& id) { GroupBox1->pickId(id, true); });
}

void TForm1::wireTrace()
{
    // Every line read or written, in the order it came or went; what is
    // read shows with its batch, what is sent right after.
    QObject::connect(Serial, &SerialLink::lineReceived, traceModel, [this](const ReceivedLine& line) {
        traceModel->addReceived(line.text, {line.at.steadyUs, line.at.wallUs});
    });
    // Lines are added one by one above, and the page is told once per batch, so a burst of lines
    // does not cost a page update each.
    QObject::connect(Serial, &SerialLink::batchEnded, tracetab, &TracePage::batchEnded);
    QObject::connect(m_sender, &Sender::sent, tracetab, [this](const QByteArray& bytes, const linetime::Stamp& at) {
        traceModel->addSent(bytes, {at.steadyUs, at.wallUs});
        tracetab->publishSoon();
    });
    // A second receiver of the signal that wireEvents handles for the message list; both take the
    // same stamp, so the two views count from one moment.
    QObject::connect(connection->connection(), &Connection::connected, traceModel,
                     [this](const linetime::Stamp& at) { traceModel->setConnectTime(at.steadyUs); });
    // Names are stored by identifier text, so the number is formatted as in the ID list first:
    // 0x7F is looked up as "0x07F".
    traceModel->setNameSource([this](int id) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%03X", unsigned(id));
        return annotations->shownName(QLatin1StringView(text));
    });
    QObject::connect(annotations, &AnnotationStore::namesChanged, traceModel, &TraceModel::namesChanged);
    // The two signals have the same parameters, so one loop can hold both pointers. modelReset
    // takes none and needs its own connection; a reset does not emit the row signals.
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(idlistModel, changed, tracetab, &TracePage::idListChanged);
    QObject::connect(idlistModel, &QAbstractItemModel::modelReset, tracetab, &TracePage::idListChanged);
    QObject::connect(tracetab, &TracePage::status, m_indicators, &Indicators::showStatus);
}

void TForm1::showNamesAsToolTips()
{
    // Asked for only when the pointer rests on a row; the store keeps the
    // names it read.
    AnnotationStore* names = annotations;
    // An entry of the ID lists is an identifier as it stands.
    const auto idName = [names](const QString& id) {
        // An entry longer than the limit gets an empty tool tip without asking the store.
        return id.size() <= LineListModel::kToolTipChars ? names->shownName(id) : QString();
    };
    idlistModel->setToolTips(idName);
    idlistfilterModel->setToolTips(idName);
    // A message is named by its identifier when it is a frame line.
    prmsgsModel->setToolTips([names](const QString& line) {
        // Both values are only there because the parser wants somewhere to write. What counts is
        // whether the line parses; the name is then looked up by the line's first kIdChars
        // characters.
        int id = 0;
        QByteArray data;
        return parseFrameLine(line.toLatin1(), &id, &data) ? names->shownName(line.left(frameline::kIdChars))
                                                           : QString();
    });
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the width is corrected: 900 x 600 becomes 988 x 600. The inner resize brings another
    // event, which ends the chain because 988 is no longer below the limit.
    if (width() < kDesignWidth)
        resize(kDesignWidth, height());
}
