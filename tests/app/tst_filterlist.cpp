// The "Message filters:" group through the window: "+", "-", "Clear all
// filters", its menu, sorted mode, and a selected entry into the composer.
#include "linelistmodel.h"
#include "listclicks.h"
#include "programfolder.h"
#include "scripteddialogs.h"
#include "listcommands.h"
#include "tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// Drives a TForm1 built on a test program folder, with ScriptedDialogs passed in, and compares its
// list models, composer line and check boxes with what each case expects. The table-driven case
// stores its input as step strings, which apply() turns into mouse, key and menu events one after
// another, so a later step works on the selection the earlier ones left. The other cases fill the
// lists themselves. Each run makes its own folder, dialogs and form, so no window state passes
// from one to the next.
class TestFilterList : public QObject
{
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
    void greyedOnTheValueMonitorPage();
    void messageClickSelectsItsIdentifier();
    void automaticScrollIsNoClick();
};

namespace {

// The identifier in A is relied on further down: messageClickSelectsItsIdentifier has a name file
// and an ID list entry for 0x281 and expects its decimal form, so a new value here must be changed
// there too.
const QString A = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
const QString B = QStringLiteral("0x3A0 2 0x10 0x20");

// Steps: those of applyListStep; "fdown" presses the Down key in the filter
// list; "+", "-", "clear" the group's controls.
void apply(TForm1& form, const QString& step)
{
    // The shared steps are tried first, and true ends the call, so the words below see only what
    // applyListStep does not take.
    if (applyListStep(form, step))
        return;
    // Down moves on from the current row, so a click has to set that row first: after "fsel:0" the
    // key goes from row 0 to row 1.
    if (step == QLatin1String("fdown"))
        QTest::keyClick(control<QAbstractItemView>(form, "filters"), Qt::Key_Down);
    else if (step == QLatin1String("+"))
        QTest::mouseClick(control<QPushButton>(form, "addfiltermsg"), Qt::LeftButton);
    else if (step == QLatin1String("-"))
        QTest::mouseClick(control<QPushButton>(form, "removefiltermsg"), Qt::LeftButton);
    else if (step == QLatin1String("clear"))
        QTest::mouseClick(control<QLabel>(form, "clrfilterlist"), Qt::LeftButton);
    else
        QFAIL(qPrintable(step));
}

} // namespace

// The command column tells which selection came last: selecting a message or a filter entry fills
// the composer, while adding, deleting and clearing leave it as it was.
void TestFilterList::operations_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("command");  // the composer's command line
    // "11" is the state at the start, as the rows that touch neither switch expect it.
    QTest::addColumn<QString>("switches"); // checkaddtofilter, filterit as 0/1

    QTest::newRow("+ with no message selected adds an empty entry")
        << QStringList{"msg:" + A, "+"} << QStringList{""} << "" << "11";
    QTest::newRow("+ twice on the same message") << QStringList{"msg:" + A, "psel:0", "+", "+"}
                                                 << QStringList{A, A} << A << "11";
    // B is selected before A, yet the entry reads A, CR LF, B: the messages are joined in list
    // order, not in the order of the clicks, and make one row.
    QTest::newRow("two selected messages make one entry")
        << QStringList{"msg:" + A, "msg:" + B, "psel:1", "pctrl:0", "+"} << QStringList{A + "\r\n" + B}
        << A + "\r\n" + B << "11";
    // Adding does not select the new entry, so "-" has nothing to delete here.
    QTest::newRow("- with nothing selected changes nothing")
        << QStringList{"msg:" + A, "psel:0", "+", "-"} << QStringList{A} << A << "11";
    // "psel:1" had put B into the composer; "fsel:0" replaces it with A, which stays there after
    // the entry itself is deleted.
    QTest::newRow("- deletes the selected entry")
        << QStringList{"msg:" + A, "msg:" + B, "psel:0", "+", "psel:1", "+", "fsel:0", "-"} << QStringList{B} << A
        << "11";
    QTest::newRow("selecting an entry puts it into the composer")
        << QStringList{"msg:" + A, "msg:" + B, "psel:0", "+", "psel:1", "+", "fsel:0"} << QStringList{A, B} << A
        << "11";
    QTest::newRow("and so does the keyboard")
        << QStringList{"msg:" + A, "msg:" + B, "psel:0", "+", "psel:1", "+", "fsel:0", "fdown"}
        << QStringList{A, B} << B << "11";
    QTest::newRow("Clear all filters") << QStringList{"msg:" + A, "psel:0", "+", "+", "clear"} << QStringList()
                                       << A << "11";
    QTest::newRow("Clear all messages (menu)") << QStringList{"msg:" + A, "psel:0", "+", "menu:clearallfilters"}
                                               << QStringList() << A << "11";
    // The "wait" lets the UI refresh see the selection and enable the menu item; triggering a
    // disabled action does nothing.
    QTest::newRow("Delete selected message (menu) after the refresh")
        << QStringList{"msg:" + A, "psel:0", "+", "fsel:0", "wait", "menu:delselmsg"} << QStringList() << A << "11";
    QTest::newRow("menu switches") << QStringList{"menu:addallnewtofilter", "menu:filteradded"} << QStringList()
                                   << "" << "00";
    // The list holds 0x3A0, 0x100 when sorting is switched on. That reorders what is there, and
    // 0x2F1, added last, goes between the two instead of to the end.
    QTest::newRow("sorted mode") << QStringList{"msg:0x3A0", "msg:0x100", "msg:0x2F1", "psel:0", "+", "psel:1",
                                                "+", "menu:sortfilters", "psel:2", "+"}
                                 << QStringList{"0x100", "0x2F1", "0x3A0"} << "0x2F1" << "11";
}

void TestFilterList::operations()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, filters);
    QFETCH(QString, command);
    QFETCH(QString, switches);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    // The filter group is greyed on the value monitor page, so the message page is brought to the
    // front before any step clicks in it.
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "messagelisttab"));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const QString& step : steps)
        apply(form, step);

    QCOMPARE(listModel(form, "filters")->lines(), filters);
    QCOMPARE(control<QLineEdit>(form, "newcommand")->text(), command);
    QCOMPARE(QString::number(int(control<QCheckBox>(form, "checkaddtofilter")->isChecked())) + QString::number(int(control<QCheckBox>(form, "filterit")->isChecked())),
             switches);
    // The menu items and the check boxes show the same two switches, so they must agree whichever
    // of the two was used.
    QCOMPARE(control<QAction>(form, "addallnewtofilter")->isChecked(), control<QCheckBox>(form, "checkaddtofilter")->isChecked());
    QCOMPARE(control<QAction>(form, "filteradded")->isChecked(), control<QCheckBox>(form, "filterit")->isChecked());
}

void TestFilterList::greyedOnTheValueMonitorPage()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "valuesmonitortab"));
    QTRY_VERIFY(!control<QGroupBox>(form, "GroupBox2")->isEnabled());
    // Goes straight into the model, as the group's own controls are disabled at this point.
    listModel(form, "filters")->append(A);
    QTest::mouseClick(control<QLabel>(form, "clrfilterlist"), Qt::LeftButton);
    QCOMPARE(listModel(form, "filters")->count(), 1);
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "messagelisttab"));
    QTRY_VERIFY(control<QGroupBox>(form, "GroupBox2")->isEnabled());
    // The same click on the enabled group empties the list, which shows that the earlier one was
    // refused for the greyed state and did not just miss the label.
    QTest::mouseClick(control<QLabel>(form, "clrfilterlist"), Qt::LeftButton);
    QCOMPARE(listModel(form, "filters")->count(), 0);
}

void TestFilterList::messageClickSelectsItsIdentifier()
{
    TestProgramFolder folder;
    folder.write(QStringLiteral("ids/0x281.id"), "Engine speed\r\n");
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "messagelisttab"));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // 0x281 is put in row 1, behind another identifier, so that finding it differs from merely
    // selecting the first row.
    listModel(form, "idlist")->append(QStringLiteral("0x100"));
    listModel(form, "idlist")->append(QStringLiteral("0x281"));
    const QString composerLine = QStringLiteral("0641 8 001 002 003 004 005 006 007 008");
    listModel(form, "prmsgs")->append(A);
    listModel(form, "prmsgs")->append(composerLine);

    clickRow(control<QAbstractItemView>(form, "prmsgs"), 0);
    QCOMPARE(control<QLineEdit>(form, "newcommand")->text(), A);
    // 0x281 is 2 * 256 + 129 = 641, shown in decimal with four digits.
    QCOMPARE(control<QLineEdit>(form, "idmsg")->text(), QStringLiteral("0641"));
    QCOMPARE(ListCommands::selectedRow(control<QAbstractItemView>(form, "idlist")), 1);
    QCOMPARE(control<QGroupBox>(form, "GroupBox1")->title(), QStringLiteral("ID: Engine speed"));

    // "0641 " is no identifier: the ID list ends with nothing selected.
    clickRow(control<QAbstractItemView>(form, "prmsgs"), 1);
    QCOMPARE(control<QLineEdit>(form, "newcommand")->text(), composerLine);
    QCOMPARE(ListCommands::selectedRow(control<QAbstractItemView>(form, "idlist")), -1);
    QCOMPARE(control<QGroupBox>(form, "GroupBox1")->title(), QStringLiteral("IDs:"));
}

void TestFilterList::automaticScrollIsNoClick()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    control<QPushButton>(form, "listen")->click();
    control<QAction>(form, "scrollcheck")->trigger();
    QVERIFY(receiveLine(form, A));
    // The current row has moved to the new line, so the scroll did take place; the empty composer
    // below shows that it was not taken for a click.
    QCOMPARE(control<QAbstractItemView>(form, "prmsgs")->selectionModel()->currentIndex().row(), 0);
    QCOMPARE(control<QLineEdit>(form, "newcommand")->text(), QString());
}

QTEST_MAIN(TestFilterList)
#include "tst_filterlist.moc"
