/*
 * Drives the application's window against a simulated serial adapter and checks what the trace
 * table shows, saves and copies. A test typically sends lines from the adapter, or fills the
 * composer and presses its button, waits until a row's text appears, and then compares rows as
 * plain strings. Rows are read from the view's own model, so a filter set in the window also
 * narrows what a test sees. Waits run the event loop, since the window does its work there. The
 * tests share no state: each builds a fresh rig.
 */
#include "tracemodel.h"
#include "windowrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <cmath>

namespace {

// The trace's rows, one text each: "Dir|ID|Name|Len|Data".
QStringList rowsOf(const QAbstractItemModel* trace)
{
    QStringList out;
    for (int row = 0; row < trace->rowCount(); ++row) {
        QStringList cells;
        // Starting at DirColumn leaves the time column out, so the texts can be compared with
        // fixed strings whenever the test runs.
        for (int c = TraceModel::DirColumn; c < TraceModel::ColumnCount; ++c)
            cells << trace->index(row, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

// The window rig plus access to the trace tab. trace() is the model behind the view, so its row
// numbers fit the view's selection and visualRect() as well.
struct TraceRig : WindowRig
{
    QTableView* list() const { return control<QTableView>(*form, "tracelist"); }
    const QAbstractItemModel* trace() const { return list()->model(); }
    // Looks for the row anywhere in the table and compares the whole text, so an extra or missing
    // cell makes it fail. The rows are read afresh at every poll.
    bool showsRow(const QString& row, int timeoutMs = 3000) const
    {
        return QTest::qWaitFor([&] { return rowsOf(trace()).contains(row); }, timeoutMs);
    }
    void showTrace() { control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(control<QWidget>(*form, "tracetab")); }
    // The composer's fields as the composer itself fills them.
    void compose(const QString& id, const QStringList& bytes)
    {
        // The fields hold decimal texts although the byte fields are named hexmsg: "0291" goes out
        // as identifier 0x123 and "255" as the byte FF.
        control<QLineEdit>(*form, "idmsg")->setText(id);
        // The widgets are numbered from 1, the list from 0. value(k) gives an empty text past the
        // end of a list shorter than eight.
        for (int k = 0; k < 8; ++k)
            control<QLineEdit>(*form, qPrintable(QStringLiteral("hexmsg%1").arg(k + 1)))->setText(bytes.value(k));
    }
};

} // namespace

class TestTrace : public QObject
{
    Q_OBJECT
private slots:
    void receivedAndSentInOrderWithTheirTimes();
    void badCommandSentAsWrittenAndMarked();
    void sentRowsStandApartInLightAndDark();
    void followsNewestUntilScrolledAwayOrPaused();
    void historyBoundDropsOldestAndCounts();
    void namedIdentifierShowsItsName();
    void captureFramesCarryCaptureTimes();
    void savedRowsReadByPythonCan();
    void copiesSelectedRowsAsText();
};

// Checks order first and times second: one received, one sent and one more received frame, then
// ten frames of one identifier whose shown gaps are measured against the adapter's own write
// times.
void TestTrace::receivedAndSentInOrderWithTheirTimes()
{
    TraceRig rig;
    QVERIFY(rig.ready());
    // Has to be on before the measured frames go out, since their steadyUs stamps are what the
    // shown deltas are compared with.
    rig.adapter.setWrittenLinesKept(true);
    rig.adapter.sendLine("0x1DC 3 0x01 0x02 0x03");
    QVERIFY(rig.showsRow("Rx|0x1DC||3|01 02 03"));
    rig.compose(QStringLiteral("0291"), {"001", "002", "003", "004", "005", "006", "007", "255"});
    rig.click(control<QPushButton>(*rig.form, "Button3"));
    // The adapter must hold the command before it writes the next frame; otherwise the order of
    // the sent and the second received row would be open.
    QVERIFY(QTest::qWaitFor([&] { return !rig.adapter.commands().isEmpty(); }, 3000));
    QTest::qWait(300);
    rig.adapter.sendLine("0x2A0 1 0xFF");
    QVERIFY(rig.showsRow("Rx|0x2A0||1|FF"));

    const QStringList rows = rowsOf(rig.trace());
    const qsizetype first = rows.indexOf("Rx|0x1DC||3|01 02 03");
    // mid(first) runs to the end of the table, so a doubled row or a stray one after these three
    // fails here too.
    QCOMPARE(rows.mid(first), (QStringList{"Rx|0x1DC||3|01 02 03", "Tx|0x123||8|01 02 03 04 05 06 07 FF",
                                           "Rx|0x2A0||1|FF"}));
    // The handshake's lines are there before them, as the lines they are.
    QVERIFY(rows.mid(0, first).contains(QStringLiteral("Rx||not a frame||ZELTOR Tool")));

    // The sent frame lies between them in time as well.
    control<QComboBox>(*rig.form, "tracetime")->setCurrentIndex(int(TraceModel::TimeMode::SinceConnect));
    // Reads the time as text, so its meaning follows the mode chosen in the combo box at the time
    // of the call: seconds since connecting at first, the delta per identifier later.
    const auto seconds = [&](qsizetype row) {
        return rig.trace()->index(int(row), TraceModel::TimeColumn).data().toString().toDouble();
    };
    // Equal times are allowed, since neighbouring rows may show the same value.
    QVERIFY(seconds(first) <= seconds(first + 1) && seconds(first + 1) <= seconds(first + 2));

    // Each frame's delta to the one before of its identifier is the gap
    // between their writes, to the accuracy the line's timing promises
    // (5 ms). A machine loaded by other work may hold the reader back for a
    // few of them; timing the lines when handled would miss nearly all, the
    // batches stepping by up to 50 ms.
    rig.adapter.takeWrittenLines();
    // No more than ten: the frame text is built as "0x0" plus one decimal digit, which would no
    // longer be a single byte from 10 on.
    constexpr int kFrames = 10;
    for (int i = 0; i < kFrames; ++i) {
        rig.adapter.sendLine(QByteArray("0x300 1 0x0") + QByteArray::number(i));
        QTest::qWait(40);
    }
    // Waits for the last frame, "09", so that all ten rows are there before the gaps are read.
    QVERIFY(rig.showsRow(QStringLiteral("Rx|0x300||1|%1").arg(kFrames - 1, 2, 10, QLatin1Char('0'))));
    QList<qint64> writtenUs;
    for (const auto& line : rig.adapter.writtenLines())
        if (line.text.startsWith("0x300"))
            writtenUs << line.steadyUs;
    QCOMPARE(writtenUs.size(), kFrames);
    control<QComboBox>(*rig.form, "tracetime")->setCurrentIndex(int(TraceModel::TimeMode::DeltaPerId));
    const QStringList all = rowsOf(rig.trace());
    const qsizetype firstOf300 = all.indexOf("Rx|0x300||1|00");
    int within = 0;
    QStringList misses;
    // Starts at 1 because a gap needs a frame before it: ten frames give nine gaps.
    for (int i = 1; i < kFrames; ++i) {
        const double shownUs = seconds(firstOf300 + i) * 1e6;
        const double writtenGap = double(writtenUs[i] - writtenUs[i - 1]);
        if (std::abs(shownUs - writtenGap) < 5000)
            ++within;
        else
            misses << QStringLiteral("%1 us shown for %2 us written").arg(shownUs).arg(writtenGap);
    }
    // With ten frames, 9 * 2 / 3 = 6 of the nine gaps must lie within 5000 us. The misses are
    // listed in the failure message.
    QVERIFY2(within >= (kFrames - 1) * 2 / 3, qPrintable(misses.join(QStringLiteral("; "))));
}

// An identifier typed with 0x does not fit the decimal field. The command goes out with the texts
// simply strung together, "*" + "0x123" + "1234567" + "255", and the trace shows that text as no
// frame, with identifier and length empty.
void TestTrace::badCommandSentAsWrittenAndMarked()
{
    TraceRig rig;
    QVERIFY(rig.ready());
    rig.compose(QStringLiteral("0x123"), {"1", "2", "3", "4", "5", "6", "7", "255"});
    rig.click(control<QPushButton>(*rig.form, "Button3"));
    QVERIFY(QTest::qWaitFor([&] { return !rig.adapter.commands().isEmpty(); }, 3000));
    QCOMPARE(rig.adapter.commands().last().raw, QByteArray("*0x1231234567255"));
    QVERIFY(rig.showsRow("Tx||not a frame||*0x1231234567255"));
}

// Compares painted pixels, not model roles, so it covers what the view really draws for sent and
// received rows under two palettes.
void TestTrace::sentRowsStandApartInLightAndDark()
{
    TraceRig rig;
    // The tab must be in front: the test needs cells that are laid out and a viewport that can be
    // grabbed.
    rig.showTrace();
    QVERIFY(rig.ready());
    rig.sendLines({"0x100 1 0x01"});
    QVERIFY(rig.showsRow("Rx|0x100||1|01"));
    rig.compose(QStringLiteral("0291"), {"001", "002", "003", "004", "005", "006", "007", "008"});
    rig.click(control<QPushButton>(*rig.form, "Button3"));
    QVERIFY(rig.showsRow("Tx|0x123||8|01 02 03 04 05 06 07 08"));
    const QStringList rows = rowsOf(rig.trace());
    const int rx = int(rows.indexOf("Rx|0x100||1|01"));
    const int tx = int(rows.indexOf("Tx|0x123||8|01 02 03 04 05 06 07 08"));

    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    for (const QPalette& palette : {rig.list()->palette(), dark}) {
        rig.list()->setPalette(palette);
        // A selected row would be painted in the highlight colour and hide the background being
        // measured.
        rig.list()->clearSelection();
        // An empty cell of each row: its background alone.
        const auto background = [&](int row) {
            // The name cell is empty in both rows, as no names are stored for 0x100 and 0x123, so
            // its centre pixel shows no text.
            const QRect cell = rig.list()->visualRect(rig.trace()->index(row, TraceModel::NameColumn));
            return rig.list()->viewport()->grab().toImage().pixelColor(cell.center());
        };
        const QColor sent = background(tx);
        const QColor read = background(rx);
        QCOMPARE(read, palette.color(QPalette::Base));
        // The distance is the sum over the three channels: from (30, 30, 30) to (34, 50, 68) it is
        // 4 + 20 + 38 = 62 and passes, to (40, 40, 40) it is 30 and fails.
        const int apart = std::abs(sent.red() - read.red()) + std::abs(sent.green() - read.green())
                          + std::abs(sent.blue() - read.blue());
        QVERIFY2(apart >= 40, qPrintable(QStringLiteral("sent %1, read %2").arg(sent.name(), read.name())));
    }
}

// Goes through the scroll states in turn: at the end the view follows, scrolled up it stays, back
// at the end it follows again, and while paused no rows are added until the pause is lifted.
void TestTrace::followsNewestUntilScrolledAwayOrPaused()
{
    TraceRig rig;
    rig.showTrace();
    QVERIFY(rig.ready());
    QScrollBar* bar = rig.list()->verticalScrollBar();
    // Sends 100 frames with rising identifiers and waits for the last one at the end of the table.
    // burst(0x100) ends with 0x163, so it waits for a last row starting with "Rx|0x163".
    const auto burst = [&](int from) {
        QStringList lines;
        for (int i = from; i < from + 100; ++i)
            lines << QStringLiteral("0x%1 1 0x00").arg(i, 3, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
        rig.sendLines(lines);
        return QTest::qWaitFor([&] { return rowsOf(rig.trace()).last().startsWith(lines.last().left(5).prepend("Rx|")); },
                               3000);
    };
    QVERIFY(burst(0x100));
    // The maximum has to be above 0, or the comparison would hold with nothing to scroll.
    QVERIFY(QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }, 2000));

    bar->setValue(0);  // the user looks at the start
    QVERIFY(burst(0x200));
    // Gives a late scroll the time to happen before the position is checked.
    QTest::qWait(100);
    QCOMPARE(bar->value(), 0);

    bar->setValue(bar->maximum());  // and back at the end: following again
    QVERIFY(burst(0x300));
    QVERIFY(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 2000));

    auto* pause = control<QPushButton>(*rig.form, "tracepause");
    rig.click(pause);
    const int rows = rig.trace()->rowCount();
    rig.sendLines({"0x400 1 0x00", "0x401 1 0x00"});
    // That nothing arrives cannot be waited for as an event, so a fixed time passes before the
    // count is compared.
    QTest::qWait(300);
    QCOMPARE(rig.trace()->rowCount(), rows);
    const int endBefore = bar->maximum();
    rig.click(pause);
    // Checked without waiting: the click itself must add the rows held back, in their order and
    // behind the old ones.
    QCOMPARE(rowsOf(rig.trace()).mid(rows), (QStringList{"Rx|0x400||1|00", "Rx|0x401||1|00"}));
    // Once the rows kept meanwhile are laid out, the newest is in view.
    QVERIFY(QTest::qWaitFor([&] { return bar->maximum() > endBefore; }, 2000));
    QCOMPARE(bar->value(), bar->maximum());
}

// Sends more frames than the history holds and checks both which rows remain and the count of
// dropped ones.
void TestTrace::historyBoundDropsOldestAndCounts()
{
    TraceRig rig;
    // Set on the TraceModel itself and before connecting, so the handshake's lines count against
    // the bound as well.
    rig.form->findChild<TraceModel*>()->setCapacity(50);
    QVERIFY(rig.ready());
    const int before = rig.trace()->rowCount();  // the handshake's lines
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("0x100 1 0x%1").arg(i, 2, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
    rig.sendLines(lines);
    QVERIFY(QTest::qWaitFor([&] { return rowsOf(rig.trace()).last() == "Rx|0x100||1|4F"; }, 3000));
    QCOMPARE(rig.trace()->rowCount(), 50);
    // Of the frames 0 to 79 the last 50 remain, so the first row left is number 30, 0x1E, and the
    // last is 79, 0x4F.
    QCOMPARE(rowsOf(rig.trace()).first(), "Rx|0x100||1|1E");
    // Everything received less the 50 kept: before + 80 - 50. With 5 handshake lines, 35 rows
    // would have been dropped.
    const QString dropped = QString::number(before + 30);
    QVERIFY2(control<QLabel>(*rig.form, "tracecount")->text().contains(dropped + " dropped from the start"),
             qPrintable(control<QLabel>(*rig.form, "tracecount")->text()));
}

void TestTrace::namedIdentifierShowsItsName()
{
    TraceRig rig;
    // The file is there before the connection is made. Only its first line may appear as the name,
    // without the line ending; 0x1DD has no file and keeps an empty name.
    QFile name(rig.folder.file(QStringLiteral("ids/0x1DC.id")));
    QVERIFY(name.open(QIODevice::WriteOnly));
    name.write("Brake\r\nsecond line\r\n");
    name.close();
    QVERIFY(rig.ready());
    rig.sendLines({"0x1DC 1 0x01", "0x1DD 1 0x01"});
    QVERIFY(rig.showsRow("Rx|0x1DC|Brake|1|01"));
    QVERIFY(rig.showsRow("Rx|0x1DD||1|01"));
}

// Opens a capture without connecting the adapter, so the two captured frames are the only rows and
// their times must come from the file.
void TestTrace::captureFramesCarryCaptureTimes()
{
    TraceRig rig;
    const QString path = rig.folder.file(QStringLiteral("short.log"));
    QFile log(path);
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("(1735328451.212249) can0 1DC#0102\n(1735328451.262250) can0 2A0#FF\n");
    log.close();
    rig.form->openCaptureFile(path, 0);
    QVERIFY(rig.showsRow("Rx|0x2A0||1|FF"));
    const QStringList times = [&] {
        QStringList out;
        for (int row = 0; row < rig.trace()->rowCount(); ++row)
            out << rig.trace()->index(row, TraceModel::TimeColumn).data().toString();
        return out;
    }();
    // Milliseconds come from Qt, the last three digits are added by hand, since QDateTime holds no
    // microseconds: 1735328451212249 gives a time ending in ".212" followed by "249". The padding
    // turns a rest of 5 into "005".
    const auto clock = [](qint64 us) {
        return QDateTime::fromMSecsSinceEpoch(us / 1000).toString(QStringLiteral("HH:mm:ss.zzz"))
               + QString::number(us % 1000).rightJustified(3, u'0');
    };
    QCOMPARE(times, (QStringList{clock(1735328451212249), clock(1735328451262250)}));
    control<QComboBox>(*rig.form, "tracetime")->setCurrentIndex(int(TraceModel::TimeMode::SinceConnect));
    const double gap = rig.trace()->index(1, 0).data().toString().toDouble()
                       - rig.trace()->index(0, 0).data().toString().toDouble();
    // The stamps .262250 and .212249 lie 50001 us apart, so the microseconds must survive in this
    // mode too.
    QVERIFY(std::abs(gap - 0.050001) < 1e-6);
}

// Saves the filtered trace and has python-can read the file back, so the format is judged by
// another program and not by this one's own reader.
void TestTrace::savedRowsReadByPythonCan()
{
    // Debian's own interpreter, which the package python3-can is installed for.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStandardPaths::findExecutable(QStringLiteral("python3"));
    // The import is tried in a process of its own; an exit code of 0 means the module is there.
    const bool haveCan = !python.isEmpty() && QProcess::execute(python, {"-c", "import can"}) == 0;
    // On the build server a missing module fails the test, elsewhere it is only skipped, so the
    // check cannot silently drop out there.
    if (!haveCan) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("python3-can is missing: the project's install script puts it there");
        QSKIP("python3-can is not installed");
    }
    TraceRig rig;
    QVERIFY(rig.ready());
    rig.sendLines({"0x1DC 3 0x01 0xA2 0xFF", "0x7FF 0", "CAN_ERROR"});
    QVERIFY(rig.showsRow("Rx||not a frame||CAN_ERROR"));
    rig.compose(QStringLiteral("0291"), {"001", "002", "003", "004", "005", "006", "007", "255"});
    rig.click(control<QPushButton>(*rig.form, "Button3"));
    QVERIFY(rig.showsRow("Tx|0x123||8|01 02 03 04 05 06 07 FF"));
    // Only what the filter shows is saved.
    control<QLineEdit>(*rig.form, "tracefilter")->setText(QStringLiteral("0x1DC,0x7FF,0x123"));
    // Setting the text from code does not count as pressing Return, so the key is sent as well to
    // apply the filter.
    QTest::keyClick(control<QLineEdit>(*rig.form, "tracefilter"), Qt::Key_Return);

    const QString path = rig.folder.file(QStringLiteral("shown"));
    // The answer must be waiting before the click, which opens the file dialog. It has no suffix;
    // the file read below has ".log" added.
    rig.dialogs.fileAnswers = {path};
    rig.click(control<QPushButton>(*rig.form, "tracesave"));
    QProcess reader;
    reader.start(python, {"-c", "import can, sys\n"
                                "for m in can.LogReader(sys.argv[1]):\n"
                                "    print('%.6f %03X %s' % (m.timestamp, m.arbitration_id, m.data.hex().upper()))\n",
                          path + ".log"});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    const QStringList read = QString::fromLatin1(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

    QStringList expected;
    control<QComboBox>(*rig.form, "tracetime")->setCurrentIndex(int(TraceModel::TimeMode::Absolute));
    for (int row = 0; row < rig.trace()->rowCount(); ++row) {
        const QString id = rig.trace()->index(row, TraceModel::IdColumn).data().toString();
        const QString data = rig.trace()->index(row, TraceModel::DataColumn).data().toString().remove(u' ');
        // Brings a shown row into the form the script prints: "0x1DC" and "01 A2 FF" become "1DC
        // 01A2FF".
        expected << id.mid(2) + u' ' + data;
    }
    QCOMPARE(read.size(), expected.size());
    // Without a fixed number, two empty lists would also agree. The CAN_ERROR line and the
    // handshake are filtered out.
    QCOMPARE(expected.size(), 3);
    for (int i = 0; i < read.size(); ++i) {
        // Section 1 onwards drops the time stamp. The trimming is for 0x7FF, which has no data and
        // so leaves a blank at the end.
        QCOMPARE(read[i].section(u' ', 1).trimmed(), expected[i].trimmed());
        // The time of day the trace shows is the one saved.
        const double stamp = read[i].section(u' ', 0, 0).toDouble();
        // Rounded, not cut off, because a decimal stamp is rarely exact as a double and could land
        // one microsecond low.
        const qint64 us = std::llround(stamp * 1e6);
        const QString shown = rig.trace()->index(i, TraceModel::TimeColumn).data().toString();
        // The first 12 characters are "HH:mm:ss.zzz", so the comparison is to the millisecond.
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(us / 1000).toString(QStringLiteral("HH:mm:ss.zzz")), shown.left(12));
    }
}

// Selects the first and the third of three rows, so that a copy taking the whole range between
// them would be noticed.
void TestTrace::copiesSelectedRowsAsText()
{
    TraceRig rig;
    rig.showTrace();
    QVERIFY(rig.ready());
    rig.sendLines({"0x100 1 0x01", "0x200 2 0x02 0x03", "0x300 1 0x04"});
    QVERIFY(rig.showsRow("Rx|0x300||1|04"));
    const QStringList rows = rowsOf(rig.trace());
    const int first = int(rows.indexOf("Rx|0x100||1|01"));
    QTableView* list = rig.list();
    list->selectionModel()->select(rig.trace()->index(first, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Select without Clear adds to the selection; ClearAndSelect here would lose the first row.
    list->selectionModel()->select(rig.trace()->index(first + 2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Emptied first, so that a text left from before cannot pass for the copied one.
    QApplication::clipboard()->clear();
    rig.click(control<QPushButton>(*rig.form, "tracecopy"));
    const QStringList copied = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(copied.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Cells are separated by tabs and include the time, which rowsOf() leaves out; hence it is
        // compared on its own below.
        const QStringList cells = copied[i].split(u'\t');
        QCOMPARE(cells.size(), int(TraceModel::ColumnCount));
        QCOMPARE(cells.mid(TraceModel::DirColumn).join(u'|'), rows[first + 2 * i]);
        QCOMPARE(cells[TraceModel::TimeColumn],
                 rig.trace()->index(first + 2 * i, TraceModel::TimeColumn).data().toString());
    }
    // Ctrl+C in the list does the same.
    QApplication::clipboard()->clear();
    // The key press is meant for the list, so the list needs the focus first.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts), copied);
}

QTEST_MAIN(TestTrace)
#include "tst_trace.moc"
