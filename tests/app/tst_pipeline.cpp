// Received lines through the window: the message list, the filter list, the
// ID list and the value monitor, with lines delivered over the pty.
#include "gridmodel.h"
#include "imagecompare.h"
#include "linelistmodel.h"
#include "seriallink.h"
#include "windowrig.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include "linelistview.h"
#include <QTableView>
#include <QTest>

namespace {

const QString A = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
const QString A3 = QStringLiteral("0x281 3 0x11 0x22 0x33");
const QString B = QStringLiteral("0x3A0 2 0x10 0x20");
const QString C = QStringLiteral("0x1F4 1 0x7E");

// "listen,-filterit" presses or ticks listen and clears filterit.
void applySwitches(TForm1& form, const QString& switches)
{
    for (QString name : switches.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const bool on = !name.startsWith(QLatin1Char('-'));
        if (!on)
            name.remove(0, 1);
        if (auto* button = form.findChild<QAbstractButton*>(name))
            button->setChecked(on);
        else if (auto* action = form.findChild<QAction*>(name))
            action->setChecked(on);
        else
            QFAIL(qPrintable(QStringLiteral("no switch ") + name));
    }
}

void prepare(TForm1& form, const QString& switches, const QStringList& idFilter)
{
    applySwitches(form, switches);
    for (const QString& id : idFilter)
        form.idlistfilterModel->append(id);
}

QString counters(int messages, int ids, int filters)
{
    return QStringLiteral("MSGs: %1 IDs: %2 Filters: %3").arg(messages).arg(ids).arg(filters);
}

} // namespace

class TestPipeline : public QObject
{
    Q_OBJECT
private slots:
    void lists_data();
    void lists();
    void grid_data();
    void grid();
    void annotationsOfNewRows();
    void droppedLineStillScrollsAndShowsTheDot();
    void counterTextAfterARunThatReadsNothing();
    void handshakeLinesReachNoView();
    void missingFoldersDoNotStopReception();
};

void TestPipeline::lists_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QStringList>("idFilter");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("initial settings: only lines not seen before")
        << "listen" << QStringList() << QStringList{A, A, B, A} << QStringList{A, B} << QStringList{A, B}
        << QStringList{"0x281", "0x3A0"};
    QTest::newRow("Filter! off: every line shown, each recorded once")
        << "listen,-filterit" << QStringList() << QStringList{A, A} << QStringList{A, A} << QStringList{A}
        << QStringList{"0x281"};
    QTest::newRow("do not repeat, Filter! off")
        << "listen,-filterit,dontrepeat" << QStringList() << QStringList{A, A, B, A} << QStringList{A, B, A}
        << QStringList{A, B} << QStringList{"0x281", "0x3A0"};
    QTest::newRow("Filters these IDs drops the identifier everywhere")
        << "listen,valuemonitoron,strongfilter" << QStringList{"0x281"} << QStringList{A, B} << QStringList{B}
        << QStringList{B} << QStringList{"0x3A0"};
    QTest::newRow("Show these IDs with an empty ID filter list still records each new line")
        << "listen,onlystrong" << QStringList() << QStringList{A, B, A} << QStringList() << QStringList{A, B}
        << QStringList();
    QTest::newRow("Show these IDs lets its identifiers through")
        << "listen,onlystrong" << QStringList{"0x3a0"} << QStringList{A, B} << QStringList{B} << QStringList{A, B}
        << QStringList{"0x3A0"};
    QTest::newRow("filter list matches without regard to case")
        << "listen" << QStringList() << QStringList{A, A.toLower().replace("0x", "0x")} << QStringList{A}
        << QStringList{A} << QStringList{"0x281"};
    QTest::newRow("Add all new off: nothing recorded, nothing filtered")
        << "listen,-checkaddtofilter" << QStringList() << QStringList{A, A} << QStringList{A, A} << QStringList()
        << QStringList{"0x281"};
    QTest::newRow("Add IDs off") << "listen,-addids" << QStringList() << QStringList{A, B} << QStringList{A, B}
                                 << QStringList{A, B} << QStringList();
    QTest::newRow("lines that are not frames reach no list")
        << "listen" << QStringList() << QStringList{"0X281 1 0x01", "hello", " 0x281 1 0x01", C} << QStringList{C}
        << QStringList{C} << QStringList{"0x1F4"};
    QTest::newRow("short frame line gives a short identifier")
        << "listen" << QStringList() << QStringList{"0x2"} << QStringList{"0x2"} << QStringList{"0x2"}
        << QStringList{"0x2"};
    QTest::newRow("listen released: nothing") << "" << QStringList() << QStringList{A, B} << QStringList()
                                              << QStringList() << QStringList();
}

void TestPipeline::lists()
{
    QFETCH(QString, switches);
    QFETCH(QStringList, idFilter);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, ids);

    WindowRig rig;
    QVERIFY(rig.ready());
    prepare(*rig.form, switches, idFilter);
    rig.form->Statusbar->setText(QStringLiteral("before"));
    rig.sendLines(lines);

    const QString expected = counters(int(messages.size()), int(ids.size()), int(filters.size()));
    QTRY_COMPARE(rig.form->Statusbar->text(), expected);
    QTest::qWait(150);
    QCOMPARE(rig.form->prmsgsModel->lines(), messages);
    QCOMPARE(rig.form->filtersModel->lines(), filters);
    QCOMPARE(rig.form->idlistModel->lines(), ids);
    QCOMPARE(rig.form->Statusbar->text(), expected);
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void TestPipeline::grid_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QStringList>("idFilter");
    QTest::addColumn<QStringList>("lines");
    // Each row: columns 0 to 9 joined by "|", then "|*" for a change mark or
    // "| " for a repeat.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("ids");

    const QString rowA = QStringLiteral("0x281|8|0x01|0x02|0x03|0x04|0x05|0x06|0x07|0x08");
    const QString rowB = QStringLiteral("0x3A0|2|0x10|0x20||||||");
    QTest::newRow("new identifiers go on top")
        << "valuemonitoron" << QStringList() << QStringList{A, B} << QStringList{rowB + "|*", rowA + "|*"}
        << QStringList{"0x281", "0x3A0"};
    QTest::newRow("a repeated frame marks its row with a space")
        << "valuemonitoron" << QStringList() << QStringList{A, A} << QStringList{rowA + "| "}
        << QStringList{"0x281"};
    QTest::newRow("a 3-byte frame over an 8-byte row keeps bytes 4 to 8")
        << "valuemonitoron" << QStringList() << QStringList{A, A3}
        << QStringList{"0x281|3|0x11|0x22|0x33|0x04|0x05|0x06|0x07|0x08|*"} << QStringList{"0x281"};
    QTest::newRow("the same 3-byte frame again still differs from the row")
        << "valuemonitoron" << QStringList() << QStringList{A, A3, A3}
        << QStringList{"0x281|3|0x11|0x22|0x33|0x04|0x05|0x06|0x07|0x08|*"} << QStringList{"0x281"};
    // Found without regard to case, but compared exactly for the mark.
    QTest::newRow("rows are found without regard to case")
        << "valuemonitoron" << QStringList() << QStringList{B, QStringLiteral("0x3a0 2 0x10 0x20")}
        << QStringList{"0x3a0|2|0x10|0x20|||||||*"} << QStringList{"0x3A0"};
    QTest::newRow("Update if exists with only the titles row adds nothing")
        << "valuemonitoron,onlyexists" << QStringList() << QStringList{A, B} << QStringList() << QStringList();
    QTest::newRow("Filters these IDs") << "valuemonitoron,strongfilter" << QStringList{"0x281"}
                                       << QStringList{A, B} << QStringList{rowB + "|*"} << QStringList{"0x3A0"};
    QTest::newRow("Show these IDs") << "valuemonitoron,onlystrong" << QStringList{"0x281"} << QStringList{A, B}
                                    << QStringList{rowA + "|*"} << QStringList{"0x281"};
    QTest::newRow("monitor released leaves the grid alone")
        << "listen" << QStringList() << QStringList{A} << QStringList() << QStringList{"0x281"};
}

void TestPipeline::grid()
{
    QFETCH(QString, switches);
    QFETCH(QStringList, idFilter);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, ids);

    WindowRig rig;
    QVERIFY(rig.ready());
    prepare(*rig.form, switches, idFilter);
    rig.form->PageControl1->setCurrentWidget(rig.form->valuesmonitortab);
    // One line at a time, each shown before the next: the views must be told
    // of every change a line makes to the grid, and then show the grid as it
    // holds it.
    QTableView* view = rig.form->StringGrid1;
    for (const QString& line : lines) {
        const qint64 before = rig.form->Serial->linesRead();
        rig.sendLines({line});
        QTRY_COMPARE(rig.form->Serial->linesRead(), before + 1);
        QTRY_VERIFY2(shownAsDrawnNow(view), qPrintable(line));
    }
    QTRY_VERIFY(rig.form->Statusbar->text().startsWith(QLatin1String("MSGs:")));
    QTRY_COMPARE(rig.form->gridModel->gridRowCount(), int(rows.size()) + 1);
    QTest::qWait(150);

    const GridModel& grid = *rig.form->gridModel;
    QCOMPARE(grid.gridRowCount(), int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c <= 9; ++c)
            cells << grid.cell(r + 1, c);
        const QString marker = grid.cell(r + 1, 10);
        cells << (marker == QLatin1String(" ") ? marker : marker.isEmpty() ? QStringLiteral("?") : "*");
        QCOMPARE(cells.join(QLatin1Char('|')), rows.at(r));
    }
    QCOMPARE(rig.form->idlistModel->lines(), ids);
}

void TestPipeline::annotationsOfNewRows()
{
    WindowRig rig;
    rig.folder.write(QStringLiteral("ids/0x281.id"), "Engine speed\r\n");
    rig.folder.write(QStringLiteral("notes/0x281note1.id"), "rpm / 4\r\n");
    rig.folder.write(QStringLiteral("notes/") + A + QStringLiteral("note2.id"), "idle\r\n");
    QVERIFY(rig.ready());
    applySwitches(*rig.form, QStringLiteral("valuemonitoron"));
    // An identifier that would name a file outside the folder is never read.
    rig.sendLines({A, QStringLiteral("0x/.. 1 0x01"), B});
    QTRY_COMPARE(rig.form->gridModel->gridRowCount(), 4);
    const GridModel& grid = *rig.form->gridModel;
    QCOMPARE(grid.cell(3, 0), QStringLiteral("0x281"));
    QCOMPARE(grid.cell(3, 11), QStringLiteral("Engine speed\r\n"));
    QCOMPARE(grid.cell(3, 12), QStringLiteral("rpm / 4\r\n"));
    QCOMPARE(grid.cell(3, 13), QStringLiteral("idle\r\n"));
    QCOMPARE(grid.cell(2, 0), QStringLiteral("0x/.."));
    QCOMPARE(grid.cell(2, 11), QString());
    QCOMPARE(grid.cell(1, 13), QString());
    // Another frame of the identifier empties note 2: it belongs to the
    // exact content.
    rig.sendLines({A3});
    QTRY_COMPARE(grid.cell(3, 1), QStringLiteral("3"));
    QCOMPARE(grid.cell(3, 13), QString());
    QCOMPARE(grid.cell(3, 11), QStringLiteral("Engine speed\r\n"));
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void TestPipeline::droppedLineStillScrollsAndShowsTheDot()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    applySwitches(*rig.form, QStringLiteral("listen,strongfilter,scrollcheck"));
    rig.form->idlistfilterModel->append(QStringLiteral("0x281"));
    rig.form->prmsgsModel->append(QStringLiteral("first"));
    rig.form->prmsgsModel->append(QStringLiteral("last"));
    QVERIFY(rig.form->readingstatus->isHidden());
    rig.sendLines({A});
    QTRY_VERIFY(!rig.form->readingstatus->isHidden());
    const QModelIndex current = rig.form->prmsgs->selectionModel()->currentIndex();
    QCOMPARE(current.row(), 1);
    QCOMPARE(rig.form->prmsgs->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(rig.form->prmsgsModel->count(), 2);
    QCOMPARE(rig.form->filtersModel->count(), 0);
}

void TestPipeline::counterTextAfterARunThatReadsNothing()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    rig.form->Statusbar->setText(QStringLiteral("stale"));
    rig.adapter.sendRaw("0x28");
    QTRY_COMPARE(rig.form->Statusbar->text(), counters(0, 0, 0));
}

void TestPipeline::handshakeLinesReachNoView()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    rig.adapter.setEchoEnabled(false);
    applySwitches(*rig.form, QStringLiteral("listen,valuemonitoron"));
    rig.sendLines({QStringLiteral("ZELTOR Tool"), QStringLiteral("CAN_ERROR"), C});
    QTRY_COMPARE(rig.form->prmsgsModel->count(), 1);
    QCOMPARE(rig.dialogs.messages(), QStringList{"Error on CAN Line of ZELTOR Tool"});
    QCOMPARE(rig.form->prmsgsModel->lines(), QStringList{C});
    QCOMPARE(rig.form->gridModel->gridRowCount(), 2);
}

void TestPipeline::missingFoldersDoNotStopReception()
{
    WindowRig rig(TestProgramFolder::Everything & ~(TestProgramFolder::Ids | TestProgramFolder::Notes));
    QVERIFY(rig.ready());
    applySwitches(*rig.form, QStringLiteral("listen,valuemonitoron"));
    rig.sendLines({A, B, A3});
    QTRY_COMPARE(rig.form->Statusbar->text(), counters(3, 2, 3));
    QCOMPARE(rig.form->gridModel->gridRowCount(), 3);
    QCOMPARE(rig.form->gridModel->cell(2, 1), QStringLiteral("3"));
    QVERIFY(rig.dialogs.shown.isEmpty());
}

QTEST_MAIN(TestPipeline)
#include "tst_pipeline.moc"
