// The window as it starts: its controls, start-up steps and minimum width.
#include "controls.h"
#include "dialogs.h"
#include "dropdowncombobox.h"
#include "gridmodel.h"
#include "linelistmodel.h"
#include "portlist.h"
#include "programfolder.h"
#include "reception.h"
#include "scripteddialogs.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// Qt Test runs these private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name, which then runs once per row. Each test builds its own
// program folder and window, so no state passes from one test or row to the next.
class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void menus_data();
    void menus();
    void pagesInOrder();
    void timersAtStart();
    void formCreate_data();
    void formCreate();
    void minimumWidth();
    void controlsBeyondDesignComeIntoView();
    void everyControlInViewAndUncovered_data();
    void everyControlInViewAndUncovered();
    void everyTabReachable_data();
    void everyTabReachable();
    void nonModalBoxLeavesTheWindowUsable();
};

namespace {

// A main window together with the dialogs it reports to. The folder must outlive it, so the tests
// declare the folder first.
struct Window
{
    explicit Window(const TestProgramFolder& folder) : form(folder.path(), &dialogs) {}
    // Declared before form because the form's constructor receives its address. Members are built
    // in this order and destroyed in reverse, so the dialogs exist for the form's whole life.
    ScriptedDialogs dialogs;
    TForm1 form;
};

// Gives the text a user would read on a control, whichever property holds it. A type not tried
// here, such as a slider or a table view, yields an empty string, which is why their rows in
// controls_data() expect "".
QString captionOf(QObject* o)
{
    // Covers push buttons and check boxes alike, since both derive from QAbstractButton.
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(o))
        return e->text();
    if (auto* g = qobject_cast<QGroupBox*>(o))
        return g->title();
    if (auto* m = qobject_cast<QPlainTextEdit*>(o))
        return m->toPlainText();
    // For a combo box the caption is the chosen entry, not the list behind it.
    if (auto* c = qobject_cast<QComboBox*>(o))
        return c->currentText();
    return {};
}

} // namespace

// One row per control, with the state it must have straight after construction. "hidden" means
// hidden explicitly; a control on a page that is not in front still counts as not hidden.
void TestWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("checked");  // -1: not a check control

    // The defaults describe a plain control: not hidden, enabled and without a check state. So
    // row("op", "QPushButton", "Oposite", false, false) is a button that is not hidden but
    // disabled, and a final 0 or 1 asks for a checkable control that starts unchecked or checked.
    auto row = [](const char* name, const char* cls, const QString& caption, bool hidden = false,
                  bool enabled = true, int checked = -1) {
        // Names and classes are plain ASCII, but captions such as "○" are not. The caption
        // therefore arrives as a QString, converted from UTF-8, and must not go through
        // fromLatin1.
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << caption << hidden << enabled
                            << checked;
    };
    const QString zeroCommand = QStringLiteral("*0000000000000000000000000000");

    // The composer row and the window's own controls.
    row("idmsg", "QLineEdit", "0000");
    row("lenbytes", "QLineEdit", "0");
    // Gives the rows hexmsg1 to hexmsg8, which differ only in the number. newRow copies its tag,
    // so the temporary behind qPrintable need not outlive the statement.
    for (int k = 1; k <= 8; ++k)
        QTest::newRow(qPrintable(QStringLiteral("hexmsg%1").arg(k)))
            << QStringLiteral("hexmsg%1").arg(k) << "QLineEdit" << "000" << false << true << -1;
    row("newcommand", "QLineEdit", "");
    row("Button3", "QPushButton", "Send");
    row("op", "QPushButton", "Oposite", false, false);
    row("Button1", "QPushButton", ">");
    row("app4", "QCheckBox", "4App", false, true, 0);
    row("cell", "QLabel", "0");
    row("GroupBox1", "QGroupBox", "IDs:");
    row("GroupBox2", "QGroupBox", "Message filters:");
    row("Statusbar", "QLabel", "");
    row("intervaltext", "QLineEdit", "1000");
    row("Label6", "QLabel", "Interval:");
    // Connection page
    row("Label3", "QLabel", "COM Port:");
    row("COMPORTS", "QComboBox", "");
    row("Label4", "QLabel", "CAN Speed:");
    row("COMPORTS1", "QComboBox", "CAN_100KBPS");
    row("connect", "QPushButton", "Connect");
    // The counterpart of "connect" above: at start that button is offered and this one is hidden.
    row("dsc", "QPushButton", "Disconnect", true);
    row("Label5", "QLabel", "○");
    // Message list and value monitor pages
    row("listen", "QPushButton", "Listen", false, true, 0);
    row("prmsgs", "ListBox", "");
    row("valuemonitoron", "QPushButton", "Listen", false, true, 0);
    row("onlyexists", "QCheckBox", "Update if exists", false, true, 0);
    row("Button12", "QPushButton", "Sort by name");
    row("Button4", "QPushButton", "Sort by ID");
    row("sizeauto", "QPushButton", "Auto Size");
    row("Button6", "QPushButton", "Clear All");
    row("StringGrid1", "QTableView", "");
    row("Button5", "QPushButton", "Save ID Name", true);
    // Run list and code generator pages
    row("Button2", "QPushButton", QStringLiteral("\u25B6\uFE0F Send"));
    row("repeatcrun", "QCheckBox", "Repeat", false, true, 0);
    row("ProgressBar1", "QProgressBar", "");
    row("Button11", "QPushButton", "Get");
    row("Memo1", "QPlainTextEdit", "");
    row("TrackBar1", "QSlider", "", true);
    row("Label2", "QLabel", "200 ms", true);
    row("codegenerator", "QPlainTextEdit", "codegenerator");
    row("Button10", "QPushButton", "Get");
    // CAN line tools page
    row("Label13", "QLabel", "Oposite message");
    row("oposite", "QCheckBox", "Oposite Message Send", false, true, 0);
    row("Button7", "QPushButton", "Get");
    row("opositemessage", "QLineEdit", zeroCommand);
    row("Label12", "QLabel", "Repeatable Message");
    row("repeatmessage", "QCheckBox", "Repeated Message", false, true, 0);
    row("Button8", "QPushButton", "Get");
    row("opositemessage1", "QLineEdit", zeroCommand);
    row("Label11", "QLabel", "Login to car node");
    row("oposite1", "QCheckBox", "Login to Node", false, true, 0);
    row("hexlogin", "QLineEdit", "0x00");
    row("Button9", "QPushButton", "Gen Keep MSG");
    row("LoginToCpu", "QPushButton", "Login");
    row("Shape1", "QFrame", "", false, false);
    row("Shape2", "QFrame", "", false, false);
    row("Shape3", "QFrame", "", false, false);
    row("Edit2", "QLineEdit", "");
    row("Edit1", "QLineEdit", "000");
    row("Label10", "QLabel", "HEX TO DEC", false, false);
    // About page
    row("Label7", "QLabel", "ZELTOR Tool");
    row("Label8", "QLabel", "FOR DEVELOPERS");
    row("Label9", "QLabel", "Software version: 0.9");
    // The caption given here is not compared: controls() skips the text of Memo2 and checks only
    // its class and state.
    row("Memo2", "QPlainTextEdit", "");
    // "IDs:" group
    row("addids", "QCheckBox", "Add IDs", false, true, 1);
    row("idlist", "ListBox", "");
    row("ManID", "QLineEdit", "0x");
    row("adid", "QPushButton", "Add ID");
    row("addid", "QPushButton", ">");
    row("removeid", "QPushButton", "<");
    row("addall", "QPushButton", "+");
    row("removeall", "QPushButton", "-");
    row("onlystrong", "QCheckBox", "Show these IDs:", false, true, 0);
    row("strongfilter", "QCheckBox", "Filters these IDs:", false, true, 0);
    row("idlistfilter", "ListBox", "");
    // "Message filters:" group
    row("checkaddtofilter", "QCheckBox", "Add all new", false, true, 1);
    row("filterit", "QCheckBox", "Filter!", false, true, 1);
    row("clrfilterlist", "QLabel", "Clear all filters");
    row("filters", "ListBox", "");
    row("removefiltermsg", "QPushButton", "-");
    row("addfiltermsg", "QPushButton", "+");
}

void TestWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(bool, hidden);
    QFETCH(bool, enabled);
    QFETCH(int, checked);

    TestProgramFolder folder;
    Window w(folder);
    // The search goes through all levels of children, so it finds controls on any page or in any
    // group box. A missing name gives null, which the next line must catch before the pointer is
    // used.
    auto* widget = w.form.findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    // inherits() also accepts subclasses: COMPORTS is listed as a QComboBox although formCreate()
    // fetches it as a DropDownComboBox. On failure the message shows the real class.
    QVERIFY2(widget->inherits(className.toLatin1()), widget->metaObject()->className());
    if (name != QLatin1String("Memo2"))
        QCOMPARE(captionOf(widget), caption);
    // The form is never shown in this test, so isVisible() would be false for each control.
    // isHidden() still tells the explicitly hidden ones apart.
    QCOMPARE(widget->isHidden(), hidden);
    // isEnabled() also takes the parents into account, so a disabled group box or page would make
    // the controls inside it fail here.
    QCOMPARE(widget->isEnabled(), enabled);
    // A row with -1 ends here. With 0 or 1 the control must be a checkable button, and the cast is
    // tested first because a null pointer may not be asked for its state.
    if (checked >= 0) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        QVERIFY(button && button->isCheckable());
        QCOMPARE(button->isChecked(), checked == 1);
    }
}

// One row per context menu, its entries listed from top to bottom.
void TestWindow::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");  // "name|caption|shortcut|checkable|checked|enabled", "-" a separator

    // Example of an entry: "autoaddids|Automaticly add all new IDS||1|1|1" has no shortcut, is
    // checkable, starts checked and is enabled. "delid|Delete selected ID||0|0|0" is a plain
    // command that starts disabled.
    QTest::newRow("idsmenu") << "idsmenu"
                             << QStringList{"autoaddids|Automaticly add all new IDS||1|1|1", "-",
                                            "loadids|Load file with IDs||0|0|1", "saveids|Save file with IDs||0|0|1",
                                            "-", "delid|Delete selected ID||0|0|0", "clearid|Clear all IDs||0|0|1",
                                            "-", "sortids|Sort||1|0|1"};
    QTest::newRow("filtersmenu") << "filtersmenu"
                                 << QStringList{"addallnewtofilter|Add all new messages||1|1|1",
                                                "filteradded|Filter added messages||1|1|1",
                                                "-",
                                                "loadfilters|Load filters from file||0|0|1",
                                                "savefilters|Save filters to file||0|0|1",
                                                "-",
                                                "delselmsg|Delete selected message||0|0|0",
                                                "clearallfilters|Clear all messages||0|0|1",
                                                "-",
                                                "sortfilters|Sort||1|0|1"};
    QTest::newRow("prtmenu") << "prtmenu"
                             << QStringList{"dontrepeat|Do not repeat messages||1|0|1",
                                            "scrollcheck|Scroll to newest||1|0|1",
                                            "-",
                                            "loadfromfile|Load messages from file..||0|0|1",
                                            "savelist|Save messages to file...||0|0|1",
                                            "-",
                                            "MenuItem6|Add message from the form|Ctrl+A|0|0|1",
                                            "MenuItem5|Add message from filter|Ctrl+F|0|0|1",
                                            "delprtmsg|Delete selected message||0|0|0",
                                            "clearallprt|Clear all messages||0|0|1"};
    QTest::newRow("prtmenu1") << "prtmenu1"
                              << QStringList{"loadfromfile1|Load messages from file..||0|0|1",
                                             "savelist1|Save messages to file...||0|0|1", "-",
                                             "MenuItem30|Add message from the form|Ctrl+A|0|0|1",
                                             "MenuItem31|Add message from filter|Ctrl+F|0|0|1",
                                             "delprtmsg1|Delete all||0|0|1"};
}

void TestWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);

    TestProgramFolder folder;
    Window w(folder);
    auto* m = w.form.findChild<QMenu*>(menu);
    QVERIFY(m);
    const QList<QAction*> actions = m->actions();
    // Separators count as actions too. The sizes must agree before the loop, since it uses the
    // same index for both lists; QCOMPARE leaves the function when they differ.
    QCOMPARE(actions.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = actions.at(i);
        if (items.at(i) == QLatin1String("-")) {
            QVERIFY2(a->isSeparator(), qPrintable(QString::number(i)));
            // A separator has no fields to split, so the checks below must not run for it.
            continue;
        }
        // split() keeps empty parts, so a missing shortcut still takes up position 2 and the three
        // flags stay at 3, 4 and 5.
        const QStringList f = items.at(i).split(QLatin1Char('|'));
        QCOMPARE(a->objectName(), f.at(0));
        QCOMPARE(a->text(), f.at(1));
        // toString() uses the portable form by default, so "Ctrl+A" compares equal whatever the
        // platform's own notation is.
        QCOMPARE(a->shortcut().toString(), f.at(2));
        QCOMPARE(a->isCheckable(), f.at(3) == QLatin1String("1"));
        QCOMPARE(a->isChecked(), f.at(4) == QLatin1String("1"));
        QCOMPARE(a->isEnabled(), f.at(5) == QLatin1String("1"));
        // Looking the name up from the form must lead to this very action. A second action with
        // the same name, found earlier, would fail here; the two message list menus therefore use
        // different names, such as savelist and savelist1.
        QCOMPARE(w.form.findChild<QAction*>(f.at(0)), a);
    }
}

void TestWindow::pagesInOrder()
{
    TestProgramFolder folder;
    Window w(folder);
    auto* tabs = w.form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(tabs);
    const QStringList names{"connection", "messagelisttab", "valuesmonitortab", "runlisttab",
                            "TabSheet4",  "TabSheet5",      "TabSheet1",        "tracetab"};
    // The doubled ampersand is how a tab caption writes a literal "&". tabText() returns the
    // caption as it was set, so both characters are expected.
    const QStringList captions{"Connection",     "Message List ⚆", "Value Monitor ⚆", "Run List",
                               "Code Generator", "CAN Line Tools", "About && Help",   "Trace"};
    QCOMPARE(tabs->count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), names.at(i));
        QCOMPARE(tabs->tabText(i), captions.at(i));
    }
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(w.form.windowTitle(), QStringLiteral("ZELTOR Tool - For Developers"));
    QCOMPARE(w.form.objectName(), QStringLiteral("Form1"));
}

// Checks which timers run once the window is built, and that the idle ones already carry their
// interval.
void TestWindow::timersAtStart()
{
    TestProgramFolder folder;
    Window w(folder);
    // Name, interval in milliseconds, and whether it runs at start. Only Timer and Timer2 do.
    const QList<std::tuple<QString, int, bool>> timers{{"Timer", 20, true},         {"Timer2", 200, true},
                                                       {"testconnection", 5000, false}, {"Timer1", 200, false},
                                                       {"sneder", 200, false},      {"sneder2", 200, false}};
    for (const auto& [name, interval, running] : timers) {
        auto* t = w.form.findChild<QTimer*>(name);
        QVERIFY2(t, qPrintable(name));
        QCOMPARE(t->interval(), interval);
        QCOMPARE(t->isActive(), running);
    }
}

// Each row sets up the program folder (which parts exist, what the settings and the template hold)
// and states what start-up must make of it: the number of error boxes, the port shown, whether the
// port list was filled, and the number of grid columns.
void TestWindow::formCreate_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("templateText");  // empty: the shipped template
    QTest::addColumn<int>("errors");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("portListFilled");
    QTest::addColumn<int>("columns");

    // The parts are bit flags, so all & ~TestProgramFolder::Settings means everything except the
    // settings file.
    const int all = TestProgramFolder::Everything;
    QTest::newRow("everything there") << all << QByteArray("/dev/ttyUSB7\r\n") << QByteArray() << 0
                                      << "/dev/ttyUSB7" << true << 14;
    QTest::newRow("a port that does not exist is shown all the same")
        << all << QByteArray("COM7\r\n") << QByteArray() << 0 << "COM7" << true << 14;
    // The port ends at the first line break, whether that is CR LF as here or a bare LF as in the
    // next row. The break itself must not end up in the field.
    QTest::newRow("two lines: only the first counts")
        << all << QByteArray("/dev/rfcomm0\r\n/dev/ttyS3\r\n") << QByteArray() << 0 << "/dev/rfcomm0" << true
        << 14;
    QTest::newRow("LF only") << all << QByteArray("/dev/pts/3\nrest") << QByteArray() << 0 << "/dev/pts/3" << true
                             << 14;
    // An empty settings file is no error: the port stays empty but the list is still filled. The
    // next row shows the difference when the file is missing.
    QTest::newRow("empty settings file") << all << QByteArray() << QByteArray() << 0 << "" << true << 14;
    QTest::newRow("settings file missing: one error, no port list")
        << (all & ~TestProgramFolder::Settings) << QByteArray() << QByteArray() << 1 << "" << false << 14;
    // The settings do name COM5 here, yet the port stays empty and the list unfilled, because the
    // failed template step keeps the later ones from running. The grid has its fourteen columns
    // even so.
    QTest::newRow("template missing: one error, later steps skipped")
        << (all & ~TestProgramFolder::Template) << QByteArray("COM5\r\n") << QByteArray() << 1 << "" << false
        << 14;
    // Fourteen is a lower limit, not a fixed width: three template columns are brought up to 14,
    // while the 16 of the next row stay 16.
    QTest::newRow("template with three columns still gives fourteen")
        << all << QByteArray("COM5\r\n") << QByteArray("A\tB\tC\r\n") << 0 << "COM5" << true << 14;
    QTest::newRow("template with more columns keeps them")
        << all << QByteArray() << QByteArray("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\r\n") << 0
        << "" << true << 16;
}

void TestWindow::formCreate()
{
    QFETCH(int, parts);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, templateText);
    QFETCH(int, errors);
    QFETCH(QString, port);
    QFETCH(bool, portListFilled);
    QFETCH(int, columns);

    // The folder must be complete before the window is built, because the start-up steps run in
    // the form's constructor.
    TestProgramFolder folder(parts, settings);
    // Empty means "leave the template alone". This matters for the row without a template, where
    // writing one would create the very file that has to be missing.
    if (!templateText.isEmpty())
        folder.write(QStringLiteral("templates/empty.vmf"), templateText);
    Window w(folder);

    // Compared inside QVERIFY2 rather than with QCOMPARE so that a failure prints the error texts
    // and not just two numbers.
    QVERIFY2(w.dialogs.errors().size() == errors, qPrintable(w.dialogs.errors().join(u'\n')));
    // The message must say where the program looked. constFirst() needs a list that is not empty,
    // which the check above ensures when errors is not 0.
    if (errors)
        QVERIFY2(w.dialogs.errors().constFirst().contains(folder.path()), qPrintable(w.dialogs.errors().constFirst()));
    QCOMPARE(control<DropDownComboBox>(w.form, "COMPORTS")->currentText(), port);
    QStringList items;
    for (int i = 0; i < control<DropDownComboBox>(w.form, "COMPORTS")->count(); ++i)
        items << control<DropDownComboBox>(w.form, "COMPORTS")->itemText(i);
    // The expected list is read from the machine running the test, so no port names are fixed
    // here. When an earlier step failed, the list must be empty.
    QCOMPARE(items, portListFilled ? availableSerialPorts() : QStringList());
    QCOMPARE(gridModel(w.form)->columnCount(), columns);
    // The template supplies columns only; the grid starts without rows.
    QCOMPARE(gridModel(w.form)->rowCount(), 0);
    // Start-up filling the port field is no change of the port.
    QVERIFY(w.dialogs.messages().isEmpty());
}

void TestWindow::minimumWidth()
{
    TestProgramFolder folder;
    Window w(folder);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // Start well above the minimum, so that the next resize really has to shrink the window in
    // both directions.
    w.form.resize(1300, 900);
    QTRY_COMPARE(w.form.width(), 1300);
    // Asks for less than the minimum width. The height may go down to 300, so its arrival shows
    // that the resize has taken effect; the width can then be compared at once and must have
    // stopped at 988.
    w.form.resize(700, 300);
    QTRY_COMPARE(w.form.height(), 300);
    QCOMPARE(w.form.width(), 988);
}

void TestWindow::controlsBeyondDesignComeIntoView()
{
    // The controls the design leaves outside the window (the sweep's button
    // and field, the copy into the code generator) are in view at the
    // narrowest window and stay in view, clear of the designed controls, as
    // it widens.
    TestProgramFolder folder;
    Window w(folder);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // Maps the control into the form's coordinates, since its own geometry counts from its parent.
    // The whole rectangle must lie inside, not just a corner.
    auto inView = [&](QWidget* c) {
        const QRect r(c->mapTo(&w.form, QPoint(0, 0)), c->size());
        return w.form.rect().contains(r);
    };
    // The order matters: the loop leaves the window 1400 wide, and the comparisons after it are
    // worked out for that width.
    for (int width : {988, 1400}) {
        w.form.resize(width, 730);
        QTRY_COMPARE(w.form.width(), width);
        for (QWidget* c : {static_cast<QWidget*>(control<QPushButton>(w.form, "Button1")), static_cast<QWidget*>(control<QCheckBox>(w.form, "app4")),
                           static_cast<QWidget*>(control<QLabel>(w.form, "cell"))}) {
            QVERIFY2(inView(c), qPrintable(c->objectName()));
            // Nothing of the designed window covers them.
            for (QWidget* other :
                 {static_cast<QWidget*>(control<QLineEdit>(w.form, "idmsg")), static_cast<QWidget*>(control<QLineEdit>(w.form, "newcommand")),
                  static_cast<QWidget*>(control<QTabWidget>(w.form, "PageControl1")), static_cast<QWidget*>(control<QGroupBox>(w.form, "GroupBox1")),
                  static_cast<QWidget*>(control<QGroupBox>(w.form, "GroupBox2")), static_cast<QWidget*>(control<QLabel>(w.form, "Image1")),
                  static_cast<QWidget*>(control<QLabel>(w.form, "Statusbar"))})
                QVERIFY2(!c->geometry().intersects(other->geometry()),
                         qPrintable(c->objectName() + other->objectName()));
        }
    }
    // The composer keeps its distance to the right edge; the command line and
    // the pages stretch.
    QCOMPARE(w.form.width() - control<QLineEdit>(w.form, "idmsg")->geometry().left(), 988 - 8);
    // The 412 pixels gained (1400 - 988) go to the width in full: 417 becomes 829 here, and 572
    // becomes 984 for the pages.
    QCOMPARE(control<QLineEdit>(w.form, "newcommand")->width(), 417 + 1400 - 988);
    QCOMPARE(control<QTabWidget>(w.form, "PageControl1")->width(), 572 + 1400 - 988);
}

namespace {

// Client sizes the window gets: at its minimum width, maximised on a
// 1024 x 768 screen under a title bar (and under a panel as well), and on
// two common larger screens.
void windowSizes()
{
    // Adds both the column and its rows, so it may only be called from a _data slot. The two tests
    // that check the layout at several sizes share it.
    QTest::addColumn<QSize>("size");
    QTest::newRow("minimum width") << QSize(988, 730);
    QTest::newRow("1024x768 maximised") << QSize(1024, 740);
    QTest::newRow("1024x768 under a panel") << QSize(1024, 700);
    QTest::newRow("1366x768 maximised") << QSize(1366, 740);
    QTest::newRow("1920x1080 maximised") << QSize(1920, 1050);
}

// Shows the form and waits until it really has the given size. It returns a bool for the caller to
// verify, because QVERIFY contains a plain return and cannot be used in a function with a result.
bool shownAt(TForm1& form, QSize size)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    form.resize(size);
    // The resize may take effect only after events are handled, hence the wait. A size the window
    // refuses, such as one below its minimum, ends in false once the wait times out.
    return QTest::qWaitFor([&] { return form.size() == size; });
}

// The control's rectangle in the coordinates of its top-level window, so that controls at
// different depths can be held against the form's rect().
QRect inWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// True for a label that shows an image. The overlap check leaves these out.
bool isPicture(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && !label->pixmap().isNull();
}

// The width a control needs to show its caption whole; 0 without one.
int captionWidth(const QWidget* w)
{
    const auto* button = qobject_cast<const QPushButton*>(w);
    // TextShowMnemonic keeps the "&" of a shortcut out of the measured width. The 6 pixels are
    // added as a margin around the text.
    if (button && !button->text().isEmpty())  // its size hint asks for more than the text
        return w->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + 6;
    const auto* check = qobject_cast<const QCheckBox*>(w);
    const auto* label = qobject_cast<const QLabel*>(w);
    // Here the size hint fits, as it also counts the box beside a check box's text. A control
    // without a caption falls through to 0, which any width satisfies.
    if ((check && !check->text().isEmpty()) || (label && !label->text().isEmpty()))
        return w->sizeHint().width();
    return 0;
}

// The named controls the user can see now: the window's own and those of
// the page shown.
QList<QWidget*> shownControls(const TForm1& form)
{
    QList<QWidget*> shown;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Working storage kept below the window's bottom edge on purpose.
        if (name == QLatin1String("Label6") || name == QLatin1String("intervaltext"))
            continue;
        // isVisible() is true only if the parents are visible too, which drops the controls of the
        // pages not in front. Unnamed widgets and those whose names start with "qt_", the prefix
        // Qt gives its internal ones, are left out.
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && w->isVisible())
            shown << w;
    }
    return shown;
}

} // namespace

void TestWindow::everyControlInViewAndUncovered_data()
{
    windowSizes();
}

void TestWindow::everyControlInViewAndUncovered()
{
    // Every control of every page lies inside the window and its container,
    // wide enough for its caption, and no other control lies on it (a
    // caption written over a picture is the design).
    QFETCH(QSize, size);
    TestProgramFolder folder;
    Window w(folder);
    // Shown by hand before the form, so that its place is checked along with the other controls.
    control<QWidget>(w.form, "readingstatus")->show();
    QVERIFY(shownAt(w.form, size));
    for (int page = 0; page < control<QTabWidget>(w.form, "PageControl1")->count(); ++page) {
        control<QTabWidget>(w.form, "PageControl1")->setCurrentIndex(page);
        // Lets the new page be shown and laid out before its controls are measured.
        QCoreApplication::processEvents();
        const QList<QWidget*> shown = shownControls(w.form);
        // Guards against passing for lack of anything to check, should the search or the page
        // switch stop working.
        QVERIFY(shown.size() > 20);
        for (QWidget* c : shown) {
            const QString what = control<QTabWidget>(w.form, "PageControl1")->currentWidget()->objectName() + ": " + c->objectName();
            QVERIFY2(w.form.rect().contains(inWindow(c)), qPrintable(what + " lies past the window's edge"));
            // Being inside the window is not enough: a control past the edge of its own group box
            // or page would be cut off there.
            QVERIFY2(c->parentWidget()->rect().contains(c->geometry()),
                     qPrintable(what + " lies past the edge of " + c->parentWidget()->objectName()));
            QVERIFY2(c->width() >= captionWidth(c),
                     qPrintable(what + QStringLiteral(" cuts its caption: %1 wide, needs %2").arg(c->width()).arg(captionWidth(c))));
            for (QWidget* other : shown) {
                // Only controls with the same parent are compared. A group box and the controls in
                // it overlap by nature, and their geometries count from different corners.
                if (other == c || other->parentWidget() != c->parentWidget() || isPicture(c) || isPicture(other))
                    continue;
                QVERIFY2(!c->geometry().intersects(other->geometry()),
                         qPrintable(what + " overlaps " + other->objectName()));
            }
        }
    }
}

void TestWindow::everyTabReachable_data()
{
    windowSizes();
}

void TestWindow::everyTabReachable()
{
    // Every tab can be brought into view whole and clicked. When the tabs do
    // not fit, the bar's arrows scroll them, and a new caption (the indicator
    // tick) leaves them where the user scrolled them.
    QFETCH(QSize, size);
    TestProgramFolder folder;
    Window w(folder);
    // With the timer stopped, the captions change only when newCaption() asks for it, so a tick
    // cannot move the tabs between two measurements.
    control<QTimer>(w.form, "Timer2")->stop();
    QVERIFY(shownAt(w.form, size));
    QTabWidget* tabs = control<QTabWidget>(w.form, "PageControl1");
    QTabBar* bar = tabs->tabBar();
    auto* back = tabs->findChild<QToolButton*>(QStringLiteral("tabScrollLeft"));
    auto* forward = tabs->findChild<QToolButton*>(QStringLiteral("tabScrollRight"));
    // Lists the tabs that can be seen whole, by index. The area starts as the part of the tab
    // widget inside the window and is then cut back by any visible arrow. The arrows may be null
    // here, as the test insists on them only when the tabs do not fit.
    auto shownTabs = [&] {
        QRect area = tabs->rect().intersected(QRect(tabs->mapFrom(&w.form, QPoint(0, 0)), w.form.size()));
        for (QToolButton* arrow : {back, forward})
            if (arrow && arrow->isVisible())
                area.setRight(std::min(area.right(), arrow->geometry().left() - 1));
        QList<int> shown;
        for (int i = 0; i < bar->count(); ++i)
            if (area.contains(QRect(bar->mapTo(tabs, bar->tabRect(i).topLeft()), bar->tabRect(i).size())))
                shown << i;
        return shown;
    };
    // Changes the listening state and then calls the handler of the stopped timer directly, so the
    // caption is updated now and not at some later tick.
    auto newCaption = [&] {
        control<QPushButton>(w.form, "listen")->click();
        control<Reception>(w.form, "reception")->Timer2Timer();
        QCoreApplication::processEvents();
    };

    QList<int> shown = shownTabs();
    QSet<int> seen(shown.begin(), shown.end());
    // If all tabs fit, there is nothing to scroll and the arrows are not needed, so the whole walk
    // is skipped.
    if (seen.size() < bar->count()) {
        QVERIFY2(back && forward, "the tabs do not fit and the bar has no arrows");
        QVERIFY(back->isVisible() && forward->isVisible());
        // The bar starts at its left end, where going back must not be possible.
        QVERIFY(!back->isEnabled());
        // Clicks until the arrow is disabled at the right end. Each click must change the tabs
        // shown, and the limit of one click per tab turns an arrow that never disables into a
        // failure instead of an endless loop.
        for (int click = 0; forward->isEnabled(); ++click) {
            QVERIFY(click < bar->count());
            QTest::mouseClick(forward, Qt::LeftButton);
            QVERIFY(shownTabs() != shown);
            shown = shownTabs();
            newCaption();
            // The new caption must not have scrolled the bar: the same tabs are in view as just
            // after the click.
            QCOMPARE(shownTabs(), shown);
            // Collects the tabs over all scroll positions, since no single position shows them
            // all.
            seen.unite(QSet<int>(shown.begin(), shown.end()));
        }
        QVERIFY(back->isEnabled());
        // The same walk to the left, with the same limit. It must end with the first tab in view
        // again.
        for (int click = 0; back->isEnabled(); ++click) {
            QVERIFY(click < bar->count());
            QTest::mouseClick(back, Qt::LeftButton);
            QVERIFY(shownTabs() != shown);
            shown = shownTabs();
            newCaption();
            QCOMPARE(shownTabs(), shown);
        }
        QVERIFY(shown.contains(0));
    }
    // Each tab was seen whole at one position at least, with or without scrolling.
    QCOMPARE(seen.size(), bar->count());

    // Each tab, once scrolled into view, is chosen by a click on it, and the
    // chosen tab is shown whole.
    for (int i = bar->count() - 1; i >= 0; --i) {
        // The direction follows from the last tab in view: with tabs 2 to 5 shown, tab 6 needs the
        // forward arrow and tab 1 the back arrow. When the tabs fit, the loop body does not run
        // and the arrows, which may be null, are not touched.
        for (int click = 0; !shownTabs().contains(i) && click < bar->count(); ++click)
            QTest::mouseClick(i > shownTabs().constLast() ? forward : back, Qt::LeftButton);
        QVERIFY2(shownTabs().contains(i), qPrintable(bar->tabText(i)));
        // tabRect() is in the bar's own coordinates and follows the scrolling, so it is asked for
        // only after the tab has come into view.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QCOMPARE(tabs->currentIndex(), i);
        // Choosing a tab can itself make the bar scroll, so it is checked again that the tab is
        // whole.
        QVERIFY(shownTabs().contains(i));
    }
}

void TestWindow::nonModalBoxLeavesTheWindowUsable()
{
    // The program's box that must not lock the window: it is shown without
    // blocking the window; its OK closes it and says so.
    struct : ScriptedDialogs
    {
        // Only this one message goes to the real Qt box; the start-up messages still go to the
        // scripted dialogs. The QtDialogs object lasts just for the call, while the box lives on
        // as a child of parent.
        void messageNonModal(QWidget* parent, const QString& text, std::function<void()> closed) override
        {
            QtDialogs().messageNonModal(parent, text, std::move(closed));
        }
    } dialogs;
    TestProgramFolder folder;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A start-up error would mean the window was not built in its normal state, so that is ruled
    // out first.
    QCOMPARE(dialogs.errors(), QStringList());
    int closed = 0;
    // The callback counts through a reference, so closed must still exist when the box is
    // dismissed.
    dialogs.messageNonModal(&form, QStringLiteral("Error on CAN Line of ZELTOR Tool"), [&] { ++closed; });
    const QList<QMessageBox*> boxes = form.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QMessageBox* box = boxes.constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->text(), QStringLiteral("Error on CAN Line of ZELTOR Tool"));

    // Shown and returned: nothing waits for it, and nothing blocks the
    // window's input.
    QCOMPARE(box->windowModality(), Qt::NonModal);
    // Asks the application as a whole, so a modal window other than the box would be noticed too.
    QCOMPARE(QGuiApplication::modalWindow(), nullptr);
    QCOMPARE(closed, 0);

    // The callback has run by the time the click returns, so the count is compared without
    // waiting. The box itself may go a little later, hence the QTRY_VERIFY below.
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QCOMPARE(closed, 1);
    QTRY_VERIFY(form.findChildren<QMessageBox*>().isEmpty());
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
