// How long a busy line's read notifications rest: a quiet line is read at
// once, a busy one in gathered reads that end on the indicator tick's beat,
// and never longer than the receive buffer lasts at the line's rate.
#include "seriallink.h"

#include <QTest>

class TestSerialLink : public QObject
{
    Q_OBJECT
private slots:
    void restMs_data();
    void restMs();
};

void TestSerialLink::restMs_data()
{
    QTest::addColumn<int>("sinceMs");  // since the last notification; -1: none
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("restedMs");
    QTest::addColumn<int>("beatMs");  // since the last tick's read; -1: none
    QTest::addColumn<int>("expected");

    static_assert(SerialLink::kGatherMs == 100 && SerialLink::kBeatLagMs == 5 && SerialLink::kGatherBytes == 3072
                  && SerialLink::kTerminalBytes == 4095);
    QTest::newRow("first notification") << -1 << 100 << 0 << -1 << 0;
    QTest::newRow("quiet line") << 150 << 1500 << 0 << -1 << 0;
    QTest::newRow("the end of a rest counts as soon") << 150 << 1500 << 100 << -1 << 100;
    QTest::newRow("busy line, no tick yet") << 20 << 200 << 0 << -1 << 100;
    QTest::newRow("fast line: as long as the buffer lasts") << 10 << 1000 << 0 << -1 << 30;
    QTest::newRow("too fast to rest") << 1 << 2000 << 0 << -1 << 0;
    // A full terminal: slow to handle, not slow to come.
    QTest::newRow("a full terminal") << 60 << 4095 << 40 << -1 << 0;
    QTest::newRow("a full terminal on the beat") << 90 << 4095 << 0 << 0 << 0;
    QTest::newRow("nearly full: as long as the buffer lasts") << 60 << 4000 << 40 << -1 << 46;
    QTest::newRow("read by the tick: until just after halfway") << 90 << 900 << 0 << 0 << 105;
    QTest::newRow("read halfway: until just after the tick") << 100 << 1000 << 100 << 105 << 100;
    QTest::newRow("read between: until the next beat") << 30 << 300 << 0 << 137 << 68;
    QTest::newRow("just before a beat") << 30 << 300 << 0 << 199 << 6;
    QTest::newRow("fast line on the beat: the buffer first") << 10 << 1000 << 0 << 0 << 30;
    QTest::newRow("quiet line on the beat") << 150 << 100 << 0 << 20 << 0;
}

void TestSerialLink::restMs()
{
    QFETCH(int, sinceMs);
    QFETCH(int, bytes);
    QFETCH(int, restedMs);
    QFETCH(int, beatMs);
    QFETCH(int, expected);
    const qint64 sinceNs = sinceMs < 0 ? -1 : qint64(sinceMs) * 1000000;
    QCOMPARE(SerialLink::restMs(sinceNs, bytes, restedMs, beatMs), expected);
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
