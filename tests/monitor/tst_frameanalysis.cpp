/*
 * Feeds frame texts with made-up times into FrameAnalysis and checks what it tells about
 * identifiers and bytes: the last change, rate and period, kept samples, and bits learned as
 * noise. A frame text reads identifier, byte count, bytes, as in "0x281 2 0x01 0x02". Time is a
 * millisecond argument, so no test waits for a clock. Tests build their own analyser and share no
 * state. Inside a test the order counts: times do not go back, and learning is switched on before
 * the frames it should learn from.
 */
#include "frameanalysis.h"

#include <QTest>

class TestFrameAnalysis : public QObject
{
    Q_OBJECT
private slots:
    // A slot ending in _data fills a table, and QtTest then runs the slot of the same name without
    // the suffix once per row.
    void byteChanges_data();
    void byteChanges();
    void figures_data();
    void figures();
    void historyOfOneIdentifier();
    void historyThinned();
    void historyDropsOldestFirst();
    void clearForgetsAll();
    void noise_data();
    void noise();
    void noiseOutlivesClearUntilForgotten();
};

Q_DECLARE_METATYPE(FrameAnalysis::Change)

void TestFrameAnalysis::byteChanges_data()
{
    QTest::addColumn<QStringList>("lines");  // one per 10 ms
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("changes");    // per byte: '-' never, 'u' up, 'd' down
    QTest::addColumn<QList<int>>("whenMs");  // per byte, -1: never

    // With no earlier frame to compare with, the bytes stay at Never and time -1, although none of
    // them is zero.
    QTest::newRow("first frame changes nothing")
        << QStringList{"0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08"} << "0x281"
        << "--------" << QList<int>{-1, -1, -1, -1, -1, -1, -1, -1};
    QTest::newRow("up, down, same") << QStringList{"0x281 3 0x10 0x20 0x30", "0x281 3 0x11 0x1F 0x30"} << "0x281"
                                    << "ud------" << QList<int>{10, 10, -1, -1, -1, -1, -1, -1};
    // The frames come at 0, 10, 20 and 30 ms. The rise at 10 ms is replaced by the fall at 30 ms;
    // the equal frame between them leaves the record alone.
    QTest::newRow("last change counts, and its time")
        << QStringList{"0x281 1 0x10", "0x281 1 0x20", "0x281 1 0x20", "0x281 1 0x05"} << "0x281"
        << "d-------" << QList<int>{30, -1, -1, -1, -1, -1, -1, -1};
    // The third line, at 20 ms, is compared with the first one, 0x10 to 0xFF, and not with the
    // 0x100 frame between them.
    QTest::newRow("identifiers apart, found in any case")
        << QStringList{"0x7B0 1 0x10", "0x100 1 0x10", "0x7b0 1 0xFF", "0x100 1 0x10"} << "0x7B0"
        << "u-------" << QList<int>{20, -1, -1, -1, -1, -1, -1, -1};
    QTest::newRow("hex digits of either case are one value")
        << QStringList{"0x281 1 0xab", "0x281 1 0xAB"} << "0x281"
        << "--------" << QList<int>{-1, -1, -1, -1, -1, -1, -1, -1};
    // Presence outweighs value: byte 1 arrives as 0x00 and still counts as up, and in the next row
    // a 0x00 that drops out counts as down.
    QTest::newRow("a byte that comes goes up") << QStringList{"0x281 1 0x05", "0x281 2 0x00 0x00"} << "0x281"
                                               << "du------" << QList<int>{10, 10, -1, -1, -1, -1, -1, -1};
    QTest::newRow("a byte that goes away goes down") << QStringList{"0x281 2 0x00 0x00", "0x281 1 0x00"} << "0x281"
                                                     << "-d------" << QList<int>{-1, 10, -1, -1, -1, -1, -1, -1};
    QTest::newRow("unknown identifier") << QStringList{"0x281 1 0x00"} << "0x282"
                                        << "--------" << QList<int>{-1, -1, -1, -1, -1, -1, -1, -1};
}

void TestFrameAnalysis::byteChanges()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, id);
    QFETCH(QString, changes);
    QFETCH(QList<int>, whenMs);

    FrameAnalysis a;
    bool anyChange = false;
    for (int i = 0; i < lines.size(); ++i)
        anyChange = a.add(lines.at(i), i * 10) || anyChange;
    // Told of a change exactly when a byte of some identifier changed.
    QCOMPARE(anyChange, changes != QLatin1String("--------"));
    QString got;
    QList<int> when;
    for (int k = 0; k < 8; ++k) {
        // Starts at 0, so the -1 expected for an unchanged byte has to be written by change()
        // itself, also for an unknown identifier.
        qint64 at = 0;
        const FrameAnalysis::Change c = a.change(id, k, &at);
        got += c == FrameAnalysis::Change::Up ? 'u' : c == FrameAnalysis::Change::Down ? 'd' : '-';
        when << int(at);
    }
    QCOMPARE(got, changes);
    QCOMPARE(when, whenMs);
}

void TestFrameAnalysis::figures_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("nowAfterLastMs");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("period");

    // The expected rates fit a window of three seconds that ends at the asked moment: about 150
    // frames 20 ms apart fall into it, which makes 50 per second although the run is longer.
    QTest::newRow("20 ms for 5 s") << 20 << 250 << 0 << 50.0 << 20.0;
    // Eleven frames 100 ms apart span one second, which gives 11 per second; divided by the full
    // three seconds they would read 3.7.
    QTest::newRow("young identifier: over its own time") << 100 << 11 << 0 << 11.0 << 100.0;
    // Two seconds of frames, about 200, over three seconds give 66.7. The mean period stays at 10
    // ms here and in the next row, because the silence after the last frame is no part of it.
    QTest::newRow("one second after it stopped: two seconds of frames in three")
        << 10 << 1000 << 1000 << 200.0 / 3 << 10.0;
    QTest::newRow("long stopped") << 10 << 1000 << 5000 << 0.0 << 10.0;
    // A single frame has no interval to measure, so rate and period are both expected as 0.
    QTest::newRow("one frame") << 10 << 1 << 0 << 0.0 << 0.0;
}

void TestFrameAnalysis::figures()
{
    QFETCH(int, periodMs);
    QFETCH(int, count);
    QFETCH(int, nowAfterLastMs);
    QFETCH(double, rate);
    QFETCH(double, period);

    FrameAnalysis a;
    // If the young identifier's time ran from this frame instead of its own first one, its 11
    // frames would be spread over 2 s and read 5.5.
    a.add(u"0x100 1 0x00", 0);  // another identifier, earlier
    const qint64 start = 1000;
    for (int i = 0; i < count; ++i)
        a.add(u"0x281 1 0x00", start + qint64(i) * periodMs);
    const qint64 last = start + qint64(count - 1) * periodMs;
    const FrameAnalysis::Figures f = a.figures(QStringLiteral("0x281"), last + nowAfterLastMs);
    QCOMPARE(f.frames, qint64(count));
    QCOMPARE(f.sinceLastMs, qint64(nowAfterLastMs));
    // Two percent takes in a frame more or less at the window's edge: 151 frames in 3 s read 50.33
    // where 50 is expected. The added 0.001 keeps the tolerance above zero for rows that expect 0.
    QVERIFY2(qAbs(f.ratePerSecond - rate) <= rate * 0.02 + 0.001, qPrintable(QString::number(f.ratePerSecond)));
    QCOMPARE(f.meanPeriodMs, period);
    QCOMPARE(a.figures(QStringLiteral("0x999"), last).frames, qint64(0));
    // Told for a moment before the newest frames, the rate leaves them out.
    if (count > 1 && nowAfterLastMs == 0) {
        // Rows that get here were asked at the time of the last frame, so f holds the rate for
        // that same moment and can be compared directly.
        a.add(u"0x281 1 0x00", last + 1);
        a.add(u"0x281 1 0x00", last + 2);
        QCOMPARE(a.figures(QStringLiteral("0x281"), last).ratePerSecond, f.ratePerSecond);
    }
}

void TestFrameAnalysis::historyOfOneIdentifier()
{
    FrameAnalysis a;
    a.add(u"0x281 2 0x01 0x02", 100);
    a.add(u"0x300 1 0xFF", 150);
    a.add(u"0x281 1 0x03", 200);
    a.add(u"0x281 2 0x04 0x05", 300);
    const QList<FrameAnalysis::Sample> all = a.history(QStringLiteral("0x281"), 0);
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).ms, 100);
    QCOMPARE(all.at(0).bytes[0], 1);
    QCOMPARE(all.at(0).bytes[1], 2);
    // Bit k of present says that byte k was in the frame: two bytes give 0b11, the one-byte frame
    // at 200 ms gives 0b1.
    QCOMPARE(all.at(0).present, 0b11);
    QCOMPARE(all.at(1).present, 0b1);
    QCOMPARE(all.at(2).bytes[1], 5);
    // The start time is included: the sample at exactly 200 ms is returned.
    const QList<FrameAnalysis::Sample> recent = a.history(QStringLiteral("0x281"), 200);
    QCOMPARE(recent.size(), 2);
    QCOMPARE(recent.at(0).ms, 200);
    // Nothing older than the plot can show is kept.
    a.add(u"0x281 1 0x06", 300 + FrameAnalysis::kHistoryMs);
    // The sample at 300 ms is now exactly kHistoryMs old and stays; those at 100 and 200 go. The
    // 0x300 sample at 150 goes too, although the new frame belongs to another identifier.
    QCOMPARE(a.history(QStringLiteral("0x281"), 0).size(), 2);
    QCOMPARE(a.history(QStringLiteral("0x300"), 0).size(), 0);
}

void TestFrameAnalysis::historyThinned()
{
    // More samples than asked for: evenly spaced, the first and the newest kept.
    FrameAnalysis a;
    for (int i = 0; i < 100; ++i)
        a.add(u"0x281 1 0x00", i);
    // From 10 ms on there are 90 samples for ten places. Steps of ten lead from 10 to 90, and 99
    // takes the last place, so the final gap is one shorter.
    const QList<FrameAnalysis::Sample> few = a.history(QStringLiteral("0x281"), 10, 10);
    QList<qint64> times;
    for (const FrameAnalysis::Sample& s : few)
        times << s.ms;
    QCOMPARE(times, (QList<qint64>{10, 20, 30, 40, 50, 60, 70, 80, 90, 99}));
    QCOMPARE(a.history(QStringLiteral("0x281"), 95, 10).size(), 5);
    // With room for a single sample, the newest wins over the first.
    QCOMPARE(a.history(QStringLiteral("0x281"), 0, 1).constFirst().ms, 99);
    // A span that ends before the newest: thinned within it, its end kept.
    const QList<FrameAnalysis::Sample> span = a.history(QStringLiteral("0x281"), 10, 10, 49);
    QCOMPARE(span.size(), 10);
    QCOMPARE(span.constFirst().ms, 10);
    QCOMPARE(span.constLast().ms, 49);
    // Both ends of the span count: 40 to 44 ms are five samples, and as ten are allowed none is
    // left out.
    QCOMPARE(a.history(QStringLiteral("0x281"), 40, 10, 44).size(), 5);
}

void TestFrameAnalysis::historyDropsOldestFirst()
{
    // A flood within one millisecond: only the sample limit holds it.
    FrameAnalysis a;
    const qint64 limit = FrameAnalysis::kMaxSamples;
    // This is the oldest sample; together with the loop's frames there is one more than the limit,
    // so this one has to go.
    a.add(u"0x001 1 0x00", 0);
    for (qint64 i = 0; i < limit; ++i)
        a.add(i % 2 ? u"0x002 1 0x01" : u"0x003 1 0x02", 1);
    QCOMPARE(a.sampleCount(), limit);
    QVERIFY(a.approximateBytes() <= 64 << 20);
    QCOMPARE(a.history(QStringLiteral("0x001"), 0).size(), 0);
    QCOMPARE(a.history(QStringLiteral("0x002"), 0).size() + a.history(QStringLiteral("0x003"), 0).size(), limit);
    // The identifier's figures outlive its samples.
    QCOMPARE(a.figures(QStringLiteral("0x001"), 1).frames, 1);
}

void TestFrameAnalysis::clearForgetsAll()
{
    FrameAnalysis a;
    a.add(u"0x281 1 0x01", 0);
    a.add(u"0x281 1 0x02", 10);
    a.clear();
    QCOMPARE(a.sampleCount(), 0);
    QCOMPARE(a.figures(QStringLiteral("0x281"), 10).frames, 0);
    // After clear() this is a first frame again, so the step from 0x02 to 0x03 is not seen as a
    // change.
    a.add(u"0x281 1 0x03", 20);
    QCOMPARE(a.change(QStringLiteral("0x281"), 0), FrameAnalysis::Change::Never);
}

QTEST_APPLESS_MAIN(TestFrameAnalysis)
#include "tst_frameanalysis.moc"

void TestFrameAnalysis::noise_data()
{
    QTest::addColumn<QStringList>("learned");  // one per 10 ms from 0, while learning
    QTest::addColumn<QStringList>("after");    // one per 10 ms from 1000
    QTest::addColumn<qint64>("expiryMs");
    QTest::addColumn<QString>("changes");  // as in byteChanges
    QTest::addColumn<QList<int>>("bits");  // per byte: the bits of its last counted change

    // Byte 0 goes 0x00, 0x01, 0x00 at 0, 10 and 20 ms, so learning marks its bit 0x01 and leaves
    // byte 1 without marks.
    const QStringList counter{"0x281 2 0x00 0x00", "0x281 2 0x01 0x00", "0x281 2 0x00 0x00"};
    QTest::newRow("a learned bit changes nothing") << counter << QStringList{"0x281 2 0x01 0x00", "0x281 2 0x00 0x00"}
                                                   << qint64(0) << "--------" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    // From 0x00 to 0x81 two bits flip. The learned 0x01 is taken out, and the remaining 0x80 makes
    // the change.
    QTest::newRow("another bit of the byte still counts, alone")
        << counter << QStringList{"0x281 2 0x81 0x00"} << qint64(0) << "u-------"
        << QList<int>{0x80, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("another byte still counts") << counter << QStringList{"0x281 2 0x01 0x10"} << qint64(0) << "-u------"
                                               << QList<int>{0, 0x10, 0, 0, 0, 0, 0, 0};
    QTest::newRow("an identifier quiet while learning is untouched")
        << counter << QStringList{"0x300 1 0x00", "0x300 1 0x01"} << qint64(0) << "u-------"
        << QList<int>{0x01, 0, 0, 0, 0, 0, 0, 0};
    // The last mark dates from 20 ms and the test frame comes at 1000 ms, so the mark is 980 ms
    // old: past 500, but within the 5000 of the next row. The rows with 0 expect marks of that age
    // to hold.
    QTest::newRow("marks older than the expiry count again")
        << counter << QStringList{"0x281 2 0x01 0x00"} << qint64(500) << "u-------"
        << QList<int>{0x01, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("marks within the expiry hold") << counter << QStringList{"0x281 2 0x01 0x00"} << qint64(5000)
                                                  << "--------" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
}

void TestFrameAnalysis::noise()
{
    QFETCH(QStringList, learned);
    QFETCH(QStringList, after);
    QFETCH(qint64, expiryMs);
    QFETCH(QString, changes);
    QFETCH(QList<int>, bits);

    FrameAnalysis a;
    a.setNoiseExpiryMs(expiryMs);
    a.setLearningNoise(true);
    qint64 ms = 0;
    for (const QString& line : learned) {
        QVERIFY2(!a.add(line, ms), "nothing counts as a change while learning");
        ms += 10;
    }
    a.setLearningNoise(false);
    ms = 1000;
    bool anyChange = false;
    for (const QString& line : after) {
        anyChange = a.add(line, ms) || anyChange;
        ms += 10;
    }
    // The first five characters are taken as the identifier, so the frames in "after" must share
    // one of that length, like "0x281".
    const QString id = after.first().left(5);
    QString seen;
    for (int k = 0; k < 8; ++k) {
        const FrameAnalysis::Change c = a.change(id, k);
        seen += c == FrameAnalysis::Change::Never ? '-' : c == FrameAnalysis::Change::Up ? 'u' : 'd';
        QCOMPARE(int(a.changedBits(id, k)), bits[k]);
    }
    QCOMPARE(seen, changes);
    QCOMPARE(anyChange, changes != "--------");
}

void TestFrameAnalysis::noiseOutlivesClearUntilForgotten()
{
    FrameAnalysis a;
    a.setLearningNoise(true);
    a.add(u"0x281 1 0x00", 0);
    a.add(u"0x281 1 0x0F", 10);
    a.add(u"0x2A0 1 0x00", 10);
    a.add(u"0x2A0 1 0x01", 20);
    a.setLearningNoise(false);
    QCOMPARE(int(a.noiseBits("0x281", 0, 30)), 0x0F);

    // Emptying the grid keeps what was learned about the bus.
    a.clear();
    // The first frame after clear() gives the value to compare with; the next one flips bits 0x03,
    // which lie within the learned 0x0F, and so stays silent.
    a.add(u"0x281 1 0x00", 40);
    QVERIFY(!a.add(u"0x281 1 0x03", 50));
    QCOMPARE(int(a.noiseBits("0x281", 0, 50)), 0x0F);

    a.forgetNoise("0X281");
    QCOMPARE(int(a.noiseBits("0x281", 0, 60)), 0);
    // Back from 0x03 to 0x00 flips the same two bits as before, and now they count.
    QVERIFY(a.add(u"0x281 1 0x00", 60));
    QCOMPARE(int(a.noiseBits("0x2a0", 0, 60)), 0x01);  // only that row's

    a.forgetAllNoise();
    QCOMPARE(int(a.noiseBits("0x2A0", 0, 60)), 0);
}
