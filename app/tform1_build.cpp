// Creation and placement of every control of the window.
#include "aboutpage.h"
#include "anchors.h"
#include "codegeneratorpage.h"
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
#include "statusdot.h"
#include "tform1.h"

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


void TForm1::buildComposer()
{
    m_anchors = new Anchors(this, QSize(kDesignWidth, kDesignHeight));
    auto& a = *m_anchors;

    idmsg = make<QLineEdit>(this, "idmsg", QStringLiteral("0000"));
    a.place(idmsg, {8, 8, 46, 26}, Anchors::TopRight);
    lenbytes = make<QLineEdit>(this, "lenbytes", QStringLiteral("0"));
    lenbytes->setAlignment(Qt::AlignCenter);
    a.place(lenbytes, {70, 8, 26, 26}, Anchors::TopRight);
    for (int k = 0; k < 8; ++k) {
        const QByteArray name = "hexmsg" + QByteArray::number(k + 1);
        hexmsg[k] = make<QLineEdit>(this, name.constData(), QStringLiteral("000"));
        hexmsg[k]->setAlignment(Qt::AlignCenter);
        a.place(hexmsg[k], {110 + 40 * k, 8, 38, 26}, Anchors::TopRight);
    }
    newcommand = make<QLineEdit>(this, "newcommand");
    newcommand->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An edit lays out its whole text on every change and paint; a longer
    // received line is cut here. The fields come from its first 47
    // characters, so they are the same as for the whole line.
    newcommand->setMaxLength(kCommandChars);
    a.place(newcommand, {10, 39, 417, 26}, Anchors::Left | Anchors::Top | Anchors::Right);
    for (QLineEdit* e : {idmsg, lenbytes, newcommand})
        makeNavy(e);
    for (QLineEdit* e : hexmsg)
        makeNavy(e);

    Button3 = makeButton(this, "Button3", QStringLiteral("Send"));
    a.place(Button3, {436, 8, 66, 57}, Anchors::TopRight);
    op = makeButton(this, "op", QStringLiteral("Oposite"));
    op->setEnabled(false);
    op->setToolTip(QStringLiteral("Sending oposite message, you can activate it from CAN Line Tools Tab"));
    a.place(op, {507, 8, 67, 57}, Anchors::TopRight);

    // The sweep's button and field number and the copy into the code
    // generator lie outside the designed window; they sit in the free strip
    // beside the logo, in view at every width the window takes.
    app4 = make<QCheckBox>(this, "app4", QStringLiteral("4App"));
    a.place(app4, {54, 703, 60, 19}, Anchors::Left | Anchors::Bottom);
    Button1 = makeButton(this, "Button1", QStringLiteral(">"));
    Button1->setStyleSheet(QStringLiteral("QPushButton { background-color: #0066CC; color: white; }"));
    a.place(Button1, {118, 705, 18, 14}, Anchors::Left | Anchors::Bottom);
    cell = make<QLabel>(this, "cell", QStringLiteral("0"));
    cell->setToolTip(QStringLiteral("Field stepped by >"));
    a.place(cell, {140, 705, 16, 14}, Anchors::Left | Anchors::Bottom);

    Statusbar = make<QLabel>(this, "Statusbar");
    Statusbar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Shows counts and messages that may quote a file or a port: never markup
    // (and no look for markup in every count it is given).
    Statusbar->setTextFormat(Qt::PlainText);
    a.place(Statusbar, {330, 713, 500, 17}, Anchors::Right | Anchors::Bottom);
    // Rewritten for nearly every received line: a label of fixed size does
    // not ask its parent for a new layout with each new text.
    Statusbar->setFixedSize(Statusbar->size());
    readingstatus = new StatusDot(QColor(0, 255, 0), this);
    readingstatus->setObjectName(QStringLiteral("readingstatus"));
    readingstatus->hide();
    a.place(readingstatus, {980, 702, 6, 6}, Anchors::Right | Anchors::Bottom);
    Image1 = makePicture(this, "Image1", pictures::logo());
    a.place(Image1, {8, 700, 38, 24}, Anchors::Left | Anchors::Bottom);

    // The UI refresh interval lives just below the bottom edge, out of view.
    Label6 = make<QLabel>(this, "Label6", QStringLiteral("Interval:"));
    a.place(Label6, {820, 740, 50, 17}, Anchors::Right | Anchors::Bottom);
    intervaltext = make<QLineEdit>(this, "intervaltext", QStringLiteral("1000"));
    a.place(intervaltext, {872, 737, 60, 23}, Anchors::Right | Anchors::Bottom);
}

void TForm1::buildPages()
{
    auto* pages = make<MarkTabWidget>(this, "PageControl1");
    PageControl1 = pages;
    m_tabBar = pages->markTabBar();
    PageControl1->tabBar()->setFont(uiFont(12, true));
    // Ends where the "IDs:" group begins, so the group lies on none of it.
    m_anchors->place(PageControl1, {8, 72, 572, 618}, Anchors::All);

    connection = make<QWidget>(PageControl1, "connection");
    messagelisttab = make<QWidget>(PageControl1, "messagelisttab");
    valuesmonitortab = make<QWidget>(PageControl1, "valuesmonitortab");
    runlisttab = new RunListPage({.port = *this,
                                  .sender = *m_sender,
                                  .guard = m_guard,
                                  .Timer1 = Timer1,
                                  .spinnerGlyph = [this] { return spinnerGlyph(); },
                                  .filtersSelectedText = [this] { return filtersSelectedText(); },
                                  .bindListFiles =
                                      [this](QAction* load, QAction* save, const auto& lines, const auto& replace) {
                                          bindListFiles(load, save, kMessageLists, lines, replace);
                                      }},
                                 PageControl1);
    TabSheet4 = new CodeGeneratorPage(*this, m_guard, PageControl1);
    TabSheet5 = new LineToolsPage(*this, *m_sender, m_guard, PageControl1);
    TabSheet1 = new AboutPage(PageControl1);
    PageControl1->addTab(connection, QStringLiteral("Connection"));
    PageControl1->addTab(messagelisttab, QStringLiteral("Message List ⚆"));
    PageControl1->addTab(valuesmonitortab, QStringLiteral("Value Monitor ⚆"));
    PageControl1->addTab(runlisttab, QStringLiteral("Run List"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Code Generator"));
    PageControl1->addTab(TabSheet5, QStringLiteral("CAN Line Tools"));
    PageControl1->addTab(TabSheet1, QStringLiteral("About && Help"));
    for (int i = 0; i < PageControl1->count(); ++i) {
        m_tabPages.at(i) = PageControl1->widget(i);
        m_tabCaptions[i] = PageControl1->tabText(i);
    }
    // Pages that paint their own background: a label or a list changing on
    // a page then repaints only itself, not the whole tab frame beneath it.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setAutoFillBackground(true);
    // The pages whose captions carry the connection mark or the spinner.
    for (QWidget* page : std::initializer_list<QWidget*>{connection, messagelisttab, valuesmonitortab, runlisttab})
        m_tabBar->setMarked(PageControl1->indexOf(page));

    buildConnectionPage(connection);
    buildMessageListPage(messagelisttab);
    buildValueMonitorPage(valuesmonitortab);
    PageControl1->setCurrentIndex(0);
}

void TForm1::buildConnectionPage(QWidget* page)
{
    auto* a = new Anchors(page, kPageDesign);
    Image2 = makePicture(page, "Image2", pictures::banner());
    a->place(Image2, {8, 8, 553, 130}, Anchors::Left | Anchors::Top | Anchors::Right);
    Label3 = make<QLabel>(page, "Label3", QStringLiteral("COM Port:"));
    a->place(Label3, {8, 155, 78, 17});
    COMPORTS = make<DropDownComboBox>(page, "COMPORTS");
    COMPORTS->setEditable(true);
    COMPORTS->setInsertPolicy(QComboBox::NoInsert);
    a->place(COMPORTS, {88, 152, 144, 23});
    Label4 = make<QLabel>(page, "Label4", QStringLiteral("CAN Speed:"));
    a->place(Label4, {8, 183, 78, 17});
    COMPORTS1 = make<DropDownComboBox>(page, "COMPORTS1");
    COMPORTS1->addItems(protocol::speedTokens());
    COMPORTS1->setCurrentIndex(protocol::kDefaultSpeedIndex);
    a->place(COMPORTS1, {88, 180, 144, 23});
    connect = makeButton(page, "connect", QStringLiteral("Connect"));
    QFont bold = connect->font();
    bold.setBold(true);
    connect->setFont(bold);
    a->place(connect, {8, 208, 224, 26});
    dsc = makeButton(page, "dsc", QStringLiteral("Disconnect"));
    dsc->hide();
    a->place(dsc, {8, 208, 224, 26});
    Label5 = make<QLabel>(page, "Label5", QStringLiteral("○"));
    Label5->setFont(uiFont(96));
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A glyph of a 96-pixel font may need up to 96 pixels; the right edge is the design's.
    a->place(Label5, {460, 8, 96, 128}, Anchors::TopRight);
    Label5->setFixedSize(Label5->size());  // as Statusbar: a new glyph with every line

    // Captures, in the free space below Connect.
    recordCapture = makeButton(page, "recordCapture", QStringLiteral("Record…"));
    recordCapture->setCheckable(true);
    recordCapture->setToolTip(QStringLiteral("Record the frames received and sent into a candump log"));
    a->place(recordCapture, {8, 250, 360, 26});
    openCapture = makeButton(page, "openCapture", QStringLiteral("Open capture…"));
    openCapture->setToolTip(QStringLiteral("Show a candump log or a frame list as if the adapter sent it"));
    a->place(openCapture, {8, 284, 120, 26});
    captureRate = make<QComboBox>(page, "captureRate");
    captureRate->addItems({QStringLiteral("At once"), QStringLiteral("Timed ×1"), QStringLiteral("Timed ×10"),
                           QStringLiteral("Timed ×100")});
    a->place(captureRate, {132, 285, 100, 23});
    captureProgress = make<QProgressBar>(page, "captureProgress");
    captureProgress->setRange(0, 1000);
    captureProgress->setValue(0);
    captureProgress->setTextVisible(false);
    a->place(captureProgress, {240, 285, 240, 23});
    stopCapture = makeButton(page, "stopCapture", QStringLiteral("Stop"));
    stopCapture->setEnabled(false);
    a->place(stopCapture, {488, 284, 70, 26});
    playCapture = makeButton(page, "playCapture", QStringLiteral("Play capture…"));
    playCapture->setCheckable(true);
    playCapture->setToolTip(QStringLiteral("Send a candump log's frames to the bus with its timing"));
    a->place(playCapture, {8, 318, 120, 26});
    playOnlyIds = makeCheck(page, "playOnlyIds", QStringLiteral("Only the IDs in the ID list"), false);
    a->place(playOnlyIds, {132, 321, 220, 19});
}

void TForm1::buildMessageListPage(QWidget* page)
{
    auto* a = new Anchors(page, kPageDesign);
    listen = makeButton(page, "listen", QStringLiteral("Listen"));
    listen->setCheckable(true);
    a->place(listen, {8, 6, 127, 25});
    prmsgs = makeList(page, "prmsgs", prmsgsModel, QAbstractItemView::ExtendedSelection);
    a->place(prmsgs, {8, 38, 552, 544}, Anchors::All);
    msgsearch = make<QLineEdit>(page, "msgsearch");
    msgsearch->setPlaceholderText(QStringLiteral("Search"));
    msgsearch->setClearButtonEnabled(true);
    a->place(msgsearch, {143, 6, 337, 25}, Anchors::TopLeft | Anchors::Right);
    showtime = makeCheck(page, "showtime", QStringLiteral("Time"), false);
    a->place(showtime, {488, 6, 72, 25}, Anchors::TopRight);
    prmsgsfound = makeList(page, "prmsgsfound", nullptr, QAbstractItemView::SingleSelection);
    a->place(prmsgsfound, {8, 38, 552, 544}, Anchors::All);
    prmsgsfound->hide();
    for (ListBox* list : {prmsgs, prmsgsfound})
        list->setItemDelegate(new TimeColumn(list));
}

void TForm1::buildValueMonitorPage(QWidget* page)
{
    auto* a = new Anchors(page, kPageDesign);
    valuemonitoron = makeButton(page, "valuemonitoron", QStringLiteral("Listen"));
    valuemonitoron->setCheckable(true);
    valuemonitoron->setToolTip(
        QStringLiteral("You can use this toggle for Pause or permanenty start/stop listening"));
    // The fallback fonts need more room for the check box's caption than
    // the design gives it: at the narrowest window the row fits only with a
    // narrower Listen and "Sort by name" buttons.
    a->place(valuemonitoron, {8, 6, 80, 25});
    onlyexists = makeCheck(page, "onlyexists", QStringLiteral("Update if exists"), false);
    a->place(onlyexists, {95, 9, 120, 19});
    Button12 = makeButton(page, "Button12", QStringLiteral("Sort by name"));
    a->place(Button12, {220, 6, 96, 25}, Anchors::TopRight);
    Button4 = makeButton(page, "Button4", QStringLiteral("Sort by ID"));
    a->place(Button4, {321, 6, 75, 25}, Anchors::TopRight);
    sizeauto = makeButton(page, "sizeauto", QStringLiteral("Auto Size"));
    a->place(sizeauto, {401, 6, 75, 25}, Anchors::TopRight);
    Button6 = makeButton(page, "Button6", QStringLiteral("Clear All"));
    a->place(Button6, {481, 6, 75, 25}, Anchors::TopRight);

    // The grid fills the page as designed; what lies beside it in the
    // splitters shows only when the user turns it on.
    monitorSplitter = make<QSplitter>(page, "monitorSplitter", Qt::Vertical);
    monitorSplitter->setChildrenCollapsible(false);
    figuresSplitter = make<QSplitter>(monitorSplitter, "figuresSplitter", Qt::Horizontal);
    figuresSplitter->setChildrenCollapsible(false);
    StringGrid1 = make<QTableView>(figuresSplitter, "StringGrid1");
    StringGrid1->setModel(gridModel);
    StringGrid1->setFont(
        fontOf({QStringLiteral("Fixedsys"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")}, 19));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    StringGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: #FFBF00; color: black; "
                       "border: 1px solid #a07800; padding: 2px; }"));
    StringGrid1->horizontalHeader()->setSectionsClickable(false);
    a->place(monitorSplitter, {8, 40, 550, 500}, Anchors::All);

    Button5 = makeButton(page, "Button5", QStringLiteral("Save ID Name"));
    Button5->hide();
    a->place(Button5, {393, 96, 101, 25});
}

void TForm1::buildIdsGroup()
{
    GroupBox1 = make<QGroupBox>(this, "GroupBox1", QStringLiteral("IDs:"));
    m_anchors->place(GroupBox1, {580, 8, 405, 169}, Anchors::TopRight);
    QWidget* g = GroupBox1;
    auto place = [](QWidget* w, QRect r) { w->setGeometry(r); };

    addids = makeCheck(g, "addids", QStringLiteral("Add IDs"), true);
    place(addids, {8, 18, 130, 19});
    idlist = makeList(g, "idlist", idlistModel, QAbstractItemView::SingleSelection);
    place(idlist, {8, 38, 130, 124});
    ManID = make<QLineEdit>(g, "ManID", QStringLiteral("0x"));
    place(ManID, {146, 38, 100, 25});
    adid = makeButton(g, "adid", QStringLiteral("Add ID"));
    place(adid, {146, 66, 100, 25});
    addid = makeButton(g, "addid", QStringLiteral(">"));
    place(addid, {146, 96, 48, 25});
    removeid = makeButton(g, "removeid", QStringLiteral("<"));
    place(removeid, {198, 96, 48, 25});
    addall = makeButton(g, "addall", QStringLiteral("+"));
    place(addall, {146, 126, 48, 25});
    removeall = makeButton(g, "removeall", QStringLiteral("-"));
    place(removeall, {198, 126, 48, 25});
    onlystrong = makeCheck(g, "onlystrong", QStringLiteral("Show these IDs:"), false);
    place(onlystrong, {254, 18, 145, 19});
    strongfilter = makeCheck(g, "strongfilter", QStringLiteral("Filters these IDs:"), false);
    place(strongfilter, {254, 38, 145, 19});
    idlistfilter = makeList(g, "idlistfilter", idlistfilterModel, QAbstractItemView::SingleSelection);
    idlistfilter->setContextMenuPolicy(Qt::NoContextMenu);
    place(idlistfilter, {254, 60, 143, 102});
}

void TForm1::buildFiltersGroup()
{
    GroupBox2 = make<QGroupBox>(this, "GroupBox2", QStringLiteral("Message filters:"));
    // Ends with the "IDs:" group, inside the window's right edge.
    m_anchors->place(GroupBox2, {585, 184, 400, 506}, Anchors::Top | Anchors::Right | Anchors::Bottom);
    QWidget* g = GroupBox2;
    auto* a = new Anchors(g, QSize(400, 506));

    checkaddtofilter = makeCheck(g, "checkaddtofilter", QStringLiteral("Add all new"), true);
    a->place(checkaddtofilter, {8, 18, 150, 19});
    filterit = makeCheck(g, "filterit", QStringLiteral("Filter!"), true);
    a->place(filterit, {8, 38, 150, 19});
    clrfilterlist = make<QLabel>(g, "clrfilterlist", QStringLiteral("Clear all filters"));
    clrfilterlist->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clrfilterlist->setCursor(Qt::PointingHandCursor);
    QPalette link = clrfilterlist->palette();
    link.setColor(QPalette::WindowText, QColor(0, 102, 204));
    clrfilterlist->setPalette(link);
    QFont underlined = clrfilterlist->font();
    underlined.setUnderline(true);
    clrfilterlist->setFont(underlined);
    a->place(clrfilterlist, {250, 18, 147, 19});
    filters = makeList(g, "filters", filtersModel, QAbstractItemView::SingleSelection);
    a->place(filters, {8, 60, 389, 408}, Anchors::Left | Anchors::Top | Anchors::Bottom);
    removefiltermsg = makeButton(g, "removefiltermsg", QStringLiteral("-"));
    a->place(removefiltermsg, {8, 474, 30, 24}, Anchors::Left | Anchors::Bottom);
    addfiltermsg = makeButton(g, "addfiltermsg", QStringLiteral("+"));
    a->place(addfiltermsg, {42, 474, 30, 24}, Anchors::Left | Anchors::Bottom);
}

void TForm1::buildMenus()
{
    idsmenu = new QMenu(this);
    idsmenu->setObjectName(QStringLiteral("idsmenu"));
    autoaddids = makeItem(idsmenu, "autoaddids", QStringLiteral("Automaticly add all new IDS"), true, true);
    idsmenu->addSeparator();
    loadids = makeItem(idsmenu, "loadids", QStringLiteral("Load file with IDs"));
    saveids = makeItem(idsmenu, "saveids", QStringLiteral("Save file with IDs"));
    idsmenu->addSeparator();
    delid = makeItem(idsmenu, "delid", QStringLiteral("Delete selected ID"));
    delid->setEnabled(false);
    clearid = makeItem(idsmenu, "clearid", QStringLiteral("Clear all IDs"));
    idsmenu->addSeparator();
    sortids = makeItem(idsmenu, "sortids", QStringLiteral("Sort"), true, false);

    filtersmenu = new QMenu(this);
    filtersmenu->setObjectName(QStringLiteral("filtersmenu"));
    addallnewtofilter = makeItem(filtersmenu, "addallnewtofilter", QStringLiteral("Add all new messages"), true, true);
    filteradded = makeItem(filtersmenu, "filteradded", QStringLiteral("Filter added messages"), true, true);
    filtersmenu->addSeparator();
    loadfilters = makeItem(filtersmenu, "loadfilters", QStringLiteral("Load filters from file"));
    savefilters = makeItem(filtersmenu, "savefilters", QStringLiteral("Save filters to file"));
    filtersmenu->addSeparator();
    delselmsg = makeItem(filtersmenu, "delselmsg", QStringLiteral("Delete selected message"));
    delselmsg->setEnabled(false);
    clearallfilters = makeItem(filtersmenu, "clearallfilters", QStringLiteral("Clear all messages"));
    filtersmenu->addSeparator();
    sortfilters = makeItem(filtersmenu, "sortfilters", QStringLiteral("Sort"), true, false);

    prtmenu = new QMenu(this);
    prtmenu->setObjectName(QStringLiteral("prtmenu"));
    dontrepeat = makeItem(prtmenu, "dontrepeat", QStringLiteral("Do not repeat messages"), true, false);
    scrollcheck = makeItem(prtmenu, "scrollcheck", QStringLiteral("Scroll to newest"), true, false);
    prtmenu->addSeparator();
    loadfromfile = makeItem(prtmenu, "loadfromfile", QStringLiteral("Load messages from file.."));
    savelist = makeItem(prtmenu, "savelist", QStringLiteral("Save messages to file..."));
    prtmenu->addSeparator();
    MenuItem6 = makeItem(prtmenu, "MenuItem6", QStringLiteral("Add message from the form"));
    MenuItem6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    MenuItem5 = makeItem(prtmenu, "MenuItem5", QStringLiteral("Add message from filter"));
    MenuItem5->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    delprtmsg = makeItem(prtmenu, "delprtmsg", QStringLiteral("Delete selected message"));
    delprtmsg->setEnabled(false);
    clearallprt = makeItem(prtmenu, "clearallprt", QStringLiteral("Clear all messages"));

    // The shortcut pair acts through the message list when it has the focus.
    for (QAction* item : {MenuItem6, MenuItem5})
        item->setShortcutContext(Qt::WidgetShortcut);
    prmsgs->addActions({MenuItem6, MenuItem5});

    popupOn(idlist, idsmenu);
    popupOn(filters, filtersmenu);
    popupOn(prmsgs, prtmenu);
}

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
    testconnection = timer("testconnection", 5000);
    Timer1 = timer("Timer1", 200);
    sneder = timer("sneder", 200);
    sneder2 = timer("sneder2", 200);
}
