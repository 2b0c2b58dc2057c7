/*
 * Drives a trace model with CAN adapter text lines and checks the table rows, filtering, bounds
 * and candump export that come out. The tests feed lines through a helper that stamps them with
 * made-up times, call publish() to turn them into rows, and mostly read whole columns back as
 * strings. Each test builds its own model, so the tests share only the helpers and the time
 * constants. Rows must be published before they are read, because adding a line alone does not
 * change the row count.
 */
#include "candumpline.h"
#include "tracemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// Lines are given as "R <line>" (read) or "T <bytes>" (sent), 10 ms apart
// from second 1000 of both clocks.
namespace {

// Microseconds, so this is second 1000. Both constants are whole milliseconds, which the Absolute
// time check relies on.
constexpr qint64 kStartUs = 1'000'000'000;
constexpr qint64 kStepUs = 10'000;

// Stamps the lines one step apart, starting at firstStep. A later batch passes the number of lines
// already fed, so that its times carry on: after three lines, firstStep 3 gives the next one
// kStartUs + 30 ms.
void feed(TraceModel& trace, const QStringList& lines, qint64 firstStep = 0)
{
    qint64 step = firstStep;
    for (const QString& line : lines) {
        const qint64 at = kStartUs + step++ * kStepUs;
        // Drops the direction letter and the space after it. Lines not starting with T count as
        // received.
        const QByteArray text = line.mid(2).toLatin1();
        if (line.startsWith(u'T'))
            trace.addSent(text, {at, at});
        else
            trace.addReceived(text, {at, at});
    }
}

// Reads one column from top to bottom as text. A bool role comes out as "true" or "false" and an
// invalid value as an empty string, so an expected "" also matches a cell without data.
QStringList column(const TraceModel& trace, int c, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int row = 0; row < trace.rowCount(); ++row)
        out << trace.index(row, c).data(role).toString();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test it is named after.
class TestTraceModel : public QObject
{
    Q_OBJECT
private slots:
    void rowsInOrderWithDirectionAndKind();
    void newLinesWaitForPublish();
    void deltaPerIdentifier();
    void filter_data();
    void filter();
    void boundDropsOldestAndCounts_data();
    void boundDropsOldestAndCounts();
    void longTextKeptBounded();
    void namesShownAndRefreshed();
    void shownRowsAsCandump();
};

void TestTraceModel::rowsInOrderWithDirectionAndKind()
{
    TraceModel trace;
    // The tester follows the model's signals and fails the test when they disagree with its
    // contents. Declared after the model, it is destroyed before it.
    QAbstractItemModelTester tester(&trace);
    // A sent frame is an asterisk, four decimal digits of identifier and three for each byte:
    // *0291 001 ... 255 is 0x123 with 01 to 07 and FF. The fourth line breaks that pattern with
    // its hexadecimal identifier.
    feed(trace, {"R ZELTOR Tool", "R 0x1DC 3 0x01 0xA2 0xFF", "T *0291001002003004005006007255",
                 "T *0x1231234567255", "R CAN_ERROR", "T CAN_500KBPS"});
    trace.publish();
    QCOMPARE(trace.rowCount(), 6);
    QCOMPARE(column(trace, TraceModel::DirColumn), (QStringList{"Rx", "Rx", "Tx", "Tx", "Rx", "Tx"}));
    QCOMPARE(column(trace, TraceModel::IdColumn), (QStringList{"", "0x1DC", "0x123", "", "", ""}));
    QCOMPARE(column(trace, TraceModel::LengthColumn), (QStringList{"", "3", "8", "", "", ""}));
    // What was written is shown as it was, the bad command included.
    QCOMPARE(column(trace, TraceModel::DataColumn),
             (QStringList{"ZELTOR Tool", "01 A2 FF", "01 02 03 04 05 06 07 FF", "*0x1231234567255", "CAN_ERROR",
                          "CAN_500KBPS"}));
    QCOMPARE(column(trace, TraceModel::NameColumn),
             (QStringList{"not a frame", "", "", "not a frame", "not a frame", "not a frame"}));
    QCOMPARE(column(trace, 0, TraceModel::SentRole), (QStringList{"false", "false", "true", "true", "false", "true"}));
    QCOMPARE(column(trace, 0, TraceModel::NotFrameRole),
             (QStringList{"true", "false", "false", "true", "true", "true"}));

    // Connecting at step 1 puts the first row 10 ms before it, hence the negative time. Rows
    // already published follow the change.
    trace.setTimeMode(TraceModel::TimeMode::SinceConnect);
    trace.setConnectTime(kStartUs + kStepUs);
    QCOMPARE(column(trace, TraceModel::TimeColumn),
             (QStringList{"-0.010000", "0.000000", "0.010000", "0.020000", "0.030000", "0.040000"}));
}

void TestTraceModel::newLinesWaitForPublish()
{
    TraceModel trace;
    QAbstractItemModelTester tester(&trace);
    QSignalSpy inserted(&trace, &QAbstractItemModel::rowsInserted);
    feed(trace, {"R 0x100 1 0x01", "R 0x100 1 0x02", "R 0x100 1 0x03"});
    QCOMPARE(trace.rowCount(), 0);
    trace.publish();
    QCOMPARE(trace.rowCount(), 3);
    QCOMPARE(inserted.count(), 1);  // one step for the batch

    // While held, a published line is kept but gets no row: three rows, four kept. Releasing the
    // hold shows it without another publish().
    trace.setHeld(true);
    feed(trace, {"R 0x100 1 0x04"}, 3);
    trace.publish();
    QCOMPARE(trace.rowCount(), 3);
    QCOMPARE(trace.keptCount(), 4);
    trace.setHeld(false);
    QCOMPARE(column(trace, TraceModel::DataColumn), (QStringList{"01", "02", "03", "04"}));
}

void TestTraceModel::deltaPerIdentifier()
{
    TraceModel trace;
    // Steps 0..4: 0x100, 0x200, 0x100, text, 0x200 (sent)
    feed(trace, {"R 0x100 1 0x01", "R 0x200 1 0x01", "R 0x100 1 0x02", "R CAN_ERROR", "T *0512001002003004005006007008"});
    trace.publish();
    trace.setTimeMode(TraceModel::TimeMode::DeltaPerId);
    // Sent and received lines share one history for each identifier: 0x200 is received at step 1
    // and sent at step 4, giving 0.030000. The first line of an identifier and lines that are not
    // frames stay blank.
    QCOMPARE(column(trace, TraceModel::TimeColumn), (QStringList{"", "", "0.020000", "", "0.030000"}));
    trace.setTimeMode(TraceModel::TimeMode::Absolute);
    const QString first = trace.index(0, TraceModel::TimeColumn).data().toString();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(kStartUs / 1000);
    // The model shows microseconds, while QDateTime formats only milliseconds. The stamp is a
    // whole millisecond, so the last three digits are 000.
    QCOMPARE(first, at.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("000"));
}

void TestTraceModel::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("onlyListed");  // listed: 0x1DC and 0x300
    QTest::addColumn<QStringList>("ids");  // the rows' identifier column

    const QString none;
    // The empty identifier belongs to the CAN_ERROR line.
    QTest::newRow("no filter: everything") << none << false << QStringList{"0x1DC", "0x2A0", "", "0x300", "0x1DC"};
    QTest::newRow("identifier list") << "0x1DC,0x2a0" << false << QStringList{"0x1DC", "0x2A0", "0x1DC"};
    // 672 is 0x2A0, so a plain decimal number matches an identifier too.
    QTest::newRow("decimal identifier") << "672" << false << QStringList{"0x2A0"};
    QTest::newRow("name, any case") << "BRAKE" << false << QStringList{"0x1DC", "0x1DC"};
    QTest::newRow("text of a line") << "can_err" << false << QStringList{""};
    QTest::newRow("what the name column says") << "NOT A FRAME" << false << QStringList{""};
    QTest::newRow("data bytes") << "0b 0c" << false << QStringList{"0x300"};
    QTest::newRow("only listed") << none << true << QStringList{"0x1DC", "0x300", "0x1DC"};
    QTest::newRow("only listed and a name") << "brake" << true << QStringList{"0x1DC", "0x1DC"};
    // The text and the listed check must both pass, so an identifier outside the list leaves no
    // rows.
    QTest::newRow("only listed, list names one unlisted") << "0x2A0" << true << QStringList{};
}

void TestTraceModel::filter()
{
    QFETCH(QString, text);
    QFETCH(bool, onlyListed);
    QFETCH(QStringList, ids);

    TraceModel trace;
    QAbstractItemModelTester tester(&trace);
    trace.setNameSource([](int id) { return id == 0x1DC ? QStringLiteral("Brake") : QString(); });
    const QStringList lines{"R 0x1DC 1 0x01", "R 0x2A0 1 0x02", "R CAN_ERROR", "R 0x300 2 0x0B 0x0C", "R 0x1DC 1 0x03"};
    // Left empty unless onlyListed is set, which means no restriction by list.
    std::function<bool(int)> listed;
    if (onlyListed)
        listed = [](int id) { return id == 0x1DC || id == 0x300; };

    // Set before the lines come, and after: the same rows.
    trace.setFilter(text, listed);
    feed(trace, lines);
    trace.publish();
    QCOMPARE(column(trace, TraceModel::IdColumn), ids);
    TraceModel after;
    after.setNameSource([](int id) { return id == 0x1DC ? QStringLiteral("Brake") : QString(); });
    feed(after, lines);
    after.publish();
    after.setFilter(text, listed);
    QCOMPARE(column(after, TraceModel::IdColumn), ids);
}

void TestTraceModel::boundDropsOldestAndCounts_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("data");  // the rows left
    QTest::newRow("unfiltered") << QString() << QStringList{"04", "05", "06"};
    QTest::newRow("filtered") << "0x100" << QStringList{"05"};
}

void TestTraceModel::boundDropsOldestAndCounts()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, data);
    TraceModel trace;
    QAbstractItemModelTester tester(&trace);
    // The bound counts kept lines, whether or not the filter shows them. The second batch pushes
    // out 01 and 02, the third pushes out CAN_ERROR, so 04, 05 and 06 remain and three are
    // dropped. With the 0x100 filter only 05 is left to show.
    trace.setCapacity(3);
    trace.setFilter(filter);
    feed(trace, {"R 0x100 1 0x01", "R 0x200 1 0x02", "R CAN_ERROR"});
    trace.publish();
    // Three more in two batches: each drops what is past the bound.
    feed(trace, {"R 0x200 1 0x04", "R 0x100 1 0x05"}, 3);
    trace.publish();
    feed(trace, {"R 0x200 1 0x06"}, 5);
    trace.publish();
    QCOMPARE(trace.keptCount(), 3);
    QCOMPARE(trace.droppedCount(), 3);
    QCOMPARE(column(trace, TraceModel::DataColumn), data);
}

void TestTraceModel::longTextKeptBounded()
{
    TraceModel trace;
    trace.setCapacity(2);
    const QByteArray longLine(100'000, 'x');
    for (int i = 0; i < 5; ++i)
        trace.addReceived(longLine, {kStartUs, kStartUs});
    trace.publish();
    QCOMPARE(trace.keptCount(), 2);
    const QString shown = trace.index(1, TraceModel::DataColumn).data().toString();
    QVERIFY(shown.size() < 1000);
    // The shortened text must be a plain prefix of the line, with no mark added at the cut.
    QVERIFY(longLine.startsWith(shown.toLatin1()));
}

void TestTraceModel::namesShownAndRefreshed()
{
    TraceModel trace;
    QString name = QStringLiteral("Brake");
    // Captures name by reference, so the later assignment reaches the model's source;
    // namesChanged() then has to announce it through dataChanged.
    trace.setNameSource([&](int id) { return id == 0x1DC ? name : QString(); });
    feed(trace, {"R 0x1DC 1 0x01", "R 0x2A0 1 0x02"});
    trace.publish();
    QCOMPARE(column(trace, TraceModel::NameColumn), (QStringList{"Brake", ""}));
    QSignalSpy changed(&trace, &QAbstractItemModel::dataChanged);
    name = QStringLiteral("Pedal");
    trace.namesChanged();
    QVERIFY(!changed.isEmpty());
    QCOMPARE(column(trace, TraceModel::NameColumn), (QStringList{"Pedal", ""}));
}

void TestTraceModel::shownRowsAsCandump()
{
    TraceModel trace;
    // CAN_ERROR is not a frame and is left out of the export, but its step still passes: the
    // exported frames lie at steps 0, 2 and 3. The last one has length 0 and must survive with
    // empty data.
    feed(trace, {"R 0x1DC 3 0x01 0xA2 0xFF", "R CAN_ERROR", "T *0291001002003004005006007255", "R 0x7FF 0"});
    trace.publish();
    qint64 frames = 0;
    const QList<QByteArray> lines = trace.shownAsCandump(&frames).split('\n');
    QCOMPARE(frames, 3);
    // A failed QCOMPARE returns from the test, so the loop below cannot index past the end of the
    // list.
    QCOMPARE(lines.size(), 4);  // and the end of the last line
    const struct
    {
        qint64 us;
        int id;
        QByteArray data;
    } expected[] = {{kStartUs, 0x1DC, "\x01\xA2\xFF"},
                    {kStartUs + 2 * kStepUs, 0x123, QByteArray("\x01\x02\x03\x04\x05\x06\x07\xFF", 8)},
                    {kStartUs + 3 * kStepUs, 0x7FF, ""}};
    for (int i = 0; i < 3; ++i) {
        // Parsing the export back checks that time, identifier and bytes survive the round trip,
        // without fixing the exact text.
        const CandumpLine line = CandumpLine::parse(lines[i]);
        QCOMPARE(line.kind, CandumpLine::Kind::Frame);
        QCOMPARE(line.micros, expected[i].us);
        QCOMPARE(line.id, expected[i].id);
        QCOMPARE(line.data, expected[i].data);
    }
}

// Needs no GUI application, as only the model is tested. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTraceModel)
#include "tst_tracemodel.moc"
