// The serial link and the sender without a window: a SerialLink opened on the
// virtual adapter's pseudo-terminal as the program opens it, observed through
// its signals. The adapter notes the steady-clock time of every line it
// writes, so each line's time can be checked against when it really came.
#include "floodsource.h"
#include "linetime.h"
#include "sender.h"
#include "seriallink.h"
#include "virtualadapter.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// What the user is promised: a line shows within a tick of the indicators.
constexpr qint64 kTickUs = 200'000;

// A line as the link handed it on, and when.
struct Handed
{
    ReceivedLine line;
    qint64 handedUs = 0;
};

// The adapter (no greeting, no echo: every line comes from the test), the
// link opened on it, and what the link handed on.
struct LinkRig
{
    LinkRig()
    {
        adapter.setLinkPath(dir.filePath(QStringLiteral("adapter")));
        adapter.setGreetingEnabled(false);
        adapter.setEchoEnabled(false);
        adapter.setTrafficStart(VirtualAdapter::TrafficStart::Immediately);
        adapter.setWrittenLinesKept(true);
        link.setPortName(adapter.linkPath());
        QObject::connect(&link, &SerialLink::lineReceived, &link, [this](const ReceivedLine& line) {
            handed.append({line, linetime::steadyMicros()});
            mostWaiting = std::max(mostWaiting, link.linesWaiting());
            if (onLine)
                onLine(line);
        });
        QObject::connect(&link, &SerialLink::portLost, &link, [this] { lostAfter = handed.size(); });
    }
    bool open()
    {
        if (!adapter.start())
            return false;
        link.open();
        return QTest::qWaitFor([this] { return adapter.isSlaveOpen(); }, 3000);
    }
    QList<QByteArray> handedTexts() const
    {
        QList<QByteArray> texts;
        for (const Handed& h : handed)
            texts << h.line.text;
        return texts;
    }
    QList<QByteArray> writtenTexts() const
    {
        QList<QByteArray> texts;
        for (const VirtualAdapter::WrittenLine& w : adapter.writtenLines())
            texts << w.text;
        return texts;
    }
    void startTraffic(Pacer::Mode mode, int perSecond, qint64 lines)
    {
        adapter.setTrafficSource(std::make_unique<FloodSource>());
        adapter.setPacing(mode, perSecond);
        adapter.setTrafficLimit(lines);
        QVERIFY(adapter.startTraffic());
    }

    QTemporaryDir dir;
    VirtualAdapter adapter;
    SerialLink link;
    std::function<void(const ReceivedLine&)> onLine;
    QList<Handed> handed;
    qsizetype mostWaiting = 0;
    qsizetype lostAfter = -1;  // lines handed on when the loss was told
};

QByteArray burst(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

// Keeps the event loop busy for a while, as a window's handling would.
void work(qint64 us)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < us * 1000) {
    }
}

} // namespace

class TestSerialLink : public QObject
{
    Q_OBJECT
private slots:
    void linesTimedWhenRead_data();
    void linesTimedWhenRead();
    void lineTimedByItsLastByte_data();
    void lineTimedByItsLastByte();
    void heldLinesWait_data();
    void heldLinesWait();
    void floodHandledWithBoundedQueue();
    void portLostAfterItsLines_data();
    void portLostAfterItsLines();
    void senderTellsWhatItWrote_data();
    void senderTellsWhatItWrote();
};

void TestSerialLink::linesTimedWhenRead_data()
{
    QTest::addColumn<int>("perSecond");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("apart");  // each line written on its own

    QTest::newRow("quiet line: 10 lines/s") << 10 << 10 << true;
    QTest::newRow("the adapter's top rate: 78 lines/s for a second") << 78 << 78 << true;
    QTest::newRow("1,000 lines/s for a second") << 1000 << 1000 << false;
    QTest::newRow("8,000 lines/s for a second") << 8000 << 8000 << false;
}

void TestSerialLink::linesTimedWhenRead()
{
    // Each line, the last ones of a busy second included, arrives whole and
    // in order, timed between the adapter's write and its handing on, and is
    // handed on within a tick of being written.
    QFETCH(int, perSecond);
    QFETCH(int, lines);
    QFETCH(bool, apart);
    LinkRig rig;
    QVERIFY(rig.open());
    rig.startTraffic(Pacer::Mode::FramesPerSecond, perSecond, lines);
    QTRY_COMPARE_WITH_TIMEOUT(rig.handed.size(), qsizetype(lines), 20000);
    QTest::qWait(100);  // anything that would still follow

    QCOMPARE(rig.handedTexts(), rig.writtenTexts());
    QCOMPARE(rig.link.linesRead(), qint64(lines));
    QString problems;
    for (qsizetype i = 0; i < rig.handed.size(); ++i) {
        const qint64 written = rig.adapter.writtenLines().at(i).steadyUs;
        const Handed& h = rig.handed.at(i);
        QVERIFY(!h.line.fed);
        if (h.line.at.steadyUs < written || h.line.at.steadyUs > h.handedUs)
            problems += QStringLiteral("line %1 timed %2 us after its write, handed on %3 us after it; ")
                            .arg(i)
                            .arg(h.line.at.steadyUs - written)
                            .arg(h.handedUs - written);
        else if (h.handedUs - written > kTickUs)
            problems += QStringLiteral("line %1 handed on %2 ms after its write; ").arg(i).arg((h.handedUs - written) / 1000);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.left(2000)));
    // Lines written apart and handed on a few at a time keep times of their
    // own, not their batch's: the gap between two lines' times is the gap
    // between their writes, to within half of it, unless a read came late.
    if (apart) {
        qsizetype kept = 0;
        for (qsizetype i = 1; i < rig.handed.size(); ++i) {
            const qint64 writtenGap = rig.adapter.writtenLines().at(i).steadyUs - rig.adapter.writtenLines().at(i - 1).steadyUs;
            const qint64 timedGap = rig.handed.at(i).line.at.steadyUs - rig.handed.at(i - 1).line.at.steadyUs;
            kept += std::abs(timedGap - writtenGap) <= writtenGap / 2 ? 1 : 0;
        }
        QVERIFY2(kept >= rig.handed.size() / 2,
                 qPrintable(QStringLiteral("%1 of %2 lines timed their gap from the line before").arg(kept).arg(lines)));
    }
}

void TestSerialLink::lineTimedByItsLastByte_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");  // written 30 ms apart
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QList<int>>("endsIn");  // the piece that completes each line

    QTest::newRow("one line in two pieces") << QList<QByteArray>{"0x100 2 0x", "01 0x02\r\n"}
                                            << QList<QByteArray>{"0x100 2 0x01 0x02"} << QList<int>{1};
    QTest::newRow("line end split") << QList<QByteArray>{"0x100 1 0x01\r", "\n"} << QList<QByteArray>{"0x100 1 0x01"}
                                    << QList<int>{1};
    QTest::newRow("a whole line, then the start of the next")
        << QList<QByteArray>{"0x100 1 0x01\r\n0x2", "00 1 0x02\r\n"}
        << QList<QByteArray>{"0x100 1 0x01", "0x200 1 0x02"} << QList<int>{0, 1};
    QTest::newRow("empty lines are no lines") << QList<QByteArray>{"\r\n\r\n0x300 0\r\n", "\r\n"}
                                              << QList<QByteArray>{"0x300 0"} << QList<int>{0};
}

void TestSerialLink::lineTimedByItsLastByte()
{
    // A line's time is that of the read that completed it, never of an
    // earlier piece.
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QList<int>, endsIn);
    LinkRig rig;
    QVERIFY(rig.open());
    QList<qint64> writtenUs;
    for (const QByteArray& piece : pieces) {
        writtenUs << linetime::steadyMicros();
        rig.adapter.sendRaw(piece);
        QTest::qWait(30);
    }
    QTRY_COMPARE(rig.handed.size(), lines.size());
    QTest::qWait(100);
    QCOMPARE(rig.handedTexts(), lines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qint64 at = rig.handed.at(i).line.at.steadyUs;
        const qint64 last = writtenUs.at(endsIn.at(i));
        QVERIFY2(at >= last, qPrintable(QStringLiteral("line %1 timed %2 us before its last piece").arg(i).arg(last - at)));
        QVERIFY(at <= rig.handed.at(i).handedUs);
    }
}

void TestSerialLink::heldLinesWait_data()
{
    QTest::addColumn<QList<QByteArray>>("port");  // the port's lines after the one that holds
    QTest::addColumn<QList<QByteArray>>("fed");   // a capture's lines fed during the hold

    QTest::newRow("the port's lines") << QList<QByteArray>{"0x101 0", "0x102 0", "0x103 0"} << QList<QByteArray>{};
    QTest::newRow("fed lines") << QList<QByteArray>{} << QList<QByteArray>{"0x201 0", "0x202 0"};
    QTest::newRow("fed lines after the port's")
        << QList<QByteArray>{"0x101 0", "0x102 0"} << QList<QByteArray>{"0x201 0", "0x202 0"};
}

void TestSerialLink::heldLinesWait()
{
    // A run that waits (a message box) holds the lines after its own; they
    // come in order once released, a capture's lines after the port's.
    QFETCH(QList<QByteArray>, port);
    QFETCH(QList<QByteArray>, fed);
    LinkRig rig;
    QVERIFY(rig.open());
    QSignalSpy fedTaken(&rig.link, &SerialLink::fedLinesTaken);
    rig.onLine = [&](const ReceivedLine& line) {
        if (line.text == "0x100 0")
            rig.link.holdLines();
    };
    rig.adapter.sendRaw(burst(QList<QByteArray>{"0x100 0"} + port));
    QTRY_COMPARE(rig.handed.size(), qsizetype(1));
    const linetime::Stamp capturedAt{1'000'000, 1'700'000'000'000'000};
    for (const QByteArray& line : fed)
        rig.link.feedLine(line, capturedAt);
    QTRY_COMPARE(rig.link.linesWaiting(), port.size() + fed.size());
    QTest::qWait(300);
    QCOMPARE(rig.handed.size(), qsizetype(1));
    QCOMPARE(fedTaken.count(), qsizetype(0));

    QCOMPARE(rig.link.releaseLines(), port.size());
    QTRY_COMPARE(rig.handed.size(), 1 + port.size() + fed.size());
    QCOMPARE(rig.handedTexts(), QList<QByteArray>{"0x100 0"} + port + fed);
    for (qsizetype i = 0; i < rig.handed.size(); ++i) {
        const ReceivedLine& line = rig.handed.at(i).line;
        const bool isFed = i > port.size();
        QCOMPARE(line.fed, isFed);
        if (isFed) {
            QCOMPARE(line.at.steadyUs, capturedAt.steadyUs);
            QCOMPARE(line.at.wallUs, capturedAt.wallUs);
        }
    }
    QCOMPARE(fedTaken.count(), qsizetype(fed.isEmpty() ? 0 : 1));
    QCOMPARE(rig.link.linesRead(), qint64(1 + port.size()));
    QCOMPARE(rig.link.releaseLines(), qsizetype(0));
}

void TestSerialLink::floodHandledWithBoundedQueue()
{
    // An unpaced adapter with handling that costs what a window's does: every
    // line is handled, none lost, and what the link queues stays far below
    // the flood (a queue that followed the flood would hold most of it).
    constexpr int kLines = 100'000;
    LinkRig rig;
    rig.onLine = [](const ReceivedLine&) { work(10); };
    QVERIFY(rig.open());
    rig.startTraffic(Pacer::Mode::Unpaced, 0, kLines);
    QTRY_COMPARE_WITH_TIMEOUT(rig.handed.size(), qsizetype(kLines), 60000);
    QTest::qWait(100);
    QCOMPARE(rig.handed.size(), qsizetype(kLines));
    QVERIFY(rig.handedTexts() == rig.writtenTexts());
    QVERIFY2(rig.mostWaiting <= kLines / 10, qPrintable(QStringLiteral("%1 lines waited").arg(rig.mostWaiting)));
}

void TestSerialLink::portLostAfterItsLines_data()
{
    QTest::addColumn<bool>("held");  // the lines wait behind a box at the loss

    QTest::newRow("lines held behind a box") << true;
    QTest::newRow("a flood being handled") << false;
}

void TestSerialLink::portLostAfterItsLines()
{
    // The adapter goes away with lines read and not handled yet: they are
    // handed on, then the loss is told, once.
    QFETCH(bool, held);
    LinkRig rig;
    QVERIFY(rig.open());
    QSignalSpy lost(&rig.link, &SerialLink::portLost);
    const QList<QByteArray> held4{"0x100 0", "0x101 0", "0x102 0", "0x103 0"};
    if (held) {
        rig.onLine = [&](const ReceivedLine& line) {
            if (rig.handed.size() == 1)
                rig.link.holdLines();
            Q_UNUSED(line);
        };
        rig.adapter.sendRaw(burst(held4));
        QTRY_COMPARE(rig.link.linesWaiting(), qsizetype(3));
    } else {
        rig.onLine = [](const ReceivedLine&) { work(20); };
        rig.startTraffic(Pacer::Mode::Unpaced, 0, 0);
        QTRY_VERIFY(rig.link.linesWaiting() > 100);
    }
    const qsizetype handedBefore = rig.handed.size();
    const qsizetype waitingBefore = rig.link.linesWaiting();
    rig.adapter.stopTraffic();
    rig.adapter.hangUp();
    QTRY_VERIFY(!rig.link.isOpen());
    if (held) {
        QTest::qWait(100);
        QCOMPARE(lost.count(), qsizetype(0));  // not before the lines that wait
        rig.link.releaseLines();
    }
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), qsizetype(1), 10000);
    QTest::qWait(100);
    QCOMPARE(lost.count(), qsizetype(1));
    QCOMPARE(rig.lostAfter, rig.handed.size());
    QVERIFY2(rig.handed.size() >= handedBefore + waitingBefore,
             qPrintable(QStringLiteral("%1 lines handed on, %2 before the loss and %3 waiting")
                            .arg(rig.handed.size())
                            .arg(handedBefore)
                            .arg(waitingBefore)));
    QCOMPARE(rig.link.linesWaiting(), qsizetype(0));
    // What came is what was written, in order.
    const QList<QByteArray> written = held ? held4 : rig.writtenTexts();
    QCOMPARE(rig.handedTexts(), written.mid(0, rig.handed.size()));
}

void TestSerialLink::senderTellsWhatItWrote_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("written");

    QTest::newRow("a command on an open port") << true << QByteArray("*0641001002003004005006007008") << true;
    QTest::newRow("a speed token") << true << QByteArray("CAN_500KBPS") << true;
    QTest::newRow("nothing to write") << true << QByteArray() << false;
    QTest::newRow("closed port") << false << QByteArray("*0641001002003004005006007008") << false;
}

void TestSerialLink::senderTellsWhatItWrote()
{
    QFETCH(bool, open);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, written);
    LinkRig rig;
    QVERIFY(rig.open());
    if (!open) {
        rig.link.close();
        QTRY_VERIFY(!rig.adapter.isSlaveOpen());
    }
    Sender sender(rig.link);
    QList<std::pair<QByteArray, linetime::Stamp>> told;
    QObject::connect(&sender, &Sender::sent, &sender,
                     [&](const QByteArray& b, const linetime::Stamp& at) { told.append({b, at}); });
    const linetime::Stamp before = linetime::Stamp::now();
    sender.write(bytes);
    const linetime::Stamp after = linetime::Stamp::now();
    QCOMPARE(told.size(), qsizetype(written ? 1 : 0));
    if (written) {
        QCOMPARE(told.at(0).first, bytes);
        QVERIFY(told.at(0).second.steadyUs >= before.steadyUs && told.at(0).second.steadyUs <= after.steadyUs);
        QVERIFY(told.at(0).second.wallUs >= before.wallUs && told.at(0).second.wallUs <= after.wallUs);
        QTRY_COMPARE(rig.adapter.receivedBytes(), bytes);
    } else {
        QTest::qWait(100);
        QCOMPARE(rig.adapter.receivedBytes(), QByteArray());
    }
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
