// The value monitor's view-only parts through the window: byte highlights,
// the figures beside the grid, the plot, what is remembered of them, and
// that none of them reaches the grid's data or its archives.
#include "gridfile.h"
#include "gridmodel.h"
#include "monitorviews.h"
#include "plotpanel.h"
#include "seriallink.h"
#include "trafficsource.h"
#include "windowrig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QChart>
#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <QWheelEvent>

namespace {

// Frames of 0x281 with a counting first byte, and every fourth one 0x300.
class CountingSource : public TrafficSource
{
public:
    // The counter is raised before it is used, so the lines run 1, 2, 3 as 0x281 and the 4th as
    // 0x300. Of 400 lines, 300 are 0x281 and 100 are 0x300, the totals the figures test expects.
    bool next(QByteArray& line) override
    {
        ++m_n;
        // Two hex digits, padded on the left: 5 gives "05" and 10 gives "0a". The value wraps at
        // 256 and skips the multiples of 4, which go to 0x300.
        line = m_n % 4 == 0 ? QByteArray("0x300 1 0x00")
                            : QByteArray("0x281 2 0x") + QByteArray::number(m_n % 256, 16).rightJustified(2, '0')
                                  + " 0x55";
        // There is no end of traffic here: a test that uses this source has to set a traffic limit
        // on the adapter to get a known number of frames.
        return true;
    }

private:
    int m_n = 0;
};

// The page is brought to the front first, because a widget on a tab page that is not current
// counts as not visible and its pixels are not painted.
void showMonitor(WindowRig& rig)
{
    control<QTabWidget>(*rig.form, "PageControl1")->setCurrentWidget(control<QWidget>(*rig.form, "valuesmonitortab"));
    rig.click(control<QPushButton>(*rig.form, "valuemonitoron"));
}

// Turns a view of the grid header's menu on or off, as a user picks it there.
void pick(TForm1& form, const char* action, bool on)
{
    // A failed check in here returns from this helper alone. The calling test is marked as failed
    // but goes on with its next line.
    QHeaderView* header = control<QTableView>(form, "StringGrid1")->horizontalHeader();
    // With this policy Qt builds the context menu from the header's own actions(), so being in
    // that list is what puts the action in the menu.
    QCOMPARE(header->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* a = control<QAction>(form, action);
    QVERIFY(header->actions().contains(a));
    // trigger() flips a checkable action, so it is left out when the state is already right. It
    // also emits triggered(), as a pick from the menu does, which setChecked() would not.
    if (a->isChecked() != on)
        a->trigger();
}

// findRow() counts the titles row as row 0, while the model's indexes start at the first data row.
// An identifier found in row 1 is therefore at index row 0.
QModelIndex gridIndex(TForm1& form, const QString& id, int column)
{
    return gridModel(form)->index(gridModel(form)->findRow(id) - 1, column);
}

QString figure(TForm1& form, const QString& id, int column)
{
    auto* figures = control<QTableView>(form, "idFigures");
    return figures->model()->index(gridModel(form)->findRow(id) - 1, column).data().toString();
}

// Keeps the values in their order and drops the x positions, which depend on when the frames
// arrived and so cannot be compared with fixed numbers.
QList<double> ys(const QLineSeries* series)
{
    QList<double> out;
    for (const QPointF& p : series->points())
        out << p.y();
    return out;
}

} // namespace

// Each test builds its own window and program folder, so nothing carries over from one to the
// next. Lines arrive through the event loop, hence the QTRY checks after sending: a plain check
// would run before the window has read anything.
class TestMonitorViews : public QObject
{
    Q_OBJECT
private slots:
    void byteHighlights();
    void figuresOfAKnownRate();
    void choicesOutliveARestart();
    void plotOfAKnownSequence();
    void clearAllArchivesTheGridAlone();
};

void TestMonitorViews::byteHighlights()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    showMonitor(rig);
    rig.sendLines({QStringLiteral("0x281 3 0x10 0x20 0x30")});
    // The first frame has to be in the grid before the second is sent, since the colours come from
    // comparing the two: 0x10 to 0x11 rises, 0x20 to 0x1F falls and 0x30 stays.
    QTRY_COMPARE(gridModel(*rig.form)->cell(1, 2), QStringLiteral("0x10"));
    rig.sendLines({QStringLiteral("0x281 3 0x11 0x1F 0x30")});
    QTRY_COMPARE(gridModel(*rig.form)->cell(1, 2), QStringLiteral("0x11"));

    auto* grid = control<QTableView>(*rig.form, "StringGrid1");
    // The highlighting lives in the grid's item delegate, not in its model, so the cells' data
    // stays as received.
    auto* highlights = qobject_cast<ByteHighlights*>(grid->itemDelegate());
    QVERIFY(highlights);
    // Column 0 is the identifier and column 1 the length, so byte n stands in column n + 1:
    // columns 2, 3 and 4 are the three bytes of the frame.
    const QModelIndex up = gridIndex(*rig.form, QStringLiteral("0x281"), 2);
    const QModelIndex down = gridIndex(*rig.form, QStringLiteral("0x281"), 3);
    const QModelIndex same = gridIndex(*rig.form, QStringLiteral("0x281"), 4);
    // The colours and the picture are taken together, ahead of all the checks on them, because the
    // highlights fade with time.
    const QColor upColour = highlights->background(up);
    const QColor downColour = highlights->background(down);
    // As painted: the cell's own pixels take the colour.
    const QImage shown = grid->viewport()->grab().toImage();
    QVERIFY(upColour.isValid());
    QVERIFY(downColour.isValid());
    QVERIFY2(upColour.green() > upColour.red(), qPrintable(upColour.name()));
    QVERIFY2(downColour.red() > downColour.green(), qPrintable(downColour.name()));
    // Two pixels in from the corner keeps the sample off the cell's edge. The margin of 30 asked
    // for below makes a white or grey cell fail, as its channels are about equal.
    const QColor upPixel = shown.pixelColor(grid->visualRect(up).topLeft() + QPoint(2, 2));
    const QColor downPixel = shown.pixelColor(grid->visualRect(down).topLeft() + QPoint(2, 2));
    QVERIFY2(upPixel.green() > upPixel.red() + 30, qPrintable(upPixel.name()));
    QVERIFY2(downPixel.red() > downPixel.green() + 30, qPrintable(downPixel.name()));
    // The byte that stayed: no colour, greyed as never changed; the changed
    // ones are not greyed.
    QVERIFY(!highlights->background(same).isValid());
    QVERIFY(highlights->greyed(same));
    QVERIFY(!highlights->greyed(up));
    QVERIFY(!highlights->greyed(down));
    // The texts are the grid's, as received.
    QCOMPARE(up.data().toString(), QStringLiteral("0x11"));
    QCOMPARE(down.data().toString(), QStringLiteral("0x1F"));
    QCOMPARE(same.data().toString(), QStringLiteral("0x30"));

    // The colours fade; the greyed text stays.
    QTRY_VERIFY(!highlights->background(up).isValid());
    // Both bytes changed in the same frame, so once the first colour has gone the second is
    // checked without a further wait.
    QVERIFY(!highlights->background(down).isValid());
    QVERIFY(highlights->greyed(same));
    // Turned off: nothing painted over the bytes.
    rig.sendLines({QStringLiteral("0x281 3 0x12 0x1F 0x30")});
    // A fresh change, 0x11 to 0x12, gives the byte a live colour again. Without it the check after
    // switching off would pass merely because the old colour had faded.
    QTRY_COMPARE(gridModel(*rig.form)->cell(1, 2), QStringLiteral("0x12"));
    QVERIFY(highlights->background(up).isValid());
    pick(*rig.form, "byteHighlights", false);
    QVERIFY(!highlights->background(up).isValid());
    // Switching off takes away the greying as well as the colours.
    QVERIFY(!highlights->greyed(same));
}

// Feeds a steady, known mix of two identifiers and checks the figures twice: rate and period while
// frames still come, the counts once the traffic has ended.
void TestMonitorViews::figuresOfAKnownRate()
{
    WindowRig rig;
    // From the speed token on, as the adapter does.
    rig.adapter.setTrafficSource(std::make_unique<CountingSource>());
    rig.adapter.setPacing(Pacer::Mode::FramesPerSecond, 80);  // 0x281 at 60/s, 0x300 at 20/s
    // 400 frames at 80 per second last about five seconds, which leaves time to read the rates
    // before the traffic stops.
    rig.adapter.setTrafficLimit(400);
    control<QTabWidget>(*rig.form, "PageControl1")->setCurrentWidget(control<QWidget>(*rig.form, "valuesmonitortab"));
    // The monitor is switched on before the adapter is connected, as the exact totals below need
    // the very first frame to be counted.
    rig.click(control<QPushButton>(*rig.form, "valuemonitoron"));
    for (const char* column : {"framesColumn", "rateColumn", "periodColumn", "sinceColumn"})
        pick(*rig.form, column, true);
    QVERIFY(control<QTableView>(*rig.form, "idFigures")->isVisible());
    QVERIFY(rig.start());
    QVERIFY(rig.connectAndWait());

    // Past the rate's window, while frames still come.
    QTRY_VERIFY_WITH_TIMEOUT(figure(*rig.form, "0x281", FiguresModel::Frames).toInt() >= 220, 10000);
    // Read at about 220 of 300 frames: 80 are still to come, over a second of traffic at 60 per
    // second, so the rate is not yet falling off.
    const double rate = figure(*rig.form, "0x281", FiguresModel::Rate).toDouble();
    const double period = figure(*rig.form, "0x281", FiguresModel::Period).toDouble();
    const double otherRate = figure(*rig.form, "0x300", FiguresModel::Rate).toDouble();
    // The tolerance is one tenth throughout: 54 to 66 frames per second here, 16.7 ms give or take
    // 1.7 for the period, and 18 to 22 for the other identifier.
    QVERIFY2(qAbs(rate - 60) <= 6, qPrintable(QString::number(rate)));
    QVERIFY2(qAbs(period - 1000.0 / 60) <= 1000.0 / 60 / 10, qPrintable(QString::number(period)));
    QVERIFY2(qAbs(otherRate - 20) <= 2, qPrintable(QString::number(otherRate)));

    // All of them counted, and the rows' figures follow their rows when
    // the grid is sorted.
    QTRY_COMPARE_WITH_TIMEOUT(figure(*rig.form, "0x281", FiguresModel::Frames), QStringLiteral("300"), 10000);
    QTRY_COMPARE(figure(*rig.form, "0x300", FiguresModel::Frames), QStringLiteral("100"));
    // 0x281 came first, but a new identifier goes on top, so 0x300 has pushed it down to row 2.
    // The click on Button4 sorts the grid and brings it to row 1.
    QCOMPARE(gridModel(*rig.form)->findRow(QStringLiteral("0x281")), 2);
    rig.click(control<QPushButton>(*rig.form, "Button4"));
    QCOMPARE(gridModel(*rig.form)->findRow(QStringLiteral("0x281")), 1);
    // figure() looks the row up again, so these two would come out swapped if the figures had
    // stayed in place while the rows moved.
    QCOMPARE(figure(*rig.form, "0x281", FiguresModel::Frames), QStringLiteral("300"));
    QCOMPARE(figure(*rig.form, "0x300", FiguresModel::Frames), QStringLiteral("100"));
    // Since the last frame: it grows once the traffic has stopped.
    QTRY_VERIFY(figure(*rig.form, "0x281", FiguresModel::SinceLast).toDouble() >= 1.0);
    // With all four figures shown the grid's model still has its 14 columns: the figures are not
    // part of it.
    QCOMPARE(gridModel(*rig.form)->columnCount(), 14);
}

// Two windows are opened one after the other on the same program folder. The first is destroyed at
// the end of the inner block, so the second has to find the choices where they were stored.
void TestMonitorViews::choicesOutliveARestart()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    {
        TForm1 form(folder.path(), &dialogs);
        form.show();
        QVERIFY(!control<QTableView>(form, "idFigures")->isVisible());
        // All four are turned on and two of them off again, so the state to be remembered is a
        // mixture. A window that restored everything as shown, or everything as hidden, would
        // fail.
        for (const char* column : {"framesColumn", "rateColumn", "periodColumn", "sinceColumn"})
            pick(form, column, true);
        pick(form, "rateColumn", false);
        pick(form, "sinceColumn", false);
        pick(form, "byteHighlights", false);
    }
    TForm1 form(folder.path(), &dialogs);
    form.show();
    // isVisible() below needs the page to be the current one, whatever the remembered choices are.
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "valuesmonitortab"));
    auto* figures = control<QTableView>(form, "idFigures");
    QVERIFY(figures->isVisible());
    // isColumnHidden() is the reverse of the choice: false for the columns left on, true for the
    // two turned off.
    QCOMPARE(figures->isColumnHidden(FiguresModel::Frames), false);
    QCOMPARE(figures->isColumnHidden(FiguresModel::Rate), true);
    QCOMPARE(figures->isColumnHidden(FiguresModel::Period), false);
    QCOMPARE(figures->isColumnHidden(FiguresModel::SinceLast), true);
    // The menu's check marks have to agree with the columns, or the next pick would turn a column
    // the wrong way.
    QCOMPARE(control<QAction>(form, "rateColumn")->isChecked(), false);
    QCOMPARE(control<QAction>(form, "framesColumn")->isChecked(), true);
    QCOMPARE(control<QAction>(form, "byteHighlights")->isChecked(), false);
    // The delegate stays installed when the highlights are off; it is merely disabled.
    QVERIFY(!qobject_cast<ByteHighlights*>(control<QTableView>(form, "StringGrid1")->itemDelegate())->isEnabled());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMonitorViews::plotOfAKnownSequence()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    showMonitor(rig);
    // These frames arrive before the plot is opened and before a row is chosen, yet the plot shows
    // them all further down. Values are therefore kept for each of the two identifiers from the
    // start, not from the moment one is plotted.
    rig.sendLines({QStringLiteral("0x281 2 0x01 0x10"), QStringLiteral("0x300 1 0x99"),
                   QStringLiteral("0x281 2 0x02 0x0F"), QStringLiteral("0x281 2 0x03 0x0E")});
    QTRY_COMPARE(gridModel(*rig.form)->cell(gridModel(*rig.form)->findRow(QStringLiteral("0x281")), 2),
                 QStringLiteral("0x03"));
    auto* grid = control<QTableView>(*rig.form, "StringGrid1");
    const QModelIndex row = gridIndex(*rig.form, QStringLiteral("0x281"), 0);
    // The chosen row decides which identifier is plotted. The click goes to the viewport, since
    // that is the widget in which an item view receives its mouse events.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(row).center());
    pick(*rig.form, "showPlot", true);
    auto* plot = control<PlotPanel>(*rig.form, "plotPanel");
    QVERIFY(plot->isVisible());
    // Two bytes: their lines and entries, and only their 16-bit values.
    auto* word = control<QComboBox>(*rig.form, "plotWord");
    // Two byte orders of bytes 1-2, plus the one entry that remains when a frame has no 16-bit
    // value to offer.
    QTRY_COMPARE(word->count(), 3);
    // findText() gives -1 for a text that is not in the list. Bytes 2-3 would need a third byte,
    // which this frame does not have.
    QVERIFY(word->findText(QStringLiteral("Bytes 2-3 big-endian")) < 0);
    word->setCurrentIndex(word->findText(QStringLiteral("Bytes 1-2 big-endian")));

    QTRY_COMPARE(ys(plot->byteSeries(0)), (QList<double>{1, 2, 3}));
    QCOMPARE(plot->identifier(), QStringLiteral("0x281"));
    QCOMPARE(ys(plot->byteSeries(1)), (QList<double>{16, 15, 14}));
    for (int k = 0; k < 8; ++k) {
        // Eight byte lines exist whatever the frame's length; those past its end are hidden
        // together with their legend entries.
        QCOMPARE(plot->byteSeries(k)->isVisible(), k < 2);
        QCOMPARE(plot->legendEntry(plot->byteSeries(k))->isVisible(), k < 2);
    }
    // Big-endian takes byte 1 as the high one: 0x01 and 0x10 give 0x0110, or 272. Little-endian,
    // further down, turns the same pair into 0x1001, or 4097.
    QTRY_COMPARE(ys(plot->wordSeries()), (QList<double>{0x0110, 0x020F, 0x030E}));
    QVERIFY(plot->wordSeries()->isVisible());
    word->setCurrentIndex(word->findText(QStringLiteral("Bytes 1-2 little-endian")));
    QTRY_COMPARE(ys(plot->wordSeries()), (QList<double>{0x1001, 0x0F02, 0x0E03}));

    // Frozen, it keeps what it shows; let go, it follows again.
    control<QCheckBox>(*rig.form, "plotFreeze")->setChecked(true);
    rig.sendLines({QStringLiteral("0x281 2 0x04 0x0D")});
    QTRY_COMPARE(gridModel(*rig.form)->cell(gridModel(*rig.form)->findRow(QStringLiteral("0x281")), 2),
                 QStringLiteral("0x04"));
    // A fixed wait, because the plot is expected not to change: a QTRY check would pass at once,
    // before a wrong redraw had a chance to happen.
    QTest::qWait(300);
    QCOMPARE(ys(plot->byteSeries(0)), (QList<double>{1, 2, 3}));
    control<QCheckBox>(*rig.form, "plotFreeze")->setChecked(false);
    // The 4 arrived while the plot was frozen. Freezing stops the drawing, not the recording, so
    // the value appears on release.
    QTRY_COMPARE(ys(plot->byteSeries(0)), (QList<double>{1, 2, 3, 4}));

    // A legend entry turns its line off and on again; the entry stays.
    QLineSeries* second = plot->byteSeries(1);
    QAbstractButton* entry = plot->legendEntry(second);
    // The click lands 8 pixels from the left edge at mid height, so it does not depend on how wide
    // the entry is laid out.
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(8, entry->height() / 2));
    QVERIFY(!second->isVisible());
    QVERIFY(entry->isVisible());
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(8, entry->height() / 2));
    QVERIFY(second->isVisible());

    // Zoomed, the plot holds its view as Freeze does, also once the page's
    // tick has nothing else to do; a double click follows the bus again.
    auto* view = control<QChartView>(*rig.form, "plotView");
    // At the right end, where the newest frames are.
    const QRectF area = view->chart()->plotArea();
    // The plot area is in the chart's own coordinates, so the point goes from chart to scene and
    // from scene to viewport pixels. It lies 2 pixels inside the right edge.
    const QPoint newest = view->mapFromScene(view->chart()->mapToScene(QPointF(area.right() - 2, area.center().y())));
    // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user.
    QWheelEvent wheel(newest, view->viewport()->mapToGlobal(newest), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers at once, so the effects of the zoom can be checked without waiting.
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(control<QCheckBox>(*rig.form, "plotFreeze")->isChecked());
    // The unzoomed axis spans 30, as checked after the double click, so anything less means the
    // view was narrowed.
    QVERIFY(plot->timeAxis()->max() - plot->timeAxis()->min() < 30);
    rig.sendLines({QStringLiteral("0x281 2 0x05 0x0C")});
    QTRY_COMPARE(gridModel(*rig.form)->cell(gridModel(*rig.form)->findRow(QStringLiteral("0x281")), 2),
                 QStringLiteral("0x05"));
    // The timer stops when the page has nothing left to update. The check that follows then covers
    // the state at rest: the frame with 0x05 is in the grid and the plot still ends at 4.
    QTRY_VERIFY(!control<QTimer>(*rig.form, "monitorTimer")->isActive());
    QCOMPARE(ys(plot->byteSeries(0)), (QList<double>{1, 2, 3, 4}));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, newest);
    QVERIFY(!control<QCheckBox>(*rig.form, "plotFreeze")->isChecked());
    // One double click undoes both effects of the wheel: Freeze is cleared, so the held-back 5
    // appears, and the axis returns to its full span.
    QTRY_COMPARE(ys(plot->byteSeries(0)), (QList<double>{1, 2, 3, 4, 5}));
    QCOMPARE(plot->timeAxis()->max() - plot->timeAxis()->min(), 30.0);

    // Another row, another identifier: one byte, no 16-bit value to offer.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(gridIndex(*rig.form, QStringLiteral("0x300"), 0)).center());
    // The one 0x300 frame was sent at the start of the test and is shown now that its row is
    // chosen.
    QTRY_COMPARE(ys(plot->byteSeries(0)), (QList<double>{0x99}));
    QVERIFY(!plot->byteSeries(1)->isVisible());
    QVERIFY(!plot->legendEntry(plot->byteSeries(1))->isVisible());
    // The little-endian choice made for 0x281 is no longer on offer, so the word line has to go as
    // well.
    QCOMPARE(word->count(), 1);
    QVERIFY(!plot->wordSeries()->isVisible());
}

// Turns every extra view on, writes the grid out by itself, and then checks that the archive made
// by clearing holds exactly the same bytes.
void TestMonitorViews::clearAllArchivesTheGridAlone()
{
    WindowRig rig;
    rig.adapter.setTrafficSource(std::make_unique<CountingSource>());
    rig.adapter.setTrafficStart(VirtualAdapter::TrafficStart::Immediately);
    rig.adapter.setPacing(Pacer::Mode::FramesPerSecond, 500);
    // 200 frames at 500 per second take under half a second and give 150 of 0x281 and 50 of 0x300.
    rig.adapter.setTrafficLimit(200);
    control<QTabWidget>(*rig.form, "PageControl1")->setCurrentWidget(control<QWidget>(*rig.form, "valuesmonitortab"));
    rig.click(control<QPushButton>(*rig.form, "valuemonitoron"));
    for (const char* view : {"framesColumn", "rateColumn", "periodColumn", "sinceColumn", "showPlot"})
        pick(*rig.form, view, true);
    QVERIFY(rig.openSilently());
    // The grid must have stopped changing: a frame arriving between the expected file and the
    // archive would make the two differ.
    QTRY_COMPARE(control<SerialLink>(*rig.form, "Serial")->linesRead(), qint64(200));
    control<QPushButton>(*rig.form, "sizeauto")->click();

    // What the grid alone makes of its header and rows.
    const GridModel& grid = *gridModel(*rig.form);
    QCOMPARE(grid.columnCount(), 14);
    QTemporaryDir expectedDir;
    const QString expectedPath = expectedDir.filePath(QStringLiteral("expected.vmf"));
    // Written before the button is clicked, because clearing empties the very model that grid
    // refers to. It is given nothing but the grid's header, rows and column count.
    saveGridFile(expectedPath, grid.header(), grid.rows(), grid.columnCount());
    QFile expected(expectedPath);
    QVERIFY(expected.open(QIODevice::ReadOnly));

    rig.click(control<QPushButton>(*rig.form, "Button6"));
    const QStringList archives = QDir(rig.folder.file(QStringLiteral("templates")))
                                     .entryList({QStringLiteral("*temp.vmf")}, QDir::Files);
    // Exactly one archive is required before constFirst() is called, which must not be used on an
    // empty list.
    QCOMPARE(archives.size(), 1);
    const QByteArray archived = rig.folder.read(QStringLiteral("templates/") + archives.constFirst());
    QCOMPARE(archived, expected.readAll());
    QCOMPARE(loadGridFile(rig.folder.file(QStringLiteral("templates/") + archives.constFirst())).columnCount(), 14);
    // The one row left is the titles row; the data rows have gone into the archive.
    QCOMPARE(gridModel(*rig.form)->gridRowCount(), 1);
    QVERIFY(rig.dialogs.errors().isEmpty());
}

QTEST_MAIN(TestMonitorViews)
#include "tst_monitorviews.moc"
