// The "IDs:" group through the window: Add ID, ">", "<", "+", "-", the
// exclusive filter modes, the menu, sorted mode and the name caption; and
// deleting from each single-selection list.
#include "hostileentry.h"
#include "linelistmodel.h"
#include "listclicks.h"
#include "programfolder.h"
#include "scripteddialogs.h"
#include "listcommands.h"
#include "tform1.h"
#include "watchdog.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// Plays clicks and menu triggers on a TForm1 and checks the ID list, the ID filter list, the
// group's caption and the filter mode boxes. Names come from ids/IDENTIFIER.id in the test program
// folder, so a case writes such a file to give an identifier a name, and one case puts links, a
// FIFO or an oversized file in its place. Some menu items follow the selection only after a
// periodic UI refresh, so the order of clicks and waits is part of what is tested. Each run builds
// its own folder, dialogs and window.
class TestIdLists : public QObject
{
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
    void captionReadsOnlyFiles_data();
    void captionReadsOnlyFiles();
    void deleteSelectsNoNeighbour_data();
    void deleteSelectsNoNeighbour();
    void namesShowAsToolTips();
};

namespace {

// Steps: "add:TEXT" types into ManID and clicks Add ID; "sel:N" / "fsel:N"
// click row N of the ID list / ID filter list; "dbl:N" double-clicks row N
// of the ID list; ">", "<", "+", "-" click those buttons; "menu:NAME"
// triggers a menu item; "tick:NAME" clicks a check box; "wait" lets the UI
// refresh run.
void apply(TForm1& form, const QString& step)
{
    // Takes all that follows the first colon: "menu:delid" gives "delid", and a step without a
    // colon, such as ">", gives an empty string.
    const QString arg = step.section(QLatin1Char(':'), 1);
    if (step == QLatin1String("wait")) {
        QTest::qWait(100);
    } else if (step.startsWith(QLatin1String("add:"))) {
        // Replaces the whole field, so the step has to carry the 0x prefix itself.
        control<QLineEdit>(form, "ManID")->setText(arg);
        QTest::mouseClick(control<QPushButton>(form, "adid"), Qt::LeftButton);
    } else if (step.startsWith(QLatin1String("sel:"))) {
        clickRow(control<QAbstractItemView>(form, "idlist"), arg.toInt());
    } else if (step.startsWith(QLatin1String("fsel:"))) {
        clickRow(control<QAbstractItemView>(form, "idlistfilter"), arg.toInt());
    } else if (step.startsWith(QLatin1String("dbl:"))) {
        const QModelIndex index = control<QAbstractItemView>(form, "idlist")->model()->index(arg.toInt(), 0);
        // The layout is brought up to date first, since visualRect has to give the row's real
        // place for the click to hit it.
        control<QAbstractItemView>(form, "idlist")->doItemsLayout();
        const QPoint at = control<QAbstractItemView>(form, "idlist")->visualRect(index).center();
        // A plain click goes first, as with a real mouse, so the row is already selected when the
        // double click arrives.
        QTest::mouseClick(control<QAbstractItemView>(form, "idlist")->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(control<QAbstractItemView>(form, "idlist")->viewport(), Qt::LeftButton, {}, at);
    } else if (step.startsWith(QLatin1String("menu:"))) {
        // The argument is the action's object name, which has to exist in the window.
        form.findChild<QAction*>(arg)->trigger();
    } else if (step.startsWith(QLatin1String("tick:"))) {
        // A click toggles the box and does not set it, so the same step given twice leads back to
        // the start.
        QTest::mouseClick(form.findChild<QCheckBox*>(arg), Qt::LeftButton);
    } else {
        const QHash<QString, QPushButton*> buttons{
            {">", control<QPushButton>(form, "addid")}, {"<", control<QPushButton>(form, "removeid")}, {"+", control<QPushButton>(form, "addall")}, {"-", control<QPushButton>(form, "removeall")}};
        // Stops a misspelt step here, before the lookup would yield a null button to click on.
        QVERIFY2(buttons.contains(step), qPrintable(step));
        QTest::mouseClick(buttons.value(step), Qt::LeftButton);
    }
}

} // namespace

// Only 0x281 has a name file in these rows, so "ID: Engine speed" means it was the last identifier
// looked up, and any other selection gives plain "IDs:".
void TestIdLists::operations_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("filterIds");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("modes");  // addids onlystrong strongfilter as 0/1

    // Add IDs is ticked at the start, and both filter modes are off.
    const QString start = QStringLiteral("100");
    // The bare prefix is accepted as an entry: Add ID does not check the text.
    QTest::newRow("Add ID with 0x alone") << QStringList{"add:0x"} << QStringList{"0x"} << QStringList()
                                          << "IDs:" << start;
    // Neither list drops duplicates, and ">" keeps the selection, so the second click copies the
    // same identifier again.
    QTest::newRow("Add ID twice, > twice")
        << QStringList{"add:0x281", "add:0x281", "sel:0", ">", ">"} << QStringList{"0x281", "0x281"}
        << QStringList{"0x281", "0x281"} << "ID: Engine speed" << start;
    // The double-clicked row is copied, here 0x3A0 from row 1. It has no name file, hence the
    // plain caption.
    QTest::newRow("double click copies too") << QStringList{"add:0x281", "add:0x3A0", "dbl:1"}
                                             << QStringList{"0x281", "0x3A0"} << QStringList{"0x3A0"} << "IDs:"
                                             << start;
    QTest::newRow("> with nothing selected copies an empty entry")
        << QStringList{"add:0x281", ">"} << QStringList{"0x281"} << QStringList{""} << "IDs:" << start;
    QTest::newRow("< with nothing selected changes nothing")
        << QStringList{"add:0x281", "+", "<"} << QStringList{"0x281"} << QStringList{"0x281"} << "IDs:" << start;
    QTest::newRow("< deletes the selected filter entry")
        << QStringList{"add:0x281", "add:0x3A0", "+", "fsel:0", "<"} << QStringList{"0x281", "0x3A0"}
        << QStringList{"0x3A0"} << "ID: Engine speed" << start;
    // "+" replaces the filter list with a copy of the ID list and does not append to it: the 0x281
    // copied by ">" goes when the ID list is empty. Clearing the list leaves the caption alone.
    QTest::newRow("+ with an empty ID list empties the filter list")
        << QStringList{"add:0x281", "sel:0", ">", "menu:clearid", "+"} << QStringList() << QStringList()
        << "ID: Engine speed" << start;
    QTest::newRow("- empties the filter list") << QStringList{"add:0x281", "+", "-"} << QStringList{"0x281"}
                                               << QStringList() << "IDs:" << start;
    // The modes go from 100 to 101 and then to 110: ticking one filter mode unticks the other.
    QTest::newRow("Show these IDs unticks Filters these IDs")
        << QStringList{"tick:strongfilter", "tick:onlystrong"} << QStringList() << QStringList() << "IDs:" << "110";
    QTest::newRow("and the other way round") << QStringList{"tick:onlystrong", "tick:strongfilter"}
                                             << QStringList() << QStringList() << "IDs:" << "101";
    // 100, 110, 100: unlike radio buttons, the pair allows neither to be ticked.
    QTest::newRow("both may be off") << QStringList{"tick:onlystrong", "tick:onlystrong"} << QStringList()
                                     << QStringList() << "IDs:" << "100";
    QTest::newRow("the menu switches Add IDs") << QStringList{"menu:autoaddids"} << QStringList() << QStringList()
                                               << "IDs:" << "000";
    QTest::newRow("name of the selected identifier")
        << QStringList{"add:0x100", "add:0x281", "sel:1"} << QStringList{"0x100", "0x281"} << QStringList()
        << "ID: Engine speed" << start;
    // The first click shows the name of 0x281, so the second one has to take the caption back to
    // "IDs:".
    QTest::newRow("no name file") << QStringList{"add:0x100", "add:0x281", "sel:1", "sel:0"}
                                  << QStringList{"0x100", "0x281"} << QStringList() << "IDs:" << start;
    QTest::newRow("deleting the selected entry keeps the caption")
        << QStringList{"add:0x100", "add:0x281", "sel:1", "wait", "menu:delid"} << QStringList{"0x100"}
        << QStringList() << "ID: Engine speed" << start;
    // The row above without its "wait": the trigger comes while the item is still disabled, so
    // both identifiers stay.
    QTest::newRow("Delete selected ID is disabled until the UI refresh has seen a selection")
        << QStringList{"add:0x100", "add:0x281", "sel:1", "menu:delid"} << QStringList{"0x100", "0x281"}
        << QStringList() << "ID: Engine speed" << start;
    QTest::newRow("the filter list shows names too")
        << QStringList{"add:0x281", "+", "fsel:0"} << QStringList{"0x281"} << QStringList{"0x281"}
        << "ID: Engine speed" << start;
    // 0x3A0, 0x100, 0x2F1 become 0x100, 0x2F1, 0x3A0, and 0x200 is put into second place.
    // Switching sorting off keeps that order, and 0x050 then goes to the end although it is the
    // smallest.
    QTest::newRow("sorted mode, then off")
        << QStringList{"add:0x3A0", "add:0x100", "add:0x2F1", "menu:sortids", "add:0x200", "menu:sortids",
                       "add:0x050"}
        << QStringList{"0x100", "0x200", "0x2F1", "0x3A0", "0x050"} << QStringList() << "IDs:" << start;
    // By character code "B" comes before "a", which would put 0xB00 first; without regard to case
    // 0xa00 leads.
    QTest::newRow("sorted mode ignores case") << QStringList{"add:0xB00", "add:0xa00", "menu:sortids", "add:0xC00"}
                                              << QStringList{"0xa00", "0xB00", "0xC00"} << QStringList() << "IDs:"
                                              << start;
}

void TestIdLists::operations()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, filterIds);
    QFETCH(QString, caption);
    QFETCH(QString, modes);

    TestProgramFolder folder;
    folder.write(QStringLiteral("ids/0x281.id"), "Engine speed\r\n");
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const QString& step : steps)
        apply(form, step);

    QCOMPARE(listModel(form, "idlist")->lines(), ids);
    QCOMPARE(listModel(form, "idlistfilter")->lines(), filterIds);
    QCOMPARE(control<QGroupBox>(form, "GroupBox1")->title(), caption);
    // Holds for every row: Add ID puts the field back to the bare prefix, and rows that add
    // nothing find it so from the start.
    QCOMPARE(control<QLineEdit>(form, "ManID")->text(), QStringLiteral("0x"));
    const QString got = QString::number(int(control<QCheckBox>(form, "addids")->isChecked())) + QString::number(int(control<QCheckBox>(form, "onlystrong")->isChecked()))
                        + QString::number(int(control<QCheckBox>(form, "strongfilter")->isChecked()));
    QCOMPARE(got, modes);
    QCOMPARE(control<QAction>(form, "autoaddids")->isChecked(), control<QCheckBox>(form, "addids")->isChecked());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestIdLists::captionReadsOnlyFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("notice");

    // One notice serves all three link rows: a link is refused as such, whether it leads to a
    // file, to a FIFO or nowhere.
    const QString aLink = QStringLiteral("Ignored ids/0x281.id: a link, not a regular file");
    QTest::newRow("link to a file outside") << "outside link" << "IDs:" << aLink;
    QTest::newRow("link to a FIFO") << "fifo link" << "IDs:" << aLink;
    QTest::newRow("dangling link") << "dangling link" << "IDs:" << aLink;
    // Opening a FIFO for reading can block until something writes to it, which would freeze the
    // window; so it has to be recognised without such an open.
    QTest::newRow("FIFO") << "fifo" << "IDs:" << "Ignored ids/0x281.id: a FIFO, not a regular file";
    // The name is cut at 1024 * 1024 = 1,048,576 characters and still shown, so here the caption
    // and the notice both appear.
    QTest::newRow("name over 1 MiB") << "big" << "ID: " + QString(1024 * 1024, QLatin1Char('n'))
                                     << "Read only the first 1 MiB of ids/0x281.id";
}

void TestIdLists::captionReadsOnlyFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, notice);

    TestProgramFolder folder;
    QTemporaryDir outside;
    QVERIFY(makeHostileEntry(kind, folder.file(QStringLiteral("ids/0x281.id")), outside.path()));
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    apply(form, QStringLiteral("add:0x281"));
    {
        // The braces end the watchdog's life right after the click that looks up the name, so it
        // does not span the comparisons below.
        const Watchdog watchdog(QTest::currentDataTag());
        apply(form, QStringLiteral("sel:0"));
    }
    QCOMPARE(control<QGroupBox>(form, "GroupBox1")->title(), caption);
    // The notice stands in front of the usual counters in the status line, and IDs: 1 is the entry
    // just added.
    QCOMPARE(control<QLabel>(form, "Statusbar")->text(), notice + QStringLiteral("   MSGs: 0 IDs: 1 Filters: 0"));
    QVERIFY(dialogs.errors().isEmpty());
}

// The three single-selection lists: deleting the selected entry leaves none
// selected, so a second delete does nothing and the menu item greys.
void TestIdLists::deleteSelectsNoNeighbour_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("remover");  // a button or a menu item
    QTest::addColumn<QString>("menuItem"); // enabled only while an entry is selected

    QTest::newRow("idlist, Delete selected ID") << "idlist" << "delid" << "delid";
    // No menu item is checked for this list, so the column is empty and the test skips the enabled
    // checks.
    QTest::newRow("idlistfilter, <") << "idlistfilter" << "removeid" << "";
    QTest::newRow("filters, -") << "filters" << "removefiltermsg" << "delselmsg";
    QTest::newRow("filters, Delete selected message") << "filters" << "delselmsg" << "delselmsg";
}

void TestIdLists::deleteSelectsNoNeighbour()
{
    QFETCH(QString, list);
    QFETCH(QString, remover);
    QFETCH(QString, menuItem);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* view = form.findChild<QAbstractItemView*>(list);
    QVERIFY(view);
    auto* model = qobject_cast<LineListModel*>(view->model());
    for (const char* id : {"0x100", "0x200", "0x300"})
        model->append(QString::fromLatin1(id));
    QAction* action = menuItem.isEmpty() ? nullptr : form.findChild<QAction*>(menuItem);
    auto remove = [&] {
        // The remover is looked up as a button first and taken for a menu action if there is none
        // of that name, so the table can mix both kinds.
        if (auto* button = form.findChild<QPushButton*>(remover))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            form.findChild<QAction*>(remover)->trigger();
    };

    // The middle row has a neighbour on either side, so a selection that slips to the previous or
    // to the next entry would both be noticed.
    clickRow(view, 1);
    // Kept to show that deleting does not load a neighbour into the composer, as selecting a
    // filter entry would.
    const QString command = control<QLineEdit>(form, "newcommand")->text();
    QTest::qWait(100);
    if (action)
        QVERIFY(action->isEnabled());
    remove();
    QCOMPARE(model->lines(), (QStringList{"0x100", "0x300"}));
    QCOMPARE(ListCommands::selectedRow(view), -1);
    // The current row is separate from the selection in Qt, and a view may move it to a neighbour
    // when its row is removed, so both have to be clear.
    QVERIFY(!view->selectionModel()->currentIndex().isValid());
    // Again, before the UI refresh has greyed anything.
    remove();
    QCOMPARE(model->lines(), (QStringList{"0x100", "0x300"}));
    QCOMPARE(control<QLineEdit>(form, "newcommand")->text(), command);
    if (action) {
        // Once the refresh has run, the item follows the empty selection.
        QTest::qWait(100);
        QVERIFY(!action->isEnabled());
    }
    QVERIFY(dialogs.shown.isEmpty());
}

void TestIdLists::namesShowAsToolTips()
{
    // A named identifier's row carries the name's first line as its tooltip
    // in both lists; an unnamed one has none, until it is named.
    TestProgramFolder folder;
    folder.write(QStringLiteral("ids/0x281.id"), "Engine speed\r\n");
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // "+" copies both identifiers in order, so in either list row 0 is the named one and row 1 the
    // unnamed one.
    for (const QString& step : QStringList{"add:0x281", "add:0x100", "+"})
        apply(form, step);
    for (const char* list : {"idlist", "idlistfilter"}) {
        const QAbstractItemModel* model = control<QAbstractItemView>(form, QLatin1String(list))->model();
        QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Engine speed"));
        // An invalid value, not an empty string, stands for no tooltip.
        QVERIFY(!model->index(1, 0).data(Qt::ToolTipRole).isValid());
        // The name appears in the tooltip role only; the row's text stays the bare identifier.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("0x281"));
    }
    QCOMPARE(listModel(form, "idlist")->lines(), (QStringList{"0x281", "0x100"}));
    QCOMPARE(control<QGroupBox>(form, "GroupBox1")->title(), QStringLiteral("IDs:"));

    // Written while the window is open and with nothing clicked afterwards: the tooltip has to
    // pick up the new file by itself, and the check below polls until it does.
    folder.write(QStringLiteral("ids/0x100.id"), "Gear\r\n");
    const QAbstractItemModel* ids = control<QAbstractItemView>(form, "idlist")->model();
    QTRY_COMPARE(ids->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Gear"));
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_MAIN(TestIdLists)
#include "tst_idlists.moc"
