// The message list's own operations and the run list's twins of them:
// adding from the composer and from the filter list (menu and Ctrl+A /
// Ctrl+F through the list that has the focus), deleting and clearing; the
// names of identifiers as tooltips, the search field's Escape, and what an
// empty list says about the lines it hides.
#include "composerbar.h"
#include "linelistmodel.h"
#include "listbox.h"
#include "listclicks.h"
#include "programfolder.h"
#include "scripteddialogs.h"
#include "tform1.h"
#include "windowrig.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// Drives a TForm1 through its own controls and compares the message list, run list, ID list,
// filter list and status bar with exact expected contents. Qt Test calls each slot whose name ends
// in _data first and runs the slot of the same name once for every row it adds. Most rows are
// scripts: lists of short step strings that a loop turns into clicks, menu triggers, received
// lines or model changes before the final state is compared. Each run builds a new folder, dialog
// recorder and form, so no list content or remembered line passes from one test to the next. Only
// the reconnect test goes through WindowRig, because it needs a connection it can close and
// reopen.
class TestMessageList : public QObject
{
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
    void shortcutsFollowTheFocus_data();
    void shortcutsFollowTheFocus();
    void clearingKeepsTheRepeatComparison();
    void namesShowAsToolTips();
    void escapeClearsTheSearch();
    void emptyListSaysWhy_data();
    void emptyListSaysWhy();
    void emptyListAfterReconnect();
};

namespace {

// A, B and C have different identifiers and data, so filtering or searching for one never matches
// another. In the decimal forms expected further down, 0x281 becomes 0641 (2*256 + 8*16 + 1).
const QString A = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
const QString B = QStringLiteral("0x3A0 2 0x10 0x20");
const QString C = QStringLiteral("0x100 1 0x01");
// The run list's form of an all-zero frame: a star, four digits of identifier, then eight bytes of
// three digits each, 28 digits in all. It has no spaces and no length.
const QString kStartCommand = QStringLiteral("*0000000000000000000000000000");

// Steps: those of applyListStep; "compose:TEXT" writes the command line;
// "hex1:TEXT" sets the first byte field; "memo:TEXT" sets the run list's
// text; "get" clicks the run list's Get.
void apply(TForm1& form, const QString& step)
{
    // Shared steps are tried first, so the prefixes below are reached only by steps applyListStep
    // does not take. The QFAIL at the end marks the test as failed but returns only from this
    // function, so the caller's loop goes on with the next step.
    if (applyListStep(form, step))
        return;
    // Everything after the first colon, so an argument may itself contain colons. A step without a
    // colon gives an empty string, and "hex1:" uses that on purpose to blank the field.
    const QString arg = step.section(QLatin1Char(':'), 1);
    if (step.startsWith(QLatin1String("compose:")))
        control<ComposerBar>(form, "composerbar")->writeNewcommand(arg);
    else if (step.startsWith(QLatin1String("hex1:")))
        control<QLineEdit>(form, "hexmsg1")->setText(arg);
    else if (step.startsWith(QLatin1String("memo:")))
        control<QPlainTextEdit>(form, "Memo1")->setPlainText(arg);
    else if (step == QLatin1String("get"))
        QTest::mouseClick(control<QPushButton>(form, "Button11"), Qt::LeftButton);
    else
        QFAIL(qPrintable(step));
}

} // namespace

void TestMessageList::operations_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("runList");
    // Whether the delete item is enabled after the last step; most rows never give the list a
    // current entry, so they expect false.
    QTest::addColumn<bool>("deleteEnabled");

    // The message list takes the composer's frame in decimal: 0x281 as 0641, then the length, then
    // bytes of three digits. Adding the same frame twice gives two entries, since nothing is
    // dropped as a duplicate here.
    QTest::newRow("the composer line, every time")
        << QStringList{"compose:" + A, "menu:MenuItem6", "menu:MenuItem6"}
        << QStringList{"0641 8 001 002 003 004 005 006 007 008", "0641 8 001 002 003 004 005 006 007 008"} << ""
        << false;
    // The blank first byte still keeps its separators, hence the two spaces after the length 0;
    // the seven bytes that follow do not move up.
    QTest::newRow("the composer line with an empty field keeps its place")
        << QStringList{"hex1:", "menu:MenuItem6"} << QStringList{"0000 0  000 000 000 000 000 000 000"} << ""
        << false;
    // The expected list holds one empty string, which is not the same as an empty list: the item
    // adds an entry even when it has no text to add.
    QTest::newRow("from the filter list with nothing selected: an empty entry")
        << QStringList{"filter:" + B, "menu:MenuItem5"} << QStringList{""} << "" << false;
    // Rows count from 0, so fsel:1 picks B, the second filter. It arrives as written, without the
    // conversion to decimal that the composer's line gets.
    QTest::newRow("from the filter list, the selected entry")
        << QStringList{"filter:" + A, "filter:" + B, "fsel:1", "menu:MenuItem5"} << QStringList{B} << "" << false;
    // The selection is stretched from row 2 to row 0, yet only row 0, the current one, goes: A is
    // removed while B and C stay. The "wait" lets the refresh enable the item before it is
    // triggered.
    QTest::newRow("delete removes the current entry only")
        << QStringList{"msg:" + A, "msg:" + B, "msg:" + C, "psel:2", "pshift:0", "wait", "menu:delprtmsg"}
        << QStringList{B, C} << "" << true;
    // The same idea without the "wait": the item is still disabled when triggered, so A stays.
    QTest::newRow("delete is disabled until the refresh has seen a current entry")
        << QStringList{"msg:" + A, "psel:0", "menu:delprtmsg"} << QStringList{A} << "" << false;
    // The second "wait" matters as much as the first, because the item's state follows the list
    // only at the next refresh.
    QTest::newRow("and disabled again once the list is empty")
        << QStringList{"msg:" + A, "psel:0", "wait", "menu:clearallprt", "wait"} << QStringList() << "" << false;
    QTest::newRow("the two check items leave the list alone")
        << QStringList{"msg:" + A, "msg:" + A, "menu:dontrepeat", "menu:scrollcheck"} << QStringList{A, A} << ""
        << false;
    QTest::newRow("Get at the start values") << QStringList{"get"} << QStringList() << kStartCommand + "\n" << false;
    // The run list's line is made of the fields as typed, without padding: "5" takes one digit
    // instead of three, so 26 digits follow the star instead of 28.
    QTest::newRow("Get with a short field, unchanged")
        << QStringList{"hex1:5", "get"} << QStringList() << "*00005000000000000000000000\n" << false;
    // The missing line break is added before the new line; without it the command would be joined
    // to the end of B.
    QTest::newRow("Get after a last line without a line break")
        << QStringList{"memo:" + B, "get"} << QStringList() << B + "\n" + kStartCommand + "\n" << false;
    // The same frame as in the first row, but in the run list's form: the digits run together and
    // the length 8 is left out.
    QTest::newRow("the run list's twin of the form item")
        << QStringList{"compose:" + A, "menu:MenuItem30"} << QStringList()
        << "*0641001002003004005006007008\n" << false;
    // Each trigger adds an empty line, so two of them leave two line breaks.
    QTest::newRow("the run list's twin of the filter item, nothing selected")
        << QStringList{"menu:MenuItem31", "menu:MenuItem31"} << QStringList() << "\n\n" << false;
    // The filter's text is copied as it is, hex and spaces included, not rewritten into the star
    // form.
    QTest::newRow("the run list's twin of the filter item")
        << QStringList{"filter:" + A, "fsel:0", "menu:MenuItem31"} << QStringList() << A + "\n" << false;
    QTest::newRow("Delete all") << QStringList{"get", "get", "menu:delprtmsg1"} << QStringList() << "" << false;
}

void TestMessageList::operations()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    QFETCH(QString, runList);
    QFETCH(bool, deleteEnabled);

    // The folder and the dialogs are declared before the form, so they are destroyed after it. The
    // form is given a pointer to the dialogs, so keep this order.
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "messagelisttab"));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const QString& step : steps)
        apply(form, step);

    // Compares the whole list, so a missing, extra or reordered entry fails as well as a wrong
    // text.
    QCOMPARE(listModel(form, "prmsgs")->lines(), messages);
    QCOMPARE(control<QPlainTextEdit>(form, "Memo1")->toPlainText(), runList);
    QCOMPARE(control<QAction>(form, "delprtmsg")->isEnabled(), deleteEnabled);
    // The expected check state is read from the script itself. That works because both items start
    // unchecked and a row triggers each at most once; a row that triggered one twice would switch
    // it off again and need another rule.
    QCOMPARE(control<QAction>(form, "dontrepeat")->isChecked(), steps.contains(QStringLiteral("menu:dontrepeat")));
    QCOMPARE(control<QAction>(form, "scrollcheck")->isChecked(), steps.contains(QStringLiteral("menu:scrollcheck")));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMessageList::shortcutsFollowTheFocus_data()
{
    QTest::addColumn<QString>("focus");  // "prmsgs", "Memo1" or "newcommand"
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("runList");

    // The composer holds a SendCommand: length 8.
    QTest::newRow("Ctrl+A in the message list")
        << "prmsgs" << int(Qt::Key_A) << QStringList{A, "0000 8 000 000 000 000 000 000 000 000"} << "x";
    // Ctrl+F adds the filter entry selected in the test body, B, as it stands.
    QTest::newRow("Ctrl+F in the message list") << "prmsgs" << int(Qt::Key_F) << QStringList{A, B} << "x";
    // The run list starts as "x" without a line break, so one is added before the command.
    QTest::newRow("Ctrl+A in the run list") << "Memo1" << int(Qt::Key_A) << QStringList{A}
                                            << "x\n" + kStartCommand + "\n";
    QTest::newRow("Ctrl+F in the run list") << "Memo1" << int(Qt::Key_F) << QStringList{A} << "x\n" + B + "\n";
    // In a line edit Ctrl+A selects the text, so neither list may change.
    QTest::newRow("Ctrl+A elsewhere belongs to the field") << "newcommand" << int(Qt::Key_A) << QStringList{A}
                                                           << "x";
}

void TestMessageList::shortcutsFollowTheFocus()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QStringList, messages);
    QFETCH(QString, runList);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    form.activateWindow();
    // Keyboard focus needs an active window; being exposed is not enough for the key press below.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    listModel(form, "filters")->append(B);
    clickRow(control<QAbstractItemView>(form, "filters"), 0);
    listModel(form, "prmsgs")->append(A);
    control<QPlainTextEdit>(form, "Memo1")->setPlainText(QStringLiteral("x"));
    // Written after the click on the filter row, so the composer is sure to hold this command when
    // the key is pressed.
    control<ComposerBar>(form, "composerbar")->writeNewcommand(QStringLiteral("*0000000000000000000000000000"));

    // Looked up as a plain QWidget, because the three focus targets are of different classes.
    auto* target = form.findChild<QWidget*>(focus);
    // A widget on a hidden tab page cannot take the focus, so its page has to be in front first.
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(focus == QLatin1String("Memo1") ? control<QWidget>(form, "runlisttab") : control<QWidget>(form, "messagelisttab"));
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(listModel(form, "prmsgs")->lines(), messages);
    QCOMPARE(control<QPlainTextEdit>(form, "Memo1")->toPlainText(), runList);
}

// Clearing removes the rows but not what the form remembers of the lines: A stays away when it
// comes again, while B, not seen before, shows. The window is never shown, as click() and
// trigger() work without it.
void TestMessageList::clearingKeepsTheRepeatComparison()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    control<QPushButton>(form, "listen")->click();
    control<QAction>(form, "dontrepeat")->trigger();
    QVERIFY(receiveLine(form, A));
    control<QAction>(form, "clearallprt")->trigger();
    QVERIFY(receiveLine(form, A));
    QCOMPARE(listModel(form, "prmsgs")->lines(), QStringList());
    QVERIFY(receiveLine(form, B));
    QCOMPARE(listModel(form, "prmsgs")->lines(), QStringList{B});
}

void TestMessageList::namesShowAsToolTips()
{
    // A named identifier's rows carry its name as their tooltip, in the
    // message list (also among the lines a search found) and in the ID list;
    // the texts, the counters and the files stay as they are.
    TestProgramFolder folder;
    // Only the first line of the file is the name; the second is there to prove that it stays out
    // of the tooltip.
    folder.write(QStringLiteral("ids/0x123.id"), "Engine speed\r\nsecond line\r\n");
    const QString named = QStringLiteral("0x123 2 0x01 0x02");
    const QString unnamed = B;
    // Begins with the named identifier but is no frame, so it must get no tooltip.
    const QString notAFrame = QStringLiteral("0x123 is a note, not a frame line");
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "messagelisttab"));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    control<QPushButton>(form, "listen")->click();
    QVERIFY(receiveLine(form, named));
    QVERIFY(receiveLine(form, unnamed));
    // Put straight into the model instead of being received, which is why the ID list and the
    // filters checked below do not have it.
    listModel(form, "prmsgs")->append(notAFrame);

    // Returns the QVariant rather than a string, so that a row with no tooltip (invalid) can be
    // told from one with an empty tooltip.
    auto tip = [&](const char* list, int row) {
        const QAbstractItemView* view = control<QAbstractItemView>(form, QLatin1String(list));
        return view->model()->index(row, 0).data(Qt::ToolTipRole);
    };
    QCOMPARE(tip("prmsgs", 0).toString(), QStringLiteral("Engine speed"));
    QVERIFY(!tip("prmsgs", 1).isValid());
    QVERIFY(!tip("prmsgs", 2).isValid());
    QCOMPARE(listModel(form, "idlist")->lines(), (QStringList{"0x123", "0x3A0"}));
    QCOMPARE(tip("idlist", 0).toString(), QStringLiteral("Engine speed"));
    QVERIFY(!tip("idlist", 1).isValid());

    // The lists show what they showed, and count as they counted.
    QCOMPARE(listModel(form, "prmsgs")->lines(), (QStringList{named, unnamed, notAFrame}));
    QCOMPARE(control<QAbstractItemView>(form, "prmsgs")->model()->index(0, 0).data().toString(), named);
    QCOMPARE(listModel(form, "filters")->lines(), (QStringList{named, unnamed}));
    // A second arrival of the same frame adds neither an identifier nor a filter, so both counts
    // stay at 2.
    QVERIFY(receiveLine(form, named));
    QTRY_COMPARE(control<QLabel>(form, "Statusbar")->text(), QStringLiteral("MSGs: 3 IDs: 2 Filters: 2"));

    // Among the lines a search found.
    QTest::keyClicks(control<QLineEdit>(form, "msgsearch"), QStringLiteral("0x02"));
    // "0x02" occurs only in the first line: the bytes of B are 0x10 and 0x20, and the note has
    // only 0x123. So exactly one row is found, and it is the named one.
    const QAbstractItemView* found = control<QAbstractItemView>(form, "prmsgsfound");
    QTRY_VERIFY(found->isVisible());
    QCOMPARE(found->model()->rowCount(), 1);
    QCOMPARE(found->model()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Engine speed"));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMessageList::escapeClearsTheSearch()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    form.activateWindow();
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "messagelisttab"));
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (const QString& line : {A, B, C})
        listModel(form, "prmsgs")->append(line);
    auto* search = control<QLineEdit>(form, "msgsearch");
    const QAbstractItemView* found = control<QAbstractItemView>(form, "prmsgsfound");
    search->setFocus();
    // Typed in lower case, it still finds B with its 0x3A0, so the search ignores case.
    QTest::keyClicks(search, QStringLiteral("0x3a"));
    QTRY_VERIFY(found->isVisible());
    QCOMPARE(found->model()->rowCount(), 1);

    QTest::keyClick(search, Qt::Key_Escape);
    QCOMPARE(search->text(), QString());
    // Checked without waiting: Escape must bring the full list back within the key press itself,
    // with its lines untouched.
    QVERIFY(!found->isVisible());
    QVERIFY(control<QAbstractItemView>(form, "prmsgs")->isVisible());
    QCOMPARE(listModel(form, "prmsgs")->lines(), (QStringList{A, B, C}));
}

void TestMessageList::emptyListSaysWhy_data()
{
    // Steps: "listen", "tick:NAME" clicks a check box, "menu:NAME" triggers a
    // menu item, "pick:ID" puts an identifier into the ID filter list,
    // "rx:TEXT" receives a line.
    QTest::addColumn<QStringList>("steps");
    // The controls the note names (the link that clears the filters, the ID
    // filters' check boxes, the menu item), by objectName; empty: no note.
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QString>("thenShown");  // a line that then shows; empty: none

    // The first arrivals of A and B put them among the filters, and clearing the list does not
    // take them out. Both are therefore hidden when they return, while C, not yet received, shows.
    QTest::newRow("every line known") << QStringList{"listen", "rx:" + A, "rx:" + B, "menu:clearallprt", "rx:" + A,
                                                     "rx:" + B}
                                      << QStringList{"clrfilterlist"} << C;
    // While not listening, received lines leave nothing behind, so the list is empty without any
    // filter to blame.
    QTest::newRow("nothing listened to: no note")
        << QStringList{"rx:" + A, "menu:clearallprt", "rx:" + A} << QStringList() << QString();
    // With no identifier in the ID filter list, this box lets nothing through. A has come only
    // once, so the link for known lines must not be named.
    QTest::newRow("Show these IDs: with an empty ID filter list")
        << QStringList{"listen", "tick:onlystrong", "rx:" + A} << QStringList{"onlystrong"} << QString();
    // Its next arrival is known: it joined the filters before the ID filter hid it.
    QTest::newRow("Show these IDs:, then known")
        << QStringList{"listen", "tick:onlystrong", "rx:" + A, "rx:" + A} << QStringList{"onlystrong", "clrfilterlist"}
        << QString();
    // Only 0x281 is filtered out, so B with 0x3A0 shows afterwards.
    QTest::newRow("Filters these IDs:")
        << QStringList{"listen", "pick:0x281", "tick:strongfilter", "rx:" + A} << QStringList{"strongfilter"} << B;
    // With filterit ticked, being known no longer hides a line, so the returning A is held back by
    // the repeat check alone. B differs from the last line and shows.
    QTest::newRow("a repeat of the last line let through")
        << QStringList{"listen", "menu:dontrepeat", "tick:filterit", "rx:" + A, "menu:clearallprt", "rx:" + A}
        << QStringList{"dontrepeat"} << B;
}

void TestMessageList::emptyListSaysWhy()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, named);
    QFETCH(QString, thenShown);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "messagelisttab"));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // These steps are handled here and not by apply(), so a failing QVERIFY or QFAIL ends the test
    // itself.
    for (const QString& step : steps) {
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step == QLatin1String("listen"))
            control<QPushButton>(form, "listen")->click();
        else if (step.startsWith(QLatin1String("tick:")))
            control<QCheckBox>(form, arg)->click();
        else if (step.startsWith(QLatin1String("menu:")))
            control<QAction>(form, arg)->trigger();
        else if (step.startsWith(QLatin1String("pick:")))
            listModel(form, "idlistfilter")->append(arg);
        else if (step.startsWith(QLatin1String("rx:")))
            QVERIFY(receiveLine(form, arg));
        else
            QFAIL(qPrintable(step));
    }

    QCOMPARE(listModel(form, "prmsgs")->count(), 0);
    auto* list = control<ListBox>(form, "prmsgs");
    const QString note = list->shownPlaceholder();
    // Each control that hides the lines, by the caption the user sees.
    const QHash<QString, QString> captions{
        {"clrfilterlist", control<QLabel>(form, "clrfilterlist")->text()},
        {"onlystrong", control<QCheckBox>(form, "onlystrong")->text()},
        {"strongfilter", control<QCheckBox>(form, "strongfilter")->text()},
        {"dontrepeat", control<QAction>(form, "dontrepeat")->text()}};
    if (named.isEmpty()) {
        QCOMPARE(note, QString());
    } else {
        QVERIFY2(note.startsWith(QLatin1String("Every line so far is ")), qPrintable(note));
        // Checked in both directions: a caption must appear when the row names its control and
        // must be absent when it does not. A note that listed every possible reason would fail.
        for (auto c = captions.cbegin(); c != captions.cend(); ++c)
            QVERIFY2(note.contains(c.value()) == named.contains(c.key()), qPrintable(c.key() + ": " + note));
        // Painted over the empty list.
        QCoreApplication::processEvents();
        const QImage shot = list->viewport()->grab().toImage();
        // The corner pixel is taken as the background; one pixel of another colour anywhere is
        // enough to show that the note was drawn and not merely returned as text.
        const QRgb background = shot.pixel(0, 0);
        bool painted = false;
        for (int y = 0; y < shot.height() && !painted; ++y)
            for (int x = 0; x < shot.width() && !painted; ++x)
                painted = shot.pixel(x, y) != background;
        QVERIFY(painted);
    }
    if (!thenShown.isEmpty()) {
        // The first line that gets past the filters must remove the note as well as fill the list.
        QVERIFY(receiveLine(form, thenShown));
        QCOMPARE(listModel(form, "prmsgs")->lines(), QStringList{thenShown});
        QCOMPARE(list->shownPlaceholder(), QString());
    }
}

void TestMessageList::emptyListAfterReconnect()
{
    // Lines seen before a reconnect are known after it: the list, emptied by
    // the connection, says so, until a line shows.
    WindowRig rig;
    QVERIFY(rig.ready());
    control<QTabWidget>(*rig.form, "PageControl1")->setCurrentWidget(control<QWidget>(*rig.form, "messagelisttab"));
    control<QPushButton>(*rig.form, "listen")->click();
    LineListModel* prmsgs = listModel(*rig.form, "prmsgs");
    auto* list = control<ListBox>(*rig.form, "prmsgs");
    rig.sendLines({A, B, C});
    // Lines sent through the rig arrive through the event loop, so the lists are polled instead of
    // compared at once.
    QTRY_COMPARE(prmsgs->lines(), (QStringList{A, B, C}));
    QCOMPARE(list->shownPlaceholder(), QString());

    rig.click(control<QPushButton>(*rig.form, "dsc"));
    QTRY_VERIFY(!rig.adapter.isSlaveOpen());
    // Forgets the dialogs recorded so far, so the error check at the end covers only the reconnect
    // and what follows.
    rig.dialogs.shown.clear();
    QVERIFY(rig.connectAndWait());
    QCOMPARE(prmsgs->count(), 0);
    auto* serial = control<SerialLink>(*rig.form, "Serial");
    // Taken after connecting, so lines read while the connection was made do not count towards the
    // four sent below.
    const qint64 before = serial->linesRead();
    rig.sendLines({A, B, C, A});
    // An empty list proves nothing until the lines have been read, as it is also empty before they
    // arrive. Waiting for all four makes the checks below meaningful.
    QTRY_COMPARE(serial->linesRead(), before + 4);
    QTRY_VERIFY(!list->shownPlaceholder().isEmpty());
    QCOMPARE(prmsgs->count(), 0);
    const QString note = list->shownPlaceholder();
    // Narrower than the check in emptyListSaysWhy: the note must give "known" as its reason,
    // because A, B and C were learned before the disconnection.
    QVERIFY2(note.startsWith(QLatin1String("Every line so far is known")), qPrintable(note));
    QVERIFY2(note.contains(control<QLabel>(*rig.form, "clrfilterlist")->text()), qPrintable(note));

    // An identifier not used before, so no remembered line can hide it.
    const QString fresh = QStringLiteral("0x555 1 0x55");
    rig.sendLines({fresh});
    QTRY_COMPARE(prmsgs->lines(), QStringList{fresh});
    QCOMPARE(list->shownPlaceholder(), QString());
    QCOMPARE(rig.dialogs.errors(), QStringList());
}

QTEST_MAIN(TestMessageList)
#include "tst_messagelist.moc"
