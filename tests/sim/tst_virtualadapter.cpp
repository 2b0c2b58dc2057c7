// The virtual adapter in-process, behind a real QSerialPort opening its pty
// slave the way the program does.

#include "candumpframes.h"
#include "carbus.h"
#include "floodsource.h"
#include "protocol.h"
#include "replaysource.h"
#include "seriallinereader.h"
#include "virtualadapter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kGreeting = "ZELTOR Tool";
const QByteArray kSync = "SYNC-MARK"; // sent last; once it arrives, so has everything before it
// For waits that cover large transfers, where the default QTRY timeout of five seconds may be too
// short.
constexpr int kLongWaitMs = 20000;


} // namespace

using TrafficStart = VirtualAdapter::TrafficStart;
using Status = ReceivedCommand::Status;
using Bytes = std::array<int, 8>;
// QFETCH and the signal spies pass these types through QVariant, which needs the metatypes. Bytes
// is an alias because the macro cannot take a type containing a comma.
Q_DECLARE_METATYPE(TrafficStart)
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(Bytes)

class TestVirtualAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void greetsWhenPortOpens_data();
    void greetsWhenPortOpens();
    void speedToken_data();
    void speedToken();
    void sendCommandIsRecorded_data();
    void sendCommandIsRecorded();
    void commandsSplitOnTheWire_data();
    void commandsSplitOnTheWire();

    void trafficWaitsForSpeed_data();
    void trafficWaitsForSpeed();
    void replayDeliversEveryFrame_data();
    void replayDeliversEveryFrame();
    void unpacedFloodIsLossless();
    void reopenedPortGetsNoStaleLines();

    void faults_data();
    void faults();
    void hangUpAndComeBack();
    void linkPath_data();
    void linkPath();

private:
    // Opens the slave like the program and waits for the greeting.
    void openAndGreet(VirtualAdapter& adapter, SerialLineReader& reader, const QString& path = {});
    // Sends the marker line and waits for it, so every earlier byte is in.
    void sync(VirtualAdapter& adapter, SerialLineReader& reader);

    // Shared by the tests of this class, so the files and links they create in it need distinct
    // names.
    QTemporaryDir m_dir;
};

void TestVirtualAdapter::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// A failed check returns from this helper alone, so callers must test QTest::currentTestFailed()
// before going on.
void TestVirtualAdapter::openAndGreet(VirtualAdapter& adapter, SerialLineReader& reader, const QString& path)
{
    // An adapter that the caller already started, as in hangUpAndComeBack(), is left as it is.
    if (!adapter.isRunning())
        QVERIFY2(adapter.start(), qPrintable(adapter.errorString()));
    QVERIFY2(reader.open(path.isEmpty() ? adapter.slavePath() : path), qPrintable(reader.port.errorString()));
    QTRY_VERIFY(!reader.lines.isEmpty());
    // Looks at the first line only, because traffic set to start immediately may already have
    // followed the greeting.
    QCOMPARE(reader.lines.first(), kGreeting);
    QVERIFY(adapter.isSlaveOpen());
}

// Works only while nothing else is being sent: a running traffic source would put lines after the
// marker, and it might not be seen in last place. Tests with traffic wait for trafficFinished
// first or use this before traffic starts.
void TestVirtualAdapter::sync(VirtualAdapter& adapter, SerialLineReader& reader)
{
    adapter.sendLine(kSync);
    QTRY_VERIFY_WITH_TIMEOUT(!reader.lines.isEmpty() && reader.lines.last() == kSync, kLongWaitMs);
}

void TestVirtualAdapter::greetsWhenPortOpens_data()
{
    QTest::addColumn<bool>("greet");
    QTest::newRow("greeting") << true;
    QTest::newRow("greeting disabled") << false;
}

void TestVirtualAdapter::greetsWhenPortOpens()
{
    QFETCH(bool, greet);

    VirtualAdapter adapter;
    adapter.setGreetingEnabled(greet);
    // Attached before start(), so an open reported too early would be counted.
    QSignalSpy opened(&adapter, &VirtualAdapter::slaveOpened);
    QVERIFY2(adapter.start(), qPrintable(adapter.errorString()));
    QVERIFY(!adapter.isSlaveOpen());
    QCOMPARE(opened.count(), 0);

    SerialLineReader reader;
    QVERIFY2(reader.open(adapter.slavePath()), qPrintable(reader.port.errorString()));
    // The adapter learns of the open through the event loop, so the count has to be polled.
    QTRY_COMPARE(opened.count(), 1);
    QVERIFY(adapter.isSlaveOpen());
    // Makes the disabled case conclusive: an unwanted greeting would have arrived ahead of the
    // marker.
    sync(adapter, reader);

    const QList<QByteArray> expected = greet ? QList<QByteArray>{kGreeting, kSync} : QList<QByteArray>{kSync};
    QCOMPARE(reader.lines, expected);
    QVERIFY(reader.errors.isEmpty());
}

void TestVirtualAdapter::speedToken_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("isToken");

    for (const QString& token : protocol::speedTokens())
        QTest::newRow(qPrintable(token)) << token.toLatin1() << true << true;
    // Turning the echo off must not affect recognition; the token is still recorded and sets the
    // speed.
    QTest::newRow("echo disabled") << QByteArray("CAN_250KBPS") << false << true;
    QTest::newRow("unknown speed") << QByteArray("CAN_999KBPS") << true << false;
    // This row and the ones after it are near misses. A token counts only as an exact match, so
    // different case, a trailing space, a missing letter or a line end each rule it out.
    QTest::newRow("lower case") << QByteArray("can_100kbps") << true << false;
    QTest::newRow("trailing space") << QByteArray("CAN_100KBPS ") << true << false;
    QTest::newRow("cut short") << QByteArray("CAN_100KBP") << true << false;
    QTest::newRow("with line end") << QByteArray("CAN_100KBPS\r\n") << true << false;
}

void TestVirtualAdapter::speedToken()
{
    QFETCH(QByteArray, written);
    QFETCH(bool, echo);
    QFETCH(bool, isToken);

    VirtualAdapter adapter;
    adapter.setEchoEnabled(echo);
    QSignalSpy tokens(&adapter, &VirtualAdapter::speedTokenReceived);
    SerialLineReader reader;
    openAndGreet(adapter, reader);
    if (QTest::currentTestFailed())
        return;

    reader.write(written);
    // A following command ends the chunk without waiting for the quiet gap.
    reader.write("*0001000000000000000000000000");
    // The command follows the token in the stream, so once it is recorded the chunk before it has
    // been dealt with as well.
    QTRY_COMPARE(adapter.commands().size(), 1);
    sync(adapter, reader);

    // Builds the full output in order: greeting, the echo if one is due, then the marker. An echo
    // of an unrecognised chunk would show up as an extra line.
    QList<QByteArray> expected{kGreeting};
    if (isToken && echo)
        expected.append(written);
    expected.append(kSync);
    QCOMPARE(reader.lines, expected);
    QCOMPARE(adapter.speedTokens(), isToken ? QStringList{QString::fromLatin1(written)} : QStringList{});
    QCOMPARE(tokens.count(), isToken ? 1 : 0);
    // An unrecognised chunk leaves the speed empty, as no token came before it in this session.
    QCOMPARE(adapter.currentSpeed(), isToken ? QString::fromLatin1(written) : QString());
    // The received bytes are kept as they came, including chunks that were not recognised as a
    // token.
    QCOMPARE(adapter.receivedBytes(), written + "*0001000000000000000000000000");
}

void TestVirtualAdapter::sendCommandIsRecorded_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("id");
    QTest::addColumn<Bytes>("bytes");

    QTest::newRow("well-formed") << QByteArray("*0641001002003004005006007008") << Status::Decoded << 641
                                 << Bytes{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("id field emptied") << QByteArray("*001002003004005006007008") << Status::WrongLength << -1
                                      << Bytes{};
    // Has the full 29 characters, so the letter alone makes it fail.
    QTest::newRow("non-digit") << QByteArray("*0641001002003004005006007x08") << Status::NotDigits << -1
                               << Bytes{};
}

void TestVirtualAdapter::sendCommandIsRecorded()
{
    QFETCH(QByteArray, raw);
    QFETCH(Status, status);
    QFETCH(int, id);
    QFETCH(Bytes, bytes);

    VirtualAdapter adapter;
    QSignalSpy received(&adapter, &VirtualAdapter::commandReceived);
    SerialLineReader reader;
    openAndGreet(adapter, reader);
    if (QTest::currentTestFailed())
        return;

    // Taken before the write, so the command's time must lie between this value and the adapter's
    // clock when it is checked.
    const qint64 before = adapter.elapsedMs();
    reader.write(raw);
    // Nothing follows: the quiet gap alone completes the command.
    QTRY_COMPARE(adapter.commands().size(), 1);
    const ReceivedCommand command = adapter.commands().first();
    QCOMPARE(command.raw, raw);
    QCOMPARE(command.status, status);
    QCOMPARE(command.id, id);
    QCOMPARE(command.bytes, bytes);
    QVERIFY(command.atMs >= before && command.atMs <= adapter.elapsedMs());
    QCOMPARE(received.count(), 1);
    // The signal has to carry the same command that the list holds, including one that could not
    // be decoded.
    QCOMPARE(received.first().first().value<ReceivedCommand>().raw, raw);

    // The adapter does not answer a transmit command.
    sync(adapter, reader);
    QCOMPARE(reader.lines, (QList<QByteArray>{kGreeting, kSync}));
}

void TestVirtualAdapter::commandsSplitOnTheWire_data()
{
    QTest::addColumn<QByteArray>("written"); // in a single write
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QStringList>("tokens");

    const QByteArray a = "*0641001002003004005006007008";
    const QByteArray b = "*1792255254253252251250249248";
    QTest::newRow("two commands") << a + b << QList<QByteArray>{a, b} << QStringList{};
    QTest::newRow("token then command") << "CAN_125KBPS" + a << QList<QByteArray>{a}
                                        << QStringList{QStringLiteral("CAN_125KBPS")};
    // Nothing follows the token, so it is complete only after the quiet gap, later than the
    // command before it.
    QTest::newRow("command then token") << a + "CAN_83K3BPS" << QList<QByteArray>{a}
                                        << QStringList{QStringLiteral("CAN_83K3BPS")};
    // Noise is expected in neither list, but it still has to appear in the received bytes.
    QTest::newRow("noise then command") << "noise" + a << QList<QByteArray>{a} << QStringList{};
    // A chunk that starts with a star is recorded as a command even when it is too short; the next
    // star ends it.
    QTest::newRow("short then full") << "*001002003004005006007008" + b
                                     << QList<QByteArray>{"*001002003004005006007008", b} << QStringList{};
}

void TestVirtualAdapter::commandsSplitOnTheWire()
{
    QFETCH(QByteArray, written);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QStringList, tokens);

    VirtualAdapter adapter;
    SerialLineReader reader;
    openAndGreet(adapter, reader);
    if (QTest::currentTestFailed())
        return;

    reader.write(written);
    // Commands and tokens are polled separately, because the last chunk in the write completes
    // later than the others.
    QTRY_COMPARE(adapter.commands().size(), commands.size());
    QTRY_COMPARE(adapter.speedTokens(), tokens);
    QList<QByteArray> raws;
    for (const ReceivedCommand& c : adapter.commands())
        raws.append(c.raw);
    QCOMPARE(raws, commands);
    // However the bytes were split, joined together they must equal exactly what was written.
    QCOMPARE(adapter.receivedBytes(), written);
}

void TestVirtualAdapter::trafficWaitsForSpeed_data()
{
    QTest::addColumn<TrafficStart>("start");
    QTest::newRow("after the speed token") << TrafficStart::AfterSpeedToken;
    QTest::newRow("immediately") << TrafficStart::Immediately;
}

void TestVirtualAdapter::trafficWaitsForSpeed()
{
    QFETCH(TrafficStart, start);

    VirtualAdapter adapter;
    // The adapter takes ownership of the source, so the test compares against a second CarBus with
    // the same seed, 3.
    adapter.setTrafficSource(std::make_unique<CarBus>(3));
    adapter.setPacing(Pacer::Mode::Unpaced);
    adapter.setTrafficStart(start);
    SerialLineReader reader;
    openAndGreet(adapter, reader);
    if (QTest::currentTestFailed())
        return;

    if (start == TrafficStart::AfterSpeedToken) {
        // Give an eager adapter every chance to send before the speed is set.
        QTest::qWait(300);
        QCOMPARE(reader.lines, QList<QByteArray>{kGreeting});
        // Nothing may even be queued. Looking only at the received lines would miss frames held
        // back inside the adapter.
        QCOMPARE(adapter.trafficLinesQueued(), 0);
        reader.write("CAN_500KBPS");
    }
    // This source has no end to wait for, so the test takes a sample of more than 200 lines.
    QTRY_VERIFY(reader.lines.size() > 200);

    // Index 0 is the greeting. After a speed token its echo takes index 1 and frames begin at 2;
    // without one they begin at 1.
    const qsizetype firstFrame = start == TrafficStart::AfterSpeedToken ? 2 : 1;
    if (start == TrafficStart::AfterSpeedToken)
        QCOMPARE(reader.lines.at(1), QByteArray("CAN_500KBPS"));
    CarBus reference(3);
    // The event loop does not run inside this loop, so the list cannot grow while it is being
    // compared.
    for (qsizetype i = firstFrame; i < reader.lines.size(); ++i) {
        QByteArray expected;
        reference.next(expected);
        // Comparing from the first frame on also shows that no frames were produced and dropped
        // before the start.
        QCOMPARE(reader.lines.at(i), expected);
    }
}

void TestVirtualAdapter::replayDeliversEveryFrame_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<QByteArray>>("expected");

    for (const char* name : {"civic-engine-on.candump.log", "350z-ac-cycle.candump.log"}) {
        const QString path = QDir(capturesDir()).filePath(QLatin1String(name));
        // A missing capture is passed on as an empty path, which the test turns into a skip of
        // that row instead of a failure.
        QTest::newRow(name) << (QFileInfo::exists(path) ? path : QString()) << frameLinesFromCandump(path);
    }

    // A frame-line file goes out verbatim, odd lines included.
    const QList<QByteArray> lines{"0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08", "0x000 0", "0x7FF 1 0xFF",
                                  "0x123 2 0x0a 0x0b"};
    const QString framePath = m_dir.filePath(QStringLiteral("frames.txt"));
    QFile file(framePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const QByteArray& line : lines)
        file.write(line + "\n");
    // Flushes the lines to disk before the test reads the file back through ReplaySource.
    file.close();
    QTest::newRow("frame-line file") << framePath << lines;
}

void TestVirtualAdapter::replayDeliversEveryFrame()
{
    QFETCH(QString, path);
    QFETCH(QList<QByteArray>, expected);
    if (path.isEmpty())
        QSKIP("capture not available (set ZELTOR_CAPTURES_DIR)");
    // An empty expectation would let a replay that delivers nothing pass the comparison.
    QVERIFY(!expected.isEmpty());

    QString error;
    auto replay = ReplaySource::fromFile(path, &error);
    QVERIFY2(replay, qPrintable(error));

    VirtualAdapter adapter;
    // Ownership moves to the adapter, so replay is null from here on.
    adapter.setTrafficSource(std::move(replay));
    adapter.setPacing(Pacer::Mode::Unpaced);
    QSignalSpy finished(&adapter, &VirtualAdapter::trafficFinished);
    SerialLineReader reader;
    openAndGreet(adapter, reader);
    if (QTest::currentTestFailed())
        return;

    reader.write("CAN_500KBPS");
    // Must come before the marker is sent; otherwise the marker could overtake frames that are not
    // queued yet.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLongWaitMs);
    sync(adapter, reader);

    QCOMPARE(reader.lines.size(), expected.size() + 3); // greeting, echo, frames, marker
    QCOMPARE(reader.lines.at(1), QByteArray("CAN_500KBPS"));
    // Leaves out the greeting and echo in front and the marker at the end.
    const QList<QByteArray> frames = reader.lines.mid(2, expected.size());
    QCOMPARE(frames, expected);
    QCOMPARE(adapter.trafficLinesSent(), expected.size());
}

void TestVirtualAdapter::unpacedFloodIsLossless()
{
    constexpr int kLines = 20000;
    VirtualAdapter adapter;
    adapter.setTrafficSource(std::make_unique<FloodSource>());
    adapter.setPacing(Pacer::Mode::Unpaced);
    // Makes the traffic finish after 20000 lines, so that trafficFinished can be awaited.
    adapter.setTrafficLimit(kLines);
    QSignalSpy finished(&adapter, &VirtualAdapter::trafficFinished);
    SerialLineReader reader;
    openAndGreet(adapter, reader);
    if (QTest::currentTestFailed())
        return;

    reader.write("CAN_100KBPS");
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLongWaitMs);
    sync(adapter, reader);

    QCOMPARE(adapter.trafficLinesSent(), kLines);
    QCOMPARE(reader.lines.size(), kLines + 3);
    FloodSource reference;
    QByteArray expected;
    for (int i = 0; i < kLines; ++i) {
        reference.next(expected);
        // Checked one by one and in order, so a lost, repeated or swapped line fails at its own
        // index.
        QCOMPARE(reader.lines.at(2 + i), expected);
    }
    // The marker was queued last and has arrived, so nothing may be left waiting in the adapter.
    QCOMPARE(adapter.bytesPending(), 0);
}

void TestVirtualAdapter::reopenedPortGetsNoStaleLines()
{
    VirtualAdapter adapter;
    adapter.setTrafficSource(std::make_unique<CarBus>(1));
    adapter.setPacing(Pacer::Mode::Unpaced);
    // Both spies are attached before the first open, so the counts below cover the whole test.
    QSignalSpy closed(&adapter, &VirtualAdapter::slaveClosed);
    QSignalSpy opened(&adapter, &VirtualAdapter::slaveOpened);
    SerialLineReader reader;
    openAndGreet(adapter, reader);
    if (QTest::currentTestFailed())
        return;

    reader.write("CAN_500KBPS");
    QTRY_VERIFY(reader.lines.size() > 10);
    // Leave plenty unread in the pty and in the adapter's queue.
    reader.close();
    // The adapter notices the close through the event loop, so this is polled before its state is
    // checked.
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!adapter.isSlaveOpen());
    // The queue must be dropped on close; lines left in it would reach the next session.
    QCOMPARE(adapter.bytesPending(), 0);

    // Also drops a partial line from the old session, which would otherwise be joined to the new
    // greeting.
    reader.clear();
    QVERIFY(reader.open(adapter.slavePath()));
    // Two in total: the open made by openAndGreet() and this one.
    QTRY_COMPARE(opened.count(), 2);
    // A new session: greeting only, and no frames until the speed is set again.
    QTest::qWait(200);
    sync(adapter, reader);
    QCOMPARE(reader.lines, (QList<QByteArray>{kGreeting, kSync}));

    reader.write("CAN_500KBPS");
    QTRY_VERIFY(reader.lines.size() > 10);
    // Greeting and marker hold indexes 0 and 1, so the echo is at 2, ahead of the new frames.
    QCOMPARE(reader.lines.at(2), QByteArray("CAN_500KBPS"));
}

void TestVirtualAdapter::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("exact"); // compared when not empty
    QTest::addColumn<qint64>("lineEndBytes");

    QByteArray malformed;
    for (const QByteArray& line : VirtualAdapter::malformedLines())
        malformed += line + "\r\n";
    // Derives the size and the number of line-end bytes from the exact content. "CAN_ERROR\r\n"
    // gives a size of 11 with 2 line-end bytes.
    const auto row = [](const char* name, const QString& fault, const QByteArray& exact) {
        QTest::newRow(name) << fault << qint64(exact.size()) << exact
                            << qint64(exact.count('\r') + exact.count('\n'));
    };
    row("CAN_ERROR", QStringLiteral("can-error"), "CAN_ERROR\r\n");
    row("second greeting", QStringLiteral("greeting"), "ZELTOR Tool\r\n");
    row("malformed lines", QStringLiteral("malformed"), malformed);
    // 500 CR bytes without any LF, so both the size and the line-end count are 500.
    row("lone CR storm", QStringLiteral("cr-storm"), QByteArray(500, '\r'));
    row("lone LF storm", QStringLiteral("lf-storm"), QByteArray(500, '\n'));
    // 64 bytes plus CR LF. The content is not compared, but a count of 2 means that the 64 bytes
    // themselves hold no CR or LF.
    QTest::newRow("binary line") << QStringLiteral("binary") << qint64(66) << QByteArray() << qint64(2);
    // 1048576 bytes and no line end, so whatever is sent next continues the same line.
    QTest::newRow("1 MB without line end") << QStringLiteral("long-line") << qint64(1024 * 1024) << QByteArray()
                                           << qint64(0);
}

void TestVirtualAdapter::faults()
{
    QFETCH(QString, fault);
    QFETCH(qint64, size);
    QFETCH(QByteArray, exact);
    QFETCH(qint64, lineEndBytes);

    VirtualAdapter adapter;
    SerialLineReader reader;
    openAndGreet(adapter, reader);
    if (QTest::currentTestFailed())
        return;

    if (fault == QLatin1String("can-error"))
        adapter.sendCanError();
    else if (fault == QLatin1String("greeting"))
        adapter.sendGreeting();
    else if (fault == QLatin1String("malformed"))
        adapter.sendMalformedLines();
    else if (fault == QLatin1String("cr-storm"))
        adapter.sendCrStorm(500);
    else if (fault == QLatin1String("lf-storm"))
        adapter.sendLfStorm(500);
    else if (fault == QLatin1String("binary"))
        adapter.sendBinaryLine(64);
    else if (fault == QLatin1String("long-line"))
        adapter.sendOverlongLine(1024 * 1024);
    else
        QFAIL("unknown fault in table");

    // sync() would not work here. After a fault without a CR LF at its end, the marker is joined
    // to the fault's bytes and does not form a line of its own, so the wait below looks at the raw
    // bytes.
    adapter.sendLine(kSync);
    const QByteArray tail = kSync + "\r\n";
    QTRY_VERIFY_WITH_TIMEOUT(reader.raw.endsWith(tail), kLongWaitMs);
    const QByteArray head = kGreeting + "\r\n";
    QVERIFY(reader.raw.startsWith(head));
    // Cuts off the greeting, 13 bytes with its CR LF, and the marker, 11 bytes, which leaves just
    // what the fault sent.
    const QByteArray got = reader.raw.mid(head.size(), reader.raw.size() - head.size() - tail.size());

    QCOMPARE(got.size(), size);
    if (!exact.isEmpty())
        QCOMPARE(got, exact);
    QCOMPARE(qint64(got.count('\r') + got.count('\n')), lineEndBytes);
    // Two line-end bytes must be the closing pair, so neither may sit earlier in the data.
    if (lineEndBytes == 2)
        QVERIFY(got.endsWith("\r\n"));
}

void TestVirtualAdapter::hangUpAndComeBack()
{
    const QString link = m_dir.filePath(QStringLiteral("adapter-hangup"));
    VirtualAdapter adapter;
    adapter.setLinkPath(link);
    QSignalSpy hungUp(&adapter, &VirtualAdapter::hungUp);
    QSignalSpy closed(&adapter, &VirtualAdapter::slaveClosed);
    QVERIFY2(adapter.start(), qPrintable(adapter.errorString()));
    SerialLineReader reader;
    openAndGreet(adapter, reader, link);
    if (QTest::currentTestFailed())
        return;

    adapter.hangUp();
    // Checked without polling, so both signals have to be emitted before hangUp() returns.
    QCOMPARE(hungUp.count(), 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!adapter.isRunning());
    // What the program sees when the real box is unplugged.
    QTRY_VERIFY(reader.errors.contains(QSerialPort::ResourceError));
    // Unplugged: the path is gone until the adapter comes back.
    QVERIFY(!QFileInfo::exists(link));
    // A second reader, because the first one still holds the port from before the hang-up.
    SerialLineReader early;
    QVERIFY(!early.open(link));

    QVERIFY2(adapter.start(), qPrintable(adapter.errorString()));
    // The restarted adapter may get a different pty, so the link has to be compared with the
    // current slave path.
    QCOMPARE(QFileInfo(link).symLinkTarget(), adapter.slavePath());
    // QSerialPort refuses to open a port that is already open, so the old session has to be closed
    // first.
    reader.close();
    // Otherwise the greeting of the first session would still be the first line and openAndGreet()
    // would accept it at once.
    reader.clear();
    openAndGreet(adapter, reader, link);
    if (QTest::currentTestFailed())
        return;
    reader.write("CAN_100KBPS");
    QTRY_COMPARE(reader.lines, (QList<QByteArray>{kGreeting, "CAN_100KBPS"}));
}

void TestVirtualAdapter::linkPath_data()
{
    QTest::addColumn<QString>("existing"); // what is at the path before start()
    QTest::addColumn<bool>("starts");
    QTest::newRow("nothing there") << QString() << true;
    QTest::newRow("stale symlink") << QStringLiteral("symlink") << true;
    QTest::newRow("regular file") << QStringLiteral("file") << false;
}

void TestVirtualAdapter::linkPath()
{
    QFETCH(QString, existing);
    QFETCH(bool, starts);

    // The row name becomes part of the path, so rows do not disturb each other: "stale symlink"
    // gives "adapter-stale-symlink".
    const QString link = m_dir.filePath(QStringLiteral("adapter-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    if (existing == QLatin1String("symlink"))
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("gone")), link));
    if (existing == QLatin1String("file")) {
        QFile file(link);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }

    {
        // The inner scope destroys the reader first and then the adapter, so the check after it
        // sees what the destructor left behind.
        VirtualAdapter adapter;
        adapter.setLinkPath(link);
        QCOMPARE(adapter.start(), starts);
        if (!starts) {
            // The error has to name the path that is in the way.
            QVERIFY2(adapter.errorString().contains(link), qPrintable(adapter.errorString()));
            QFile file(link);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // A refused start must leave the user's file exactly as it was.
            QCOMPARE(file.readAll(), QByteArray("keep me"));
            // Skips the final link check, which has no meaning for a regular file.
            return;
        }
        QCOMPARE(QFileInfo(link).symLinkTarget(), adapter.slavePath());
        SerialLineReader reader;
        openAndGreet(adapter, reader, link);
        if (QTest::currentTestFailed())
            return;
    }
    // The adapter cleans up after itself.
    QVERIFY(!QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestVirtualAdapter)
#include "tst_virtualadapter.moc"
