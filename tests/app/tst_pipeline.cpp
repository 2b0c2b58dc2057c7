// Received lines through the window: the message list, the filter list, the
// ID list and the value monitor, with lines delivered over the pty.
#include "gridmodel.h"
#include "imagecompare.h"
#include "linelistmodel.h"
#include "listclicks.h"
#include "seriallink.h"
#include "windowrig.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fills all eight bytes, and A3 is a shorter frame of the same identifier, for overwriting a row
// in part. B has a letter in its identifier, for the checks on upper and lower case.
const QString A = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
const QString A3 = QStringLiteral("0x281 3 0x11 0x22 0x33");
const QString B = QStringLiteral("0x3A0 2 0x10 0x20");
const QString C = QStringLiteral("0x1F4 1 0x7E");

// "listen,-filterit" presses or ticks listen and clears filterit.
void applySwitches(TForm1& form, const QString& switches)
{
    // name is a copy, as the leading minus is cut off below. Empty parts are skipped, so an empty
    // string changes no switch at all.
    for (QString name : switches.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const bool on = !name.startsWith(QLatin1Char('-'));
        if (!on)
            name.remove(0, 1);
        // Buttons are looked up before actions, so a name can stand for either kind. setChecked()
        // does nothing if the state is already the one asked for.
        if (auto* button = form.findChild<QAbstractButton*>(name))
            button->setChecked(on);
        else if (auto* action = form.findChild<QAction*>(name))
            action->setChecked(on);
        else
            QFAIL(qPrintable(QStringLiteral("no switch ") + name));
    }
}

// The identifiers go straight into the list's model. Call this before sending lines, since both
// the switches and the ID filter decide what happens to a line on arrival.
void prepare(TForm1& form, const QString& switches, const QStringList& idFilter)
{
    applySwitches(form, switches);
    for (const QString& id : idFilter)
        listModel(form, "idlistfilter")->append(id);
}

// A field of /proc/self/status, in bytes.
qint64 statusBytes(const char* field)
{
    // Give the field with its colon. A line such as "VmRSS:   1234 kB" loses the field name, is
    // trimmed to "1234 kB" and gives 1234 * 1024 = 1263616. The result is -1 if the file cannot be
    // read or has no such field.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read to its end rather than by size.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The peak (VmHWM) starts over from the memory in use now.
bool resetPeakMemory()
{
    // refs is closed when the function returns, which also writes out its buffer, so the peak has
    // been reset before the caller takes its next reading. This needs Linux's /proc.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The IDs come before the filters here, while the columns of lists_data() have the filters first.
// Mind the order when passing the sizes.
QString counters(int messages, int ids, int filters)
{
    return QStringLiteral("MSGs: %1 IDs: %2 Filters: %3").arg(messages).arg(ids).arg(filters);
}

} // namespace

// Every test sends its lines through the simulated adapter and then looks at the window's models
// and status bar. The two table-driven ones, lists() and grid(), run once for each row of their
// _data() function with a new window each time.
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
    void longLineKeptWhole_data();
    void longLineKeptWhole();
};

void TestPipeline::lists_data()
{
    // The column names and types have to match the QFETCH lines of lists(), and the values of each
    // row follow this order: switches, ID filter and lines as input, then the three lists
    // expected.
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QStringList>("idFilter");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("ids");

    // With the initial settings a line already in the filter list is not shown again, so the
    // second and the last A are dropped.
    QTest::newRow("initial settings: only lines not seen before")
        << "listen" << QStringList() << QStringList{A, A, B, A} << QStringList{A, B} << QStringList{A, B}
        << QStringList{"0x281", "0x3A0"};
    QTest::newRow("Filter! off: every line shown, each recorded once")
        << "listen,-filterit" << QStringList() << QStringList{A, A} << QStringList{A, A} << QStringList{A}
        << QStringList{"0x281"};
    // Only a line equal to the one just before it is held back. The last A follows a B and is
    // shown again, while the filter list still records A once.
    QTest::newRow("do not repeat, Filter! off")
        << "listen,-filterit,dontrepeat" << QStringList() << QStringList{A, A, B, A} << QStringList{A, B, A}
        << QStringList{A, B} << QStringList{"0x281", "0x3A0"};
    // The dropped frame leaves no trace in the filter list or the ID list either.
    QTest::newRow("Filters these IDs drops the identifier everywhere")
        << "listen,valuemonitoron,strongfilter" << QStringList{"0x281"} << QStringList{A, B} << QStringList{B}
        << QStringList{B} << QStringList{"0x3A0"};
    // An empty ID filter lets no identifier through, so neither the messages nor the ID list get
    // anything. Recording in the filter list happens regardless.
    QTest::newRow("Show these IDs with an empty ID filter list still records each new line")
        << "listen,onlystrong" << QStringList() << QStringList{A, B, A} << QStringList() << QStringList{A, B}
        << QStringList();
    // The filter's "0x3a0" matches the received 0x3A0, so letter case does not count. A is
    // recorded in the filter list although it is not shown.
    QTest::newRow("Show these IDs lets its identifiers through")
        << "listen,onlystrong" << QStringList{"0x3a0"} << QStringList{A, B} << QStringList{B} << QStringList{A, B}
        << QStringList{"0x3A0"};
    QTest::newRow("filter list matches without regard to case")
        << "listen" << QStringList() << QStringList{A, A.toLower().replace("0x", "0x")} << QStringList{A}
        << QStringList{A} << QStringList{"0x281"};
    // Filter! is still on, but it works from the filter list. As nothing is added there, the
    // second A is not known and is shown too.
    QTest::newRow("Add all new off: nothing recorded, nothing filtered")
        << "listen,-checkaddtofilter" << QStringList() << QStringList{A, A} << QStringList{A, A} << QStringList()
        << QStringList{"0x281"};
    QTest::newRow("Add IDs off") << "listen,-addids" << QStringList() << QStringList{A, B} << QStringList{A, B}
                                 << QStringList{A, B} << QStringList();
    // A frame line has to start with exactly "0x": a capital X, other text or a leading space is
    // enough to shut it out.
    QTest::newRow("lines that are not frames reach no list")
        << "listen" << QStringList() << QStringList{"0X281 1 0x01", "hello", " 0x281 1 0x01", C} << QStringList{C}
        << QStringList{C} << QStringList{"0x1F4"};
    // Three characters are enough to count as a frame, and the whole line then serves as the
    // identifier.
    QTest::newRow("short frame line gives a short identifier")
        << "listen" << QStringList() << QStringList{"0x2"} << QStringList{"0x2"} << QStringList{"0x2"}
        << QStringList{"0x2"};
    // No switch is set at all. The lines are still read, so the status bar shows three zeros.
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
    // A text the window would not write itself. It proves that the counters were written after the
    // lines were sent, which matters most for the row that expects zeros.
    control<QLabel>(*rig.form, "Statusbar")->setText(QStringLiteral("before"));
    rig.sendLines(lines);

    const QString expected = counters(int(messages.size()), int(ids.size()), int(filters.size()));
    QTRY_COMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), expected);
    // The counters are already right; this leaves time for an entry that should not come, and the
    // lists and the counters are then compared after it.
    QTest::qWait(150);
    QCOMPARE(listModel(*rig.form, "prmsgs")->lines(), messages);
    QCOMPARE(listModel(*rig.form, "filters")->lines(), filters);
    QCOMPARE(listModel(*rig.form, "idlist")->lines(), ids);
    QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), expected);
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

    // Ten cells make nine bars. B has two bytes, so the cells of bytes 3 to 8 are empty, which
    // gives the run of six bars at the end of rowB.
    const QString rowA = QStringLiteral("0x281|8|0x01|0x02|0x03|0x04|0x05|0x06|0x07|0x08");
    const QString rowB = QStringLiteral("0x3A0|2|0x10|0x20||||||");
    // The grid puts the newest identifier first, while the ID list keeps the order of arrival.
    QTest::newRow("new identifiers go on top")
        << "valuemonitoron" << QStringList() << QStringList{A, B} << QStringList{rowB + "|*", rowA + "|*"}
        << QStringList{"0x281", "0x3A0"};
    QTest::newRow("a repeated frame marks its row with a space")
        << "valuemonitoron" << QStringList() << QStringList{A, A} << QStringList{rowA + "| "}
        << QStringList{"0x281"};
    // The shorter frame overwrites the length and the first three bytes. The five cells behind
    // them keep the values of the earlier frame.
    QTest::newRow("a 3-byte frame over an 8-byte row keeps bytes 4 to 8")
        << "valuemonitoron" << QStringList() << QStringList{A, A3}
        << QStringList{"0x281|3|0x11|0x22|0x33|0x04|0x05|0x06|0x07|0x08|*"} << QStringList{"0x281"};
    // The new frame is compared with the whole row, where bytes 4 to 8 still hold 0x04 to 0x08.
    // The three bytes received never equal that, so the mark stays at "changed".
    QTest::newRow("the same 3-byte frame again still differs from the row")
        << "valuemonitoron" << QStringList() << QStringList{A, A3, A3}
        << QStringList{"0x281|3|0x11|0x22|0x33|0x04|0x05|0x06|0x07|0x08|*"} << QStringList{"0x281"};
    // Found without regard to case, but compared exactly for the mark.
    QTest::newRow("rows are found without regard to case")
        << "valuemonitoron" << QStringList() << QStringList{B, QStringLiteral("0x3a0 2 0x10 0x20")}
        << QStringList{"0x3a0|2|0x10|0x20|||||||*"} << QStringList{"0x3A0"};
    // No row exists to be updated, so the frames are passed over, and their identifiers do not
    // reach the ID list either.
    QTest::newRow("Update if exists with only the titles row adds nothing")
        << "valuemonitoron,onlyexists" << QStringList() << QStringList{A, B} << QStringList() << QStringList();
    QTest::newRow("Filters these IDs") << "valuemonitoron,strongfilter" << QStringList{"0x281"}
                                       << QStringList{A, B} << QStringList{rowB + "|*"} << QStringList{"0x3A0"};
    QTest::newRow("Show these IDs") << "valuemonitoron,onlystrong" << QStringList{"0x281"} << QStringList{A, B}
                                    << QStringList{rowA + "|*"} << QStringList{"0x281"};
    // The ID list is filled although the monitor is off, so it does not depend on the grid.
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
    // The page has to be the current one, as the loop below compares what the grid's view really
    // shows.
    control<QTabWidget>(*rig.form, "PageControl1")->setCurrentWidget(control<QWidget>(*rig.form, "valuesmonitortab"));
    // One line at a time, each shown before the next: the views must be told
    // of every change a line makes to the grid, and then show the grid as it
    // holds it.
    QTableView* view = control<QTableView>(*rig.form, "StringGrid1");
    for (const QString& line : lines) {
        // linesRead() is a running total, so the count before sending is the base to wait from.
        const qint64 before = control<SerialLink>(*rig.form, "Serial")->linesRead();
        rig.sendLines({line});
        QTRY_COMPARE(control<SerialLink>(*rig.form, "Serial")->linesRead(), before + 1);
        QTRY_VERIFY2(shownAsDrawnNow(view), qPrintable(line));
    }
    QTRY_VERIFY(control<QLabel>(*rig.form, "Statusbar")->text().startsWith(QLatin1String("MSGs:")));
    // The titles row counts as a row. Where no rows are expected the total is therefore 1, and the
    // wait below gives a wrong late row time to appear.
    QTRY_COMPARE(gridModel(*rig.form)->gridRowCount(), int(rows.size()) + 1);
    QTest::qWait(150);

    const GridModel& grid = *gridModel(*rig.form);
    QCOMPARE(grid.gridRowCount(), int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c <= 9; ++c)
            cells << grid.cell(r + 1, c);
        // Column 10 holds the mark. A space stands for a repeat, an empty cell becomes "?", which
        // no expected row contains, and any other text counts as a change mark.
        const QString marker = grid.cell(r + 1, 10);
        cells << (marker == QLatin1String(" ") ? marker : marker.isEmpty() ? QStringLiteral("?") : "*");
        QCOMPARE(cells.join(QLatin1Char('|')), rows.at(r));
    }
    // The ID list keeps the spelling it saw first: after 0x3A0 and 0x3a0 it holds 0x3A0, while the
    // grid's row has taken over the later text.
    QCOMPARE(listModel(*rig.form, "idlist")->lines(), ids);
}

void TestPipeline::annotationsOfNewRows()
{
    WindowRig rig;
    // Three files for one row: ids/ and note 1 are found by the identifier, note 2 by the whole
    // received line. They fill columns 11, 12 and 13, and have to exist before the frame arrives.
    rig.folder.write(QStringLiteral("ids/0x281.id"), "Engine speed\r\n");
    rig.folder.write(QStringLiteral("notes/0x281note1.id"), "rpm / 4\r\n");
    rig.folder.write(QStringLiteral("notes/") + A + QStringLiteral("note2.id"), "idle\r\n");
    QVERIFY(rig.ready());
    applySwitches(*rig.form, QStringLiteral("valuemonitoron"));
    // An identifier that would name a file outside the folder is never read.
    rig.sendLines({A, QStringLiteral("0x/.. 1 0x01"), B});
    // The titles row and three identifiers. The newest is on top, so B is row 1, the odd
    // identifier row 2 and 0x281 row 3.
    QTRY_COMPARE(gridModel(*rig.form)->gridRowCount(), 4);
    const GridModel& grid = *gridModel(*rig.form);
    QCOMPARE(grid.cell(3, 0), QStringLiteral("0x281"));
    // The file's text goes into the cell unchanged, line end included.
    QCOMPARE(grid.cell(3, 11), QStringLiteral("Engine speed\r\n"));
    QCOMPARE(grid.cell(3, 12), QStringLiteral("rpm / 4\r\n"));
    QCOMPARE(grid.cell(3, 13), QStringLiteral("idle\r\n"));
    // The odd identifier still gets its row like any other; just its annotations stay empty.
    QCOMPARE(grid.cell(2, 0), QStringLiteral("0x/.."));
    QCOMPARE(grid.cell(2, 11), QString());
    QCOMPARE(grid.cell(1, 13), QString());
    // Another frame of the identifier empties note 2: it belongs to the
    // exact content.
    rig.sendLines({A3});
    // The length cell tells that A3 has arrived. The row is updated where it stands and does not
    // move to the top, so row 3 is still the right one, and grid refers to the live model.
    QTRY_COMPARE(grid.cell(3, 1), QStringLiteral("3"));
    QCOMPARE(grid.cell(3, 13), QString());
    // The ids/ text goes by the identifier alone, so other content does not touch it.
    QCOMPARE(grid.cell(3, 11), QStringLiteral("Engine speed\r\n"));
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void TestPipeline::droppedLineStillScrollsAndShowsTheDot()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    // strongfilter together with 0x281 in the ID filter makes the window drop A. The two messages
    // added by hand give the list something to scroll to.
    applySwitches(*rig.form, QStringLiteral("listen,strongfilter,scrollcheck"));
    listModel(*rig.form, "idlistfilter")->append(QStringLiteral("0x281"));
    listModel(*rig.form, "prmsgs")->append(QStringLiteral("first"));
    listModel(*rig.form, "prmsgs")->append(QStringLiteral("last"));
    // isHidden() tells whether the widget itself was hidden, whichever page is in front;
    // isVisible() would also depend on its parents.
    QVERIFY(control<QWidget>(*rig.form, "readingstatus")->isHidden());
    rig.sendLines({A});
    QTRY_VERIFY(!control<QWidget>(*rig.form, "readingstatus")->isHidden());
    const QModelIndex current = control<QAbstractItemView>(*rig.form, "prmsgs")->selectionModel()->currentIndex();
    // Row 1 is the last of the two messages, so the list went to its end although no entry was
    // added.
    QCOMPARE(current.row(), 1);
    QCOMPARE(control<QAbstractItemView>(*rig.form, "prmsgs")->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(listModel(*rig.form, "prmsgs")->count(), 2);
    QCOMPARE(listModel(*rig.form, "filters")->count(), 0);
}

void TestPipeline::counterTextAfterARunThatReadsNothing()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    control<QLabel>(*rig.form, "Statusbar")->setText(QStringLiteral("stale"));
    // There is no line end, so the window receives characters but no complete line. The counters
    // are written all the same, replacing the stale text.
    rig.adapter.sendRaw("0x28");
    QTRY_COMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), counters(0, 0, 0));
}

void TestPipeline::handshakeLinesReachNoView()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    rig.adapter.setEchoEnabled(false);
    applySwitches(*rig.form, QStringLiteral("listen,valuemonitoron"));
    rig.sendLines({QStringLiteral("ZELTOR Tool"), QStringLiteral("CAN_ERROR"), C});
    // C is sent last, so once it is listed the two lines before it have been dealt with as well.
    QTRY_COMPARE(listModel(*rig.form, "prmsgs")->count(), 1);
    // Exactly one message: the error line brings up a dialog and the name line does not.
    QCOMPARE(rig.dialogs.messages(), QStringList{"Error on CAN Line of ZELTOR Tool"});
    QCOMPARE(listModel(*rig.form, "prmsgs")->lines(), QStringList{C});
    // The titles row and the one for C.
    QCOMPARE(gridModel(*rig.form)->gridRowCount(), 2);
}

void TestPipeline::missingFoldersDoNotStopReception()
{
    // The program folder is made with everything except the ids and notes folders, in which the
    // annotations of a new row are looked up.
    WindowRig rig(TestProgramFolder::Everything & ~(TestProgramFolder::Ids | TestProgramFolder::Notes));
    QVERIFY(rig.ready());
    applySwitches(*rig.form, QStringLiteral("listen,valuemonitoron"));
    rig.sendLines({A, B, A3});
    // Three different lines make three messages and three filter entries, but A and A3 share an
    // identifier, which leaves two IDs.
    QTRY_COMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), counters(3, 2, 3));
    QCOMPARE(gridModel(*rig.form)->gridRowCount(), 3);
    // Row 2 is 0x281, below the newer 0x3A0; its length is 3 because A3 has overwritten A.
    QCOMPARE(gridModel(*rig.form)->cell(2, 1), QStringLiteral("3"));
    QVERIFY(rig.dialogs.shown.isEmpty());
}


void TestPipeline::longLineKeptWhole_data()
{
    // The shorter line tests mainly the fixed allowance. With the longer one the factor dominates,
    // so a few copies too many, or growth faster than the length, will show.
    QTest::addColumn<qsizetype>("bytes");
    QTest::newRow("1 MB") << qsizetype(1000000);
    QTest::newRow("50 MB") << qsizetype(50000000);
}

// A frame line of megabytes is kept whole in both lists and their files,
// and handling it (arrival, the lists' repaints, page switches, a click that
// hands it to the composer) takes memory of a small multiple of its length.
void TestPipeline::longLineKeptWhole()
{
    QFETCH(qsizetype, bytes);
    // The memory a line may take beyond its length times this, for the
    // window's own allocations (paint buffers, fonts).
    constexpr qsizetype kFactor = 10;
    // 16 MiB, or 16777216 bytes. The 1 MB line may thus take about 26.8 MB and the 50 MB line
    // about 517 MB. A QString needs two bytes per character, so one copy of the text already uses
    // two of the ten.
    constexpr qint64 kSlack = 16 << 20;

    WindowRig rig;
    QVERIFY(rig.ready());
    prepare(*rig.form, QStringLiteral("listen"), {});
    control<QTabWidget>(*rig.form, "PageControl1")->setCurrentWidget(control<QWidget>(*rig.form, "messagelisttab"));
    QTest::qWait(50);

    // "0x7FF 8 ", then N bytes: a frame's eight bytes, then printable filler.
    QByteArray line = "0x7FF 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 ";
    // Reserved in one go, as the loop adds a single character at a time up to many megabytes.
    line.reserve(8 + bytes + 2);
    // The filler runs through 0x21 to 0x7E, the printable characters without the space. It can
    // neither end the line nor start another field, and each character is one Latin-1 byte.
    for (qsizetype i = 0; line.size() < 8 + bytes; ++i)
        line.append(char(0x21 + i % 94));
    rig.adapter.sendRaw(line + "\r\n");
    const QString text = QString::fromLatin1(line);
    // Frees the test's own byte copy before the baseline is read, so that its memory is not part
    // of the figure the peak is compared with.
    line = QByteArray();

    // The peak is reset and the baseline read before the event loop runs in the wait below, so the
    // arrival of the line falls within the measured stretch.
    QVERIFY(resetPeakMemory());
    const qint64 before = statusBytes("VmRSS:");
    QTRY_COMPARE_WITH_TIMEOUT(listModel(*rig.form, "prmsgs")->count(), 1, 120000);
    QTest::qWait(300);
    // Goes by way of the first page back to the message list, so that the list is painted again
    // with the long line in it.
    for (QWidget* page : {control<QTabWidget>(*rig.form, "PageControl1")->widget(0), control<QWidget>(*rig.form, "messagelisttab")}) {
        control<QTabWidget>(*rig.form, "PageControl1")->setCurrentWidget(page);
        QTest::qWait(250);
    }
    clickRow(control<QAbstractItemView>(*rig.form, "prmsgs"), 0);
    QTest::qWait(250);
    // The highest memory use since the reset, less what was in use then. The click above comes
    // before this reading, so handing the line to the composer is counted too.
    const qint64 taken = statusBytes("VmHWM:") - before;
    QVERIFY2(taken < kFactor * text.size() + kSlack,
             qPrintable(QStringLiteral("%1 bytes for a line of %2").arg(taken).arg(text.size())));

    // Compared with a plain ==, so a failure does not try to print a text of megabytes.
    QVERIFY(listModel(*rig.form, "prmsgs")->text(0) == text);
    QVERIFY(listModel(*rig.form, "filters")->text(0) == text);
    QCOMPARE(listModel(*rig.form, "idlist")->lines(), QStringList{"0x7FF"});
    QVERIFY(rig.dialogs.shown.isEmpty());

    // The composer holds as much of it as its field takes, and its fields
    // read the frame at the start.
    const int held = control<QLineEdit>(*rig.form, "newcommand")->maxLength();
    QCOMPARE(control<QLineEdit>(*rig.form, "newcommand")->text(), text.left(held));
    // The composer shows decimal numbers: 0x7FF is 7 * 256 + 255 = 2047. The data bytes below are
    // padded to three digits, 001 to 008.
    QCOMPARE(control<QLineEdit>(*rig.form, "idmsg")->text(), QStringLiteral("2047"));
    QCOMPARE(control<QLineEdit>(*rig.form, "lenbytes")->text(), QStringLiteral("8"));
    for (int k = 0; k < 8; ++k)
        QCOMPARE(control<QLineEdit>(*rig.form, QStringLiteral("hexmsg%1").arg(k + 1))->text(), QStringLiteral("00%1").arg(k + 1));
    // A second click writes the text the field already holds: no new parse.
    control<QLineEdit>(*rig.form, "idmsg")->setText(QStringLiteral("0641"));
    clickRow(control<QAbstractItemView>(*rig.form, "prmsgs"), 0);
    QCOMPARE(control<QLineEdit>(*rig.form, "idmsg")->text(), QStringLiteral("0641"));
    // Emptied first, because the filter list holds the same text: otherwise the check would pass
    // even if the click on that list did nothing.
    control<QLineEdit>(*rig.form, "newcommand")->clear();
    clickRow(control<QAbstractItemView>(*rig.form, "filters"), 0);
    QCOMPARE(control<QLineEdit>(*rig.form, "newcommand")->text(), text.left(held));

    // Saved whole, each list to its own file.
    QTemporaryDir out;
    // The action's name doubles as the file name, so the second save does not overwrite the first.
    for (const char* action : {"savelist", "savefilters"}) {
        const QString path = out.filePath(QString::fromLatin1(action));
        // The answer has to be in place before the action is triggered, since the file dialog is
        // asked for while trigger() runs.
        rig.dialogs.fileAnswers = {path};
        rig.form->findChild<QAction*>(action)->trigger();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Each list holds one entry, so its file is the full line followed by a single line end.
        QVERIFY2(saved.readAll() == text.toLatin1() + "\r\n", action);
    }
    QCOMPARE(rig.dialogs.errors(), QStringList());
}

QTEST_MAIN(TestPipeline)
#include "tst_pipeline.moc"
