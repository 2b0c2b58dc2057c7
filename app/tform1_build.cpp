// Creation and placement of every control of the window.
#include "anchors.h"
#include "makecontrol.h"
#include "marktabs.h"
#include "dropdowncombobox.h"
#include "gridmodel.h"
#include "linelistmodel.h"
#include "listbox.h"
#include "timecolumn.h"
#include "pictures.h"
#include "protocol.h"
#include "statusdot.h"
#include "tform1.h"
#include "filtergroup.h"
#include "idgroup.h"
#include "messagelistpage.h"
#include "connectionpage.h"
#include "valuemonitorpage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <cstdio>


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

    ConnectionPageParts link;
    link.serial = Serial;
    link.sender = m_sender;
    link.composer = this;
    link.testconnection = testconnection;
    link.Timer = Timer;
    link.intervalText = [this] { return intervaltext->text(); };
    link.idListed = [this](int id) {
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
    messages.composer = this;
    messages.commandChars = kCommandChars;
    messages.selectedFilter = [this] { return filtersSelectedText(); };
    messages.lists = m_lists;
    messages.guard = &m_guard;
    messagelisttab = new MessageListPage(messages, PageControl1);
    ValueMonitorParts monitor;
    monitor.grid = gridModel;
    monitor.analysis = m_analysis.get();
    monitor.annotations = annotations;
    monitor.composer = this;
    monitor.commandText = [this] { return newcommand->text(); };
    monitor.dialogs = m_dialogs;
    monitor.guard = &m_guard;
    monitor.programFolder = m_programFolder;
    monitor.settings = m_settings;
    valuesmonitortab = new ValueMonitorPage(monitor, PageControl1);
    runlisttab = make<QWidget>(PageControl1, "runlisttab");
    TabSheet4 = make<QWidget>(PageControl1, "TabSheet4");
    TabSheet5 = make<QWidget>(PageControl1, "TabSheet5");
    TabSheet1 = make<QWidget>(PageControl1, "TabSheet1");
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

    buildRunListPage(runlisttab);
    buildCodeGeneratorPage(TabSheet4);
    buildLineToolsPage(TabSheet5);
    buildAboutPage(TabSheet1);
    PageControl1->setCurrentIndex(0);
}

void TForm1::buildRunListPage(QWidget* page)
{
    auto* a = new Anchors(page, kPageDesign);
    Button2 = makeButton(page, "Button2", QStringLiteral("\u25B6\uFE0F Send"));
    a->place(Button2, {8, 6, 90, 25});
    repeatcrun = makeCheck(page, "repeatcrun", QStringLiteral("Repeat"), false);
    a->place(repeatcrun, {104, 9, 70, 19});
    ProgressBar1 = make<QProgressBar>(page, "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    a->place(ProgressBar1, {180, 10, 294, 18}, Anchors::Left | Anchors::Top | Anchors::Right);
    Button11 = makeButton(page, "Button11", QStringLiteral("Get"));
    a->place(Button11, {481, 6, 75, 25}, Anchors::TopRight);
    Memo1 = make<QPlainTextEdit>(page, "Memo1");
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    makeNavy(Memo1);
    a->place(Memo1, {8, 38, 552, 544}, Anchors::All);
    TrackBar1 = make<QSlider>(page, "TrackBar1", Qt::Horizontal);
    TrackBar1->setRange(10, 2000);
    TrackBar1->setTickInterval(10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setValue(200);
    TrackBar1->setToolTip(QStringLiteral("200 ms"));
    TrackBar1->hide();
    a->place(TrackBar1, {180, 4, 120, 30});
    Label2 = make<QLabel>(page, "Label2", QStringLiteral("200 ms"));
    Label2->hide();
    a->place(Label2, {304, 10, 60, 17});
}

void TForm1::buildCodeGeneratorPage(QWidget* page)
{
    auto* a = new Anchors(page, kPageDesign);
    Button10 = makeButton(page, "Button10", QStringLiteral("Get"));
    a->place(Button10, {481, 6, 75, 25}, Anchors::TopRight);
    codegenerator = make<QPlainTextEdit>(page, "codegenerator");
    codegenerator->setPlainText(QStringLiteral("codegenerator"));
    codegenerator->setLineWrapMode(QPlainTextEdit::NoWrap);
    makeNavy(codegenerator);
    a->place(codegenerator, {8, 38, 552, 544}, Anchors::All);
}

void TForm1::buildLineToolsPage(QWidget* page)
{
    auto* a = new Anchors(page, kPageDesign);
    const int fullWidth = Anchors::Left | Anchors::Top | Anchors::Right;
    auto title = [&](const char* name, const QString& text, int y) {
        auto* l = make<QLabel>(page, name, text);
        l->setFont(uiFont(19));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        a->place(l, {240, y, 318, 28}, Anchors::TopRight);
        return l;
    };
    auto line = [&](const char* name, int y) {
        auto* f = make<QFrame>(page, name);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Plain);
        f->setEnabled(false);
        a->place(f, {8, y, 552, 1}, fullWidth);
        return f;
    };

    Label13 = title("Label13", QStringLiteral("Oposite message"), 2);
    oposite = makeCheck(page, "oposite", QStringLiteral("Oposite Message Send"), false);
    a->place(oposite, {8, 8, 200, 19});
    opositemessage = make<QLineEdit>(page, "opositemessage", QStringLiteral("*0000000000000000000000000000"));
    a->place(opositemessage, {8, 34, 490, 23}, fullWidth);
    Button7 = makeButton(page, "Button7", QStringLiteral("Get"));
    a->place(Button7, {504, 33, 54, 25}, Anchors::TopRight);
    Shape1 = line("Shape1", 64);

    Label12 = title("Label12", QStringLiteral("Repeatable Message"), 68);
    repeatmessage = makeCheck(page, "repeatmessage", QStringLiteral("Repeated Message"), false);
    a->place(repeatmessage, {8, 74, 200, 19});
    opositemessage1 = make<QLineEdit>(page, "opositemessage1", QStringLiteral("*0000000000000000000000000000"));
    a->place(opositemessage1, {8, 100, 490, 23}, fullWidth);
    Button8 = makeButton(page, "Button8", QStringLiteral("Get"));
    a->place(Button8, {504, 99, 54, 25}, Anchors::TopRight);
    Shape2 = line("Shape2", 130);

    Label11 = title("Label11", QStringLiteral("Login to car node"), 134);
    oposite1 = makeCheck(page, "oposite1", QStringLiteral("Login to Node"), false);
    a->place(oposite1, {8, 140, 200, 19});
    hexlogin = make<QLineEdit>(page, "hexlogin", QStringLiteral("0x00"));
    a->place(hexlogin, {8, 166, 60, 23});
    Button9 = makeButton(page, "Button9", QStringLiteral("Gen Keep MSG"));
    a->place(Button9, {380, 165, 100, 25}, Anchors::TopRight);
    LoginToCpu = makeButton(page, "LoginToCpu", QStringLiteral("Login"));
    a->place(LoginToCpu, {486, 165, 72, 25}, Anchors::TopRight);
    Shape3 = line("Shape3", 222);

    Edit2 = make<QLineEdit>(page, "Edit2");
    a->place(Edit2, {10, 232, 44, 23});
    Edit1 = make<QLineEdit>(page, "Edit1", QStringLiteral("000"));
    Edit1->setReadOnly(true);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), Edit1));
    a->place(Edit1, {72, 232, 44, 23});
    Label10 = make<QLabel>(page, "Label10", QStringLiteral("HEX TO DEC"));
    Label10->setFont(uiFont(19));
    Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label10->setEnabled(false);
    a->place(Label10, {340, 229, 218, 28}, Anchors::TopRight);
}

void TForm1::buildAboutPage(QWidget* page)
{
    auto* a = new Anchors(page, kPageDesign);
    Image3 = makePicture(page, "Image3", pictures::banner());
    a->place(Image3, {8, 8, 553, 130}, Anchors::Left | Anchors::Top | Anchors::Right);
    auto bannerText = [&](const char* name, const QString& text, int pixelSize, int y, int h) {
        auto* l = make<QLabel>(page, name, text);
        l->setFont(uiFont(pixelSize, true));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        a->place(l, {260, y, 290, h}, Anchors::TopRight);
        return l;
    };
    Label7 = bannerText("Label7", QStringLiteral("ZELTOR Tool"), 24, 24, 32);
    Label8 = bannerText("Label8", QStringLiteral("FOR DEVELOPERS"), 19, 58, 26);
    Label9 = bannerText("Label9", QStringLiteral("Software version: 0.9"), 13, 86, 20);

    Memo2 = make<QPlainTextEdit>(page, "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setFrameShape(QFrame::NoFrame);
    Memo2->setPlainText(QStringLiteral(
        "What is ZELTOR Tool?\n"
        "A small device for adding extras to your car. It plugs into the OBD2 socket, so installing it "
        "takes a moment and needs no wiring.\n\n"
        "Who builds it?\n"
        "ZELTOR builds and programs every unit by hand, for developers who work on a car's CAN bus.\n\n"
        "What does it look like?\n"
        "A black plastic box with a 16-pin female OBD2 jack on one end and a heat-resistant sticker "
        "on top.\n\n"
        "What is inside?\n"
        "Four small boards: the main controller, a reprogrammable ATmega328P; the CAN bus module, an "
        "MCP2515; a Bluetooth 2.0 controller; and the assembly board that joins them."));
    a->place(Memo2, {8, 146, 335, 434}, Anchors::All);
    Image4 = makePicture(page, "Image4", pictures::device());
    a->place(Image4, {351, 146, 210, 166}, Anchors::TopRight);
}

void TForm1::buildGroups()
{
    GroupBox1 = new IdGroup(idlistModel, idlistfilterModel, annotations, m_lists, m_guard, this);
    m_anchors->place(GroupBox1, {580, 8, 405, 169}, Anchors::TopRight);
    GroupBox2 = new FilterGroup(
        filtersModel, this, kCommandChars, [this] { return messagelisttab->selectedText(); }, m_lists, m_guard, this);
    // Ends with the "IDs:" group, inside the window's right edge.
    m_anchors->place(GroupBox2, {585, 184, 400, 506}, Anchors::Top | Anchors::Right | Anchors::Bottom);
}

void TForm1::buildMenus()
{


    prtmenu1 = new QMenu(this);
    prtmenu1->setObjectName(QStringLiteral("prtmenu1"));
    loadfromfile1 = makeItem(prtmenu1, "loadfromfile1", QStringLiteral("Load messages from file.."));
    savelist1 = makeItem(prtmenu1, "savelist1", QStringLiteral("Save messages to file..."));
    MenuItem29 = prtmenu1->addSeparator();
    MenuItem29->setObjectName(QStringLiteral("MenuItem29"));
    MenuItem30 = makeItem(prtmenu1, "MenuItem30", QStringLiteral("Add message from the form"));
    MenuItem30->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    MenuItem31 = makeItem(prtmenu1, "MenuItem31", QStringLiteral("Add message from filter"));
    MenuItem31->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    delprtmsg1 = makeItem(prtmenu1, "delprtmsg1", QStringLiteral("Delete all"));

    // The shortcuts act through the list that has the focus.
    for (QAction* item : {MenuItem30, MenuItem31})
        item->setShortcutContext(Qt::WidgetShortcut);
    Memo1->addActions({MenuItem30, MenuItem31});

    auto popupOn = [this](QWidget* w, QMenu* menu) {
        QObject::connect(w, &QWidget::customContextMenuRequested, menu, [w, menu](const QPoint& pos) {
            menu->popup(w->mapToGlobal(pos));
        });
    };
    popupOn(Memo1, prtmenu1);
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
