// A flooded and faulty line through the real window and a real pty: junk of
// every kind between valid frame lines, lines at a slow and at a flooding
// pace, the adapter unplugged in the middle of a flood, and an adapter that
// keeps reporting CAN errors.
#include "floodsource.h"
#include "linelistmodel.h"
#include "protocol.h"
#include "seriallink.h"
#include "windowrig.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void junkBetweenValidLines_data();
    void junkBetweenValidLines();
    void everyLineAtEveryPace_data();
    void everyLineAtEveryPace();
    void busyLineHandledWithinATick_data();
    void busyLineHandledWithinATick();
    void unpluggedMidFlood();
    void canErrorsOneBoxAtATime();
};

namespace {

QList<QByteArray> validLines(int first, int count)
{
    QList<QByteArray> lines;
    for (int i = first; i < first + count; ++i)
        lines << protocol::frameLine(0x100 + i, QByteArray::number(i).rightJustified(8, '0'));
    return lines;
}

// The received lines that are among the valid ones, in list order.
QStringList validReceived(const LineListModel& list, const QList<QByteArray>& valid)
{
    QStringList got;
    for (const QString& line : list.lines())
        if (valid.contains(line.toLatin1()))
            got << line;
    return got;
}

QStringList texts(const QList<QByteArray>& lines)
{
    QStringList out;
    for (const QByteArray& line : lines)
        out << QString::fromLatin1(line);
    return out;
}

QByteArray burst(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

} // namespace

void TestFaults::junkBetweenValidLines_data()
{
    QTest::addColumn<QByteArray>("junk");

    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char(i % 256 == '\r' || i % 256 == '\n' ? 0 : i % 256);
    QTest::newRow("binary bytes, a line of its own") << binary + "\r\n";
    QTest::newRow("NULs and 0xFF") << QByteArray(512, '\0') + QByteArray(512, '\xFF') + "\r\n";
    // A lone CR or LF ends no line: a storm is one junk line until the next
    // CR LF, so it is closed here before the valid lines go on.
    QTest::newRow("a storm of lone CR") << QByteArray(20000, '\r') + "\r\n";
    QTest::newRow("a storm of lone LF") << QByteArray(20000, '\n') + "\r\n";
    QTest::newRow("CR and LF the wrong way round") << QByteArray("\n\r\n\r\n\r\n");
    QTest::newRow("1 MB without a line end, then one")
        << QByteArray(1024 * 1024, 'A') + "\r\n";
}

void TestFaults::junkBetweenValidLines()
{
    QFETCH(QByteArray, junk);
    WindowRig rig;
    QVERIFY(rig.openSilently());
    control<QPushButton>(*rig.form, "listen")->setChecked(true);

    const QList<QByteArray> before = validLines(0, 50);
    const QList<QByteArray> after = validLines(50, 50);
    QByteArray stream;
    for (const QByteArray& line : before)
        stream += line + "\r\n";
    stream += junk;
    for (const QByteArray& line : after)
        stream += line + "\r\n";
    rig.adapter.sendRaw(stream);

    const QList<QByteArray> all = before + after;
    QTRY_COMPARE_WITH_TIMEOUT(validReceived(*listModel(*rig.form, "prmsgs"), all), texts(all), 10000);
    QVERIFY(control<SerialLink>(*rig.form, "Serial")->isOpen());
    QVERIFY(rig.dialogs.errors().isEmpty());
}

void TestFaults::everyLineAtEveryPace_data()
{
    QTest::addColumn<int>("rate");  // frames per second, 0 = as fast as the program reads
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("stallMs"); // the event loop kept busy this long every 20 ms

    // Slow enough to read each notification at once, fast enough for the
    // port's notifications to be gathered, and a flood.
    QTest::newRow("50 lines/s") << 50 << 40 << 0;
    QTest::newRow("1,000 lines/s") << 1000 << 1500 << 0;
    QTest::newRow("unpaced") << 0 << 30000 << 0;
    // A loaded machine wakes the program late: a flood still goes through at
    // the speed the program reads, not at a pace set by its own timers.
    QTest::newRow("unpaced, the program woken late") << 0 << 30000 << 15;
}

void TestFaults::everyLineAtEveryPace()
{
    QFETCH(int, rate);
    QFETCH(int, lines);
    QFETCH(int, stallMs);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers slow the program several times over, the stalls not:
    // what is left of the loop cannot tell a paced flood from a slow one.
    if (stallMs > 0)
        QSKIP("needs the program at its own speed");
#endif
    QTimer stall;
    QObject::connect(&stall, &QTimer::timeout, [stallMs] {
        QElapsedTimer busy;
        busy.start();
        while (!busy.hasExpired(stallMs)) {
        }
    });
    if (stallMs > 0)
        stall.start(20);
    WindowRig rig;
    rig.adapter.setTrafficSource(std::make_unique<FloodSource>());
    rig.adapter.setTrafficStart(VirtualAdapter::TrafficStart::Immediately);
    rig.adapter.setPacing(rate == 0 ? Pacer::Mode::Unpaced : Pacer::Mode::FramesPerSecond, rate);
    rig.adapter.setTrafficLimit(lines);
    control<QPushButton>(*rig.form, "listen")->setChecked(true);
    QVERIFY(rig.openSilently());

    // Every line of the flood is new, so each one must reach the list, in
    // the order sent.
    QTRY_COMPARE_WITH_TIMEOUT(listModel(*rig.form, "prmsgs")->count(), lines, 60000);
    QTest::qWait(100);
    QCOMPARE(listModel(*rig.form, "prmsgs")->count(), lines);
    QCOMPARE(control<SerialLink>(*rig.form, "Serial")->linesRead(), qint64(lines));
    FloodSource reference;
    QByteArray line;
    for (int i = 0; i < lines; ++i) {
        reference.next(line);
        QCOMPARE(listModel(*rig.form, "prmsgs")->text(i), QString::fromLatin1(line));
    }
}

void TestFaults::busyLineHandledWithinATick_data()
{
    QTest::addColumn<int>("firstBurst"); // lines of the first burst
    QTest::addColumn<int>("perBurst");  // lines of each later burst, sent every 5 ms
    QTest::addColumn<int>("bursts");
    QTest::addColumn<int>("longestMs");  // the longest a line may wait

    // Room for a late timer on a loaded machine.
    const int slack = 100;
    // What the user is promised: a line shows within a tick of the
    // indicators.
    const int tick = 200;
    QTest::newRow("one line on a quiet line") << 1 << 1 << 1 << slack;
    QTest::newRow("1,000 lines/s for a second, then quiet") << 5 << 5 << 200 << tick + slack;
    QTest::newRow("2,000 lines/s for a second, then quiet") << 10 << 10 << 200 << tick + slack;
    QTest::newRow("8,000 lines/s for a second, then quiet") << 40 << 40 << 200 << tick + slack;
    // More than the system keeps at once: the port stops gathering.
    QTest::newRow("a full buffer, then 1,000 lines/s, then quiet") << 400 << 5 << 200 << tick + slack;
}

void TestFaults::busyLineHandledWithinATick()
{
    // A busy line is read and handled in a few gulps a second, but no line,
    // the last of a burst included, waits for longer than about a tick of
    // the indicators.
    QFETCH(int, firstBurst);
    QFETCH(int, perBurst);
    QFETCH(int, bursts);
    QFETCH(int, longestMs);
    WindowRig rig;
    control<QPushButton>(*rig.form, "listen")->setChecked(true);
    QVERIFY(rig.openSilently());
    QElapsedTimer clock;
    clock.start();
    QList<qint64> sentAt;
    QList<qint64> handledAt;
    QObject::connect(listModel(*rig.form, "prmsgs"), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         for (int row = first; row <= last; ++row)
                             handledAt << clock.elapsed();
                     });
    FloodSource source;
    QTimer sender;
    sender.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sender, &QTimer::timeout, [&] {
        QByteArray bytes;
        QByteArray line;
        const int lines = sentAt.isEmpty() ? firstBurst : perBurst;
        for (int i = 0; i < lines; ++i) {
            source.next(line);
            bytes += line + "\r\n";
        }
        rig.adapter.sendRaw(bytes);
        sentAt.append(QList<qint64>(lines, clock.elapsed()));
        if (sentAt.size() == firstBurst + perBurst * (bursts - 1))
            sender.stop();
    });
    sender.start(5);
    QTRY_COMPARE_WITH_TIMEOUT(handledAt.size(), firstBurst + perBurst * (bursts - 1), 20000);
    qint64 worst = 0;
    for (qsizetype i = 0; i < sentAt.size(); ++i)
        worst = std::max(worst, handledAt[i] - sentAt[i]);
    QVERIFY2(worst <= longestMs, qPrintable(QStringLiteral("a line waited %1 ms").arg(worst)));
}

void TestFaults::unpluggedMidFlood()
{
    WindowRig rig;
    rig.adapter.setTrafficSource(std::make_unique<FloodSource>());
    rig.adapter.setPacing(Pacer::Mode::Unpaced);
    control<QPushButton>(*rig.form, "listen")->setChecked(true);
    QVERIFY(rig.start());
    QVERIFY(rig.connectAndWait());
    QTRY_VERIFY(listModel(*rig.form, "prmsgs")->count() > 2000);

    rig.adapter.hangUp();
    QTRY_VERIFY(!control<SerialLink>(*rig.form, "Serial")->isOpen());
    // Told after the lines read before the loss.
    QTRY_COMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("Connection lost!"));
    QVERIFY(!control<QPushButton>(*rig.form, "connect")->isHidden());
    QTRY_COMPARE(control<QLabel>(*rig.form, "Label5")->text(), QStringLiteral("❌"));
    QVERIFY(rig.dialogs.errors().isEmpty());

    // The window stays usable and connects again when the adapter is back.
    rig.adapter.stopTraffic();
    QVERIFY2(rig.adapter.start(), qPrintable(rig.adapter.errorString()));
    rig.dialogs.shown.clear();
    QVERIFY(rig.connectAndWait());
    QVERIFY(control<SerialLink>(*rig.form, "Serial")->isOpen());
}

void TestFaults::canErrorsOneBoxAtATime()
{
    // An adapter at the wrong CAN speed reports "CAN_ERROR" again and again:
    // one box at a time, the reports that come while it is open or that
    // waited for it are counted in the status line, and the frame lines
    // around them all reach the list, in order, the later ones once the box
    // is closed.
    const QString box = QStringLiteral("Error on CAN Line of ZELTOR Tool");
    const QByteArray error = protocol::kCanError;
    WindowRig rig;
    QVERIFY(rig.ready());
    control<QPushButton>(*rig.form, "listen")->setChecked(true);
    rig.dialogs.keepOpen = true;
    const QList<QByteArray> frames = validLines(0, 22);
    auto status = [&](int lines, int errors) {
        const QString counters = QStringLiteral("MSGs: %1 IDs: %1 Filters: %1").arg(lines);
        return errors > 0 ? counters + QStringLiteral(" CAN errors: %1").arg(errors) : counters;
    };

    rig.adapter.sendRaw(burst(frames.mid(0, 10) + QList{error} + frames.mid(10, 5) + QList{error}));
    QTRY_COMPARE(rig.dialogs.messages(), QStringList{box});
    QTest::qWait(300);
    QCOMPARE(listModel(*rig.form, "prmsgs")->lines(), texts(frames.mid(0, 10)));
    QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), status(10, 1));

    // More while it is open.
    rig.adapter.sendRaw(burst(frames.mid(15, 5) + QList{error} + frames.mid(20, 1)));
    QTest::qWait(300);
    QCOMPARE(rig.dialogs.messages(), QStringList{box});
    QCOMPARE(listModel(*rig.form, "prmsgs")->count(), 10);

    rig.dialogs.closeOldest();
    QTRY_COMPARE(listModel(*rig.form, "prmsgs")->lines(), texts(frames.mid(0, 21)));
    QTest::qWait(300);
    QCOMPARE(rig.dialogs.messages(), QStringList{box});
    QVERIFY(rig.dialogs.openBoxes.isEmpty());
    QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), status(21, 3));

    // A report after the box was closed opens the next one.
    rig.adapter.sendRaw(burst({error, frames.at(21)}));
    QTRY_COMPARE(rig.dialogs.messages(), (QStringList{box, box}));
    QCOMPARE(rig.dialogs.openBoxes.size(), 1);
    rig.dialogs.closeOldest();
    QTRY_COMPARE(listModel(*rig.form, "prmsgs")->lines(), texts(frames));
    QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), status(22, 4));
    QVERIFY(rig.dialogs.errors().isEmpty());

    // The count lasts until the next successful Connect.
    rig.click(control<QPushButton>(*rig.form, "dsc"));
    QTRY_VERIFY(!rig.adapter.isSlaveOpen());
    QVERIFY(rig.connectAndWait());
    QTRY_COMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), QStringLiteral("MSGs: 0 IDs: 22 Filters: 22"));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
