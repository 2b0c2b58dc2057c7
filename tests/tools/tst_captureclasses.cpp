// The capture classes without the window: the candump line codec, the reading
// of a capture with what it skips, and the recorder's file.
#include "candumpline.h"
#include "capturefeeder.h"
#include "capturerecorder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestCaptureClasses : public QObject
{
    Q_OBJECT

private slots:
    void formatsCandumpLines_data();
    void formatsCandumpLines();
    void readsTimeStamps_data();
    void readsTimeStamps();
    void readsAdapterTexts_data();
    void readsAdapterTexts();
    void feederSkipsAndCounts_data();
    void feederSkipsAndCounts();
    void unreadableCaptures_data();
    void unreadableCaptures();
    void recorderKeepsOnlyFrames();

private:
    QTemporaryDir m_dir;
};

void TestCaptureClasses::formatsCandumpLines_data()
{
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("eight bytes") << 1735328451212249LL << 0x294 << QByteArray::fromHex("048c00026445000c")
                                 << QByteArray("(1735328451.212249) zeltor0 294#048C00026445000C\n");
    QTest::newRow("no data, small id") << 1000000LL << 0x5 << QByteArray()
                                       << QByteArray("(1.000000) zeltor0 005#\n");
    QTest::newRow("leading zeros of the micros") << 7000042LL << 0x7FF << QByteArray("\xff", 1)
                                                 << QByteArray("(7.000042) zeltor0 7FF#FF\n");
}

void TestCaptureClasses::formatsCandumpLines()
{
    QFETCH(qint64, micros);
    QFETCH(int, id);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, line);
    QCOMPARE(CandumpLine::format(micros, id, data), line);
    // And read back as the same frame at the same time.
    const CandumpLine parsed = CandumpLine::parse(line);
    QCOMPARE(parsed.kind, CandumpLine::Kind::Frame);
    QCOMPARE(parsed.micros, micros);
    QCOMPARE(parsed.id, id);
    QCOMPARE(parsed.data, data);
}

void TestCaptureClasses::readsTimeStamps_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("micros");
    QTest::newRow("micros") << QByteArray("(1678840579.438060) can0 29E#00") << 1678840579438060LL;
    QTest::newRow("fewer digits") << QByteArray("(12.5) can0 29E#00") << 12500000LL;
    QTest::newRow("nanos cut") << QByteArray("(3.123456789) can0 29E#00") << 3123456LL;
    QTest::newRow("two dots") << QByteArray("(3.1.2) can0 29E#00") << -1LL;
}

void TestCaptureClasses::readsTimeStamps()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, micros);
    const CandumpLine parsed = CandumpLine::parse(line);
    QCOMPARE(parsed.micros, micros);
    QCOMPARE(parsed.kind, micros < 0 ? CandumpLine::Kind::Malformed : CandumpLine::Kind::Frame);
}

void TestCaptureClasses::readsAdapterTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("command");  // a transmit command, else a received line
    QTest::addColumn<int>("id");        // -1: not read
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("frame line") << QByteArray("0x281 3 0x01 0xAB 0xff") << false << 0x281
                                << QByteArray::fromHex("01abff");
    QTest::newRow("no data") << QByteArray("0x7FF 0") << false << 0x7FF << QByteArray();
    QTest::newRow("length says more") << QByteArray("0x281 3 0x01 0x02") << false << -1 << QByteArray();
    QTest::newRow("length 9") << QByteArray("0x281 9 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09") << false << -1
                              << QByteArray();
    QTest::newRow("identifier over 11 bits") << QByteArray("0x8FF 0") << false << -1 << QByteArray();
    QTest::newRow("not hex") << QByteArray("0x28G 1 0x01") << false << -1 << QByteArray();
    QTest::newRow("greeting") << QByteArray("ZELTOR Tool") << false << -1 << QByteArray();
    QTest::newRow("transmit command") << QByteArray("*0641001002003004005006007008") << true << 641
                                      << QByteArray::fromHex("0102030405060708");
    QTest::newRow("speed token") << QByteArray("CAN_500KBPS") << true << -1 << QByteArray();
    QTest::newRow("identifier over 2047") << QByteArray("*2048001002003004005006007008") << true << -1
                                          << QByteArray();
    QTest::newRow("byte over 255") << QByteArray("*0641256002003004005006007008") << true << -1 << QByteArray();
    QTest::newRow("short command") << QByteArray("*064100100200300400500600700") << true << -1 << QByteArray();
}

void TestCaptureClasses::readsAdapterTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, command);
    QFETCH(int, id);
    QFETCH(QByteArray, data);
    int gotId = -1;
    QByteArray gotData;
    const bool read = command ? parseSendCommand(text, &gotId, &gotData) : parseFrameLine(text, &gotId, &gotData);
    QCOMPARE(read, id >= 0);
    if (read) {
        QCOMPARE(gotId, id);
        QCOMPARE(gotData, data);
    }
}

void TestCaptureClasses::feederSkipsAndCounts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("fed");
    QTest::addColumn<QString>("summary");

    QTest::newRow("mixed") << QByteArray("(1.000000) can0 123#0102\r\n"
                                         "\n"
                                         "(1.000100) can0 12345678#00\n"         // 29-bit
                                         "(1.000200) can0 123##10011223344\n"    // CAN FD
                                         "(1.000300) can0 123#R\n"               // remote
                                         "(1.000400) can0 20000080#0000000000000000\n"  // error frame
                                         "(1.000500) can0 12G#00\n"              // unreadable
                                         + QByteArray(10000, 'x') + "\n"         // unreadable, overlong
                                         + "0x281 2 0x0A 0x0B\n"                 // the program's own list line
                                           "garbage\n"
                                           "(1.000600) can0 7FF#\n")
                           << QList<QByteArray>{"0x123 2 0x01 0x02", "0x281 2 0x0A 0x0B", "0x7FF 0"}
                           << QStringLiteral("Capture \"capture.log\": 3 frames read. 4 frames the adapter cannot "
                                             "carry (29-bit identifiers, CAN FD, remote or error frames) skipped. 3 "
                                             "unreadable lines skipped.");
    QTest::newRow("list file with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF" "0x281 2 0x0A 0x0B\r\n0x100 0\r\n")
        << QList<QByteArray>{"0x281 2 0x0A 0x0B", "0x100 0"} << QStringLiteral("Capture \"capture.log\": 2 frames read.");
    QTest::newRow("no line end at the end") << QByteArray("(2.5) can0 001#AA") << QList<QByteArray>{"0x001 1 0xAA"}
                                            << QStringLiteral("Capture \"capture.log\": 1 frames read.");
}

void TestCaptureClasses::feederSkipsAndCounts()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, fed);
    QFETCH(QString, summary);

    const QString path = m_dir.filePath(QStringLiteral("capture.log"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    QList<QByteArray> lines;
    CaptureFeeder feeder([&](const QByteArray& line) { lines << line; });
    QSignalSpy finished(&feeder, &CaptureFeeder::finished);
    feeder.start(path, 0);
    QVERIFY(feeder.isRunning());
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!feeder.isRunning());
    QCOMPARE(lines, fed);
    QCOMPARE(finished.at(0).at(0).toString(), summary);
}

void TestCaptureClasses::unreadableCaptures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.log")) << QStringLiteral("missing.log");
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << QStringLiteral("it is not a file");
}

void TestCaptureClasses::unreadableCaptures()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    CaptureFeeder feeder([](const QByteArray&) {});
    try {
        feeder.start(path, 0);
        QFAIL("opened");
    } catch (const std::exception& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
    }
    QVERIFY(!feeder.isRunning());
}

void TestCaptureClasses::recorderKeepsOnlyFrames()
{
    const QString path = m_dir.filePath(QStringLiteral("rec.log"));
    CaptureRecorder recorder;
    recorder.start(path);
    recorder.received("ZELTOR Tool", 1000000);
    recorder.sent("CAN_500KBPS", 1000001);
    recorder.received("0x123 2 0x01 0x02", 2000002);
    recorder.received("CAN_ERROR", 2000003);
    recorder.sent("*0291001002003004005006007008", 3500000);
    QCOMPARE(recorder.frameCount(), 2);
    recorder.stop();
    QVERIFY(!recorder.isRecording());
    recorder.received("0x123 2 0x01 0x02", 4000000);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("(2.000002) zeltor0 123#0102\n"
                                        "(3.500000) zeltor0 123#0102030405060708\n"));
}

QTEST_MAIN(TestCaptureClasses)
#include "tst_captureclasses.moc"
