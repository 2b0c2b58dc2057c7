// The capture classes without the window: the candump line codec, the reading
// of a capture with what it skips, and the recorder's file.
#include "candumpline.h"
#include "capturefeeder.h"
#include "capturerecorder.h"
#include "hostileentry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "watchdog.h"

// A slot with a _data twin runs once for each row the twin adds; Qt Test pairs them by name. The
// rows share the one temporary folder, so a test that uses a file name again has to deal with what
// an earlier row left there.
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
    void recordingTargets_data();
    void recordingTargets();
    void twoRecordingsInOneFile();
    void recordingEndsWhenTheFileGoes_data();
    void recordingEndsWhenTheFileGoes();

private:
    QTemporaryDir m_dir;
};

void TestCaptureClasses::formatsCandumpLines_data()
{
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("line");
    // The last six digits of the micros become the fraction: 1735328451212249 is 1735328451
    // seconds and .212249. The data goes in as lower-case hex here and is expected in upper case.
    QTest::newRow("eight bytes") << 1735328451212249LL << 0x294 << QByteArray::fromHex("048c00026445000c")
                                 << QByteArray("(1735328451.212249) zeltor0 294#048C00026445000C\n");
    // The identifier is padded to three digits, and a frame without data ends right after the #.
    QTest::newRow("no data, small id") << 1000000LL << 0x5 << QByteArray()
                                       << QByteArray("(1.000000) zeltor0 005#\n");
    // 7000042 is 7 seconds and 42 micros. Without the padding to six digits the text would be
    // 7.42, which reads back as 7420000.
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
    // The fraction counts by its position, not as a whole number: .5 is 500000 micros.
    QTest::newRow("fewer digits") << QByteArray("(12.5) can0 29E#00") << 12500000LL;
    // Digits after the sixth are dropped, not rounded; rounding .123456789 would give 123457.
    QTest::newRow("nanos cut") << QByteArray("(3.123456789) can0 29E#00") << 3123456LL;
    QTest::newRow("two dots") << QByteArray("(3.1.2) can0 29E#00") << -1LL;
}

void TestCaptureClasses::readsTimeStamps()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, micros);
    const CandumpLine parsed = CandumpLine::parse(line);
    QCOMPARE(parsed.micros, micros);
    // The expected time also carries the expected kind: a row with -1 stands for a malformed line,
    // so there is no separate column for it.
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
    // Three bytes are announced and two follow. The whole line is refused rather than read as a
    // shorter frame.
    QTest::newRow("length says more") << QByteArray("0x281 3 0x01 0x02") << false << -1 << QByteArray();
    // Nine bytes do follow, so the count agrees with the data; the line can only be refused for
    // going over the eight bytes of a classic CAN frame.
    QTest::newRow("length 9") << QByteArray("0x281 9 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09") << false << -1
                              << QByteArray();
    // 0x8FF is 2303, above the highest 11-bit identifier, 0x7FF or 2047.
    QTest::newRow("identifier over 11 bits") << QByteArray("0x8FF 0") << false << -1 << QByteArray();
    QTest::newRow("not hex") << QByteArray("0x28G 1 0x01") << false << -1 << QByteArray();
    QTest::newRow("greeting") << QByteArray("ZELTOR Tool") << false << -1 << QByteArray();
    // Commands are decimal with fixed widths, unlike the hex of received lines: four digits of
    // identifier, then eight groups of three. 0641 is 641, or 0x281, and 001 to 008 are the bytes.
    QTest::newRow("transmit command") << QByteArray("*0641001002003004005006007008") << true << 641
                                      << QByteArray::fromHex("0102030405060708");
    QTest::newRow("speed token") << QByteArray("CAN_500KBPS") << true << -1 << QByteArray();
    // One above the highest identifier, while the layout and the bytes are valid.
    QTest::newRow("identifier over 2047") << QByteArray("*2048001002003004005006007008") << true << -1
                                          << QByteArray();
    QTest::newRow("byte over 255") << QByteArray("*0641256002003004005006007008") << true << -1 << QByteArray();
    // 27 digits after the star instead of 4 + 8 * 3 = 28, so the last byte has only two.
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
    // A row's id of -1 means that the parser must return false. The outputs are compared only
    // after a successful read, so what a refusal leaves in them is not tested.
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
    QTest::addColumn<QList<qint64>>("micros"); // the capture's time stamp of each line fed
    QTest::addColumn<QString>("summary");

    // Of the eleven lines three are fed, four are skipped as frames the adapter cannot carry and
    // three as unreadable (the 12G line, the 10000 x's and "garbage"). The blank line appears in
    // no count. The list line has no time stamp, so it is expected with -1 between two stamped
    // frames.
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
                           << QList<qint64>{1000000, -1, 1000600}
                           << QStringLiteral("Capture \"capture.log\": 3 frames read. 4 frames the adapter cannot "
                                             "carry (29-bit identifiers, CAN FD, remote or error frames) skipped. 3 "
                                             "unreadable lines skipped.");
    // The mark has to be dropped before the first line is read, or that line would not begin with
    // 0x281. The literal is split after \xBF because a hex escape takes in every hex digit that
    // follows, here the 0 of 0x281.
    QTest::newRow("list file with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF" "0x281 2 0x0A 0x0B\r\n0x100 0\r\n")
        << QList<QByteArray>{"0x281 2 0x0A 0x0B", "0x100 0"} << QList<qint64>{-1, -1}
        << QStringLiteral("Capture \"capture.log\": 2 frames read.");
    // The last line counts even though nothing ends it.
    QTest::newRow("no line end at the end") << QByteArray("(2.5) can0 001#AA") << QList<QByteArray>{"0x001 1 0xAA"}
                                            << QList<qint64>{2500000}
                                            << QStringLiteral("Capture \"capture.log\": 1 frames read.");

    // Line ends of every kind, and a capture of 60 frames with CR alone.
    QByteArray crOnly;
    QList<QByteArray> sixty;
    QList<qint64> sixtyTimes;
    // For i = 0 this adds "(10.100000) can0 110#" and expects "0x110 0" at 10100000. The
    // identifier is joined as text, and 10 + i stays at two digits up to i = 59, which gives 169.
    for (int i = 0; i < 60; ++i) {
        crOnly += QByteArray("(10.") + QByteArray::number(100000 + i) + ") can0 1" + QByteArray::number(10 + i) + "#\r";
        sixty << "0x1" + QByteArray::number(10 + i) + " 0";
        sixtyTimes << 10100000 + i;
    }
    QTest::newRow("CR only, 60 frames") << crOnly << sixty << sixtyTimes
                                        << QStringLiteral("Capture \"capture.log\": 60 frames read.");
    QTest::newRow("LF, CR LF and CR mixed")
        << QByteArray("(1.0) can0 001#01\n(2.0) can0 002#02\r\n(3.0) can0 003#03\r(4.0) can0 004#04")
        << QList<QByteArray>{"0x001 1 0x01", "0x002 1 0x02", "0x003 1 0x03", "0x004 1 0x04"}
        << QList<qint64>{1000000, 2000000, 3000000, 4000000}
        << QStringLiteral("Capture \"capture.log\": 4 frames read.");
    QTest::newRow("list file with CR alone")
        << QByteArray("0x281 2 0x0A 0x0B\r0x100 0\r") << QList<QByteArray>{"0x281 2 0x0A 0x0B", "0x100 0"}
        << QList<qint64>{-1, -1} << QStringLiteral("Capture \"capture.log\": 2 frames read.");
}

void TestCaptureClasses::feederSkipsAndCounts()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, fed);
    QFETCH(QString, summary);

    // The expected summaries quote this file name without its folder, so renaming the file means
    // changing every row.
    const QString path = m_dir.filePath(QStringLiteral("capture.log"));
    QFile file(path);
    // Each row writes the same file, so the previous row's content has to go first.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    // QFile buffers its writes; closing puts them on disk before the feeder opens the file by its
    // path.
    file.close();

    QFETCH(QList<qint64>, micros);
    QList<QByteArray> lines;
    QList<qint64> times;
    // Both lists grow in the same call, so a line and its time stamp keep the same index.
    CaptureFeeder feeder([&](const QByteArray& line, qint64 at) {
        lines << line;
        times << at;
    });
    QSignalSpy finished(&feeder, &CaptureFeeder::finished);
    feeder.start(path, 0);
    // start returns with the run still going. The results are therefore compared only after
    // QTRY_COMPARE has turned the event loop until finished was emitted.
    QVERIFY(feeder.isRunning());
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!feeder.isRunning());
    QCOMPARE(lines, fed);
    QCOMPARE(times, micros);
    QCOMPARE(finished.at(0).at(0).toString(), summary);
}

void TestCaptureClasses::unreadableCaptures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind"); // made at path, see makeHostileEntry; empty: path as it is
    QTest::addColumn<QString>("error");
    // The error column is a fragment looked for in the exception's text; for a missing file the
    // name alone is enough.
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.log")) << "" << QStringLiteral("missing.log");
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << "" << QStringLiteral("it is a device, not a file");
    QTest::newRow("a FIFO") << m_dir.filePath(QStringLiteral("fifo.log")) << "fifo"
                            << QStringLiteral("it is a FIFO, not a file");
    QTest::newRow("a link to a FIFO") << m_dir.filePath(QStringLiteral("link.log")) << "fifo link"
                                      << QStringLiteral("it is a link, not a file");
    // The link leads to an ordinary file, so what is refused here is the link itself and not its
    // target.
    QTest::newRow("a link to a file") << m_dir.filePath(QStringLiteral("outside.log")) << "outside link"
                                      << QStringLiteral("it is a link, not a file");
}

void TestCaptureClasses::unreadableCaptures()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    // Holds the targets of the links, so it has to stay in place until start has been tried.
    QTemporaryDir outside;
    if (!kind.isEmpty())
        QVERIFY(makeHostileEntry(kind, path, outside.path()));
    CaptureFeeder feeder([](const QByteArray&, qint64) {});
    try {
        feeder.start(path, 0);
        // Reached only when start did not throw.
        QFAIL("opened");
    } catch (const std::exception& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
    }
    // A failed start must not leave the feeder marked as running.
    QVERIFY(!feeder.isRunning());
}

void TestCaptureClasses::recorderKeepsOnlyFrames()
{
    const QString path = m_dir.filePath(QStringLiteral("rec.log"));
    CaptureRecorder recorder;
    recorder.start(path, CaptureRecorder::Target::New);
    recorder.received("ZELTOR Tool", 1000000);
    recorder.sent("CAN_500KBPS", 1000001);
    recorder.received("0x123 2 0x01 0x02", 2000002);
    recorder.received("CAN_ERROR", 2000003);
    // 0291 is decimal for 0x123, so the sent frame and the received one appear under the same
    // identifier in the file.
    recorder.sent("*0291001002003004005006007008", 3500000);
    // Five texts went in, but the greeting, the speed token and CAN_ERROR hold no frame and are
    // not counted.
    QCOMPARE(recorder.frameCount(), 2);
    recorder.stop();
    QVERIFY(!recorder.isRecording());
    // Comes after stop, so it must leave no trace; otherwise the file would have a third line at
    // 4.000000.
    recorder.received("0x123 2 0x01 0x02", 4000000);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("(2.000002) zeltor0 123#0102\n"
                                        "(3.500000) zeltor0 123#0102030405060708\n"));
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one when contents are
    // compared.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The two contents differ, so a comparison shows whether a file was left alone or recorded over.
// kRecorded is the line for "0x123 2 0x01 0x02" received at 2000000 micros.
const QByteArray kOld = "(1.000000) can0 001#01\n";
const QByteArray kRecorded = "(2.000000) zeltor0 123#0102\n";

} // namespace

void TestCaptureClasses::recordingTargets_data()
{
    QTest::addColumn<QString>("kind");   // at the target: "existing" (kOld), "device", "no folder", a hostile entry
    QTest::addColumn<bool>("replace");   // the user agreed to replace what is there
    QTest::addColumn<bool>("picked");    // picked in a dialog: a link is followed
    QTest::addColumn<bool>("beingRead"); // the target is the capture being read
    QTest::addColumn<QString>("error");  // empty: recorded

    QTest::newRow("new file") << "" << false << false << false << "";
    QTest::newRow("existing, not asked") << "existing" << false << true << false
                                         << "the file exists, and a recording never replaces a file unasked";
    QTest::newRow("existing, replacing agreed") << "existing" << true << true << false << "";
    // Replacing is agreed here as well, so only the check against the capture being read can
    // refuse it.
    QTest::newRow("existing, the capture being read")
        << "existing" << true << true << true << "it is the capture being read";
    QTest::newRow("FIFO") << "fifo" << true << true << false << "it is a FIFO, not a regular file";
    QTest::newRow("device") << "device" << true << true << false << "it is a device, not a regular file";
    // This row and the next differ only in picked: the same link is refused when typed and
    // followed when picked.
    QTest::newRow("link, typed") << "outside link" << true << false << false << "it is a link, not a regular file";
    QTest::newRow("link, picked") << "outside link" << true << true << false << "";
    // Following the link ends at the FIFO, so the error names the FIFO and not the link.
    QTest::newRow("link to a FIFO, picked") << "fifo link" << true << true << false
                                            << "it is a FIFO, not a regular file";
    QTest::newRow("folder removed") << "no folder" << true << true << false << "No such file or directory";
}

void TestCaptureClasses::recordingTargets()
{
    QFETCH(QString, kind);
    QFETCH(bool, replace);
    QFETCH(bool, picked);
    QFETCH(bool, beingRead);
    QFETCH(QString, error);

    QTemporaryDir outside;
    QString path = m_dir.filePath(QStringLiteral("target.log"));
    // Clears what the previous row left. For a link this removes the link and not the file it
    // leads to.
    QFile::remove(path);
    if (kind == QLatin1String("existing")) {
        // The file is closed at the end of this block, so kOld is on disk before the recorder
        // looks at it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kOld);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("no folder")) {
        path = m_dir.filePath(QStringLiteral("gone/target.log"));
    } else if (!kind.isEmpty()) {
        QVERIFY(makeHostileEntry(kind, path, outside.path()));
    }
    // Declared outside the if because the callback given to start uses it; it stays null in the
    // rows that read no capture.
    std::unique_ptr<CaptureReader> reader;
    if (beingRead)
        reader = std::make_unique<CaptureReader>(path);

    // A FIFO without a reader would block an open for good.
    const Watchdog watchdog(QTest::currentDataTag());
    CaptureRecorder recorder;
    try {
        // The callback is given the file's stat data and not a path. Without a reader it answers
        // false, so no file counts as the one being read.
        recorder.start(path, replace ? CaptureRecorder::Target::Replace : CaptureRecorder::Target::New,
                       picked ? RegularFile::Links::Follow : RegularFile::Links::Refuse,
                       [&](const struct stat& file) { return reader && reader->isFile(file); });
        // A row that expects an error fails here if start succeeds.
        QVERIFY2(error.isEmpty(), "recording");
    } catch (const std::runtime_error& e) {
        // For a row that expects success, error is empty, so an unexpected exception fails on this
        // comparison with its text shown.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot record to \"%1\": %2").arg(path, error));
        QVERIFY(!recorder.isRecording());
        // A refusal must come before anything is truncated: the old content has to be there in
        // full.
        if (kind == QLatin1String("existing"))
            QCOMPARE(readAll(path), kOld);
        // Matches "fifo link" as well as "outside link"; makeHostileEntry writes outside.txt for
        // every kind, so there is a file to compare in both.
        if (kind.contains(QLatin1String("link")))
            QCOMPARE(readAll(outside.filePath(QStringLiteral("outside.txt"))), QByteArray("outside\r\n"));
        return;
    }
    recorder.received("0x123 2 0x01 0x02", 2000000);
    recorder.stop();
    // A link picked in a dialog is written through: the file it leads to.
    const bool link = kind == QLatin1String("outside link");
    // The link's target is read directly. Reading through path would also pass if the link had
    // been replaced by a new regular file.
    QCOMPARE(readAll(link ? outside.filePath(QStringLiteral("outside.txt")) : path), kRecorded);
}

void TestCaptureClasses::twoRecordingsInOneFile()
{
    // Two instances of the program: each opens the file on its own.
    const QString path = m_dir.filePath(QStringLiteral("shared.log"));
    CaptureRecorder first;
    first.start(path, CaptureRecorder::Target::New);
    // Puts a frame in before the second recorder tries, so the comparison after first.stop() shows
    // whether either attempt damaged the file.
    first.received("0x123 2 0x01 0x02", 2000000);
    CaptureRecorder second;
    // Agreeing to replace must not help while another recorder has the file, so both targets are
    // tried.
    for (auto target : {CaptureRecorder::Target::Replace, CaptureRecorder::Target::New}) {
        try {
            second.start(path, target);
            QFAIL("two recordings in one file");
        } catch (const std::runtime_error& e) {
            // Only the path is required in the message; the wording of the reason is left open.
            QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
        }
    }
    QVERIFY(!second.isRecording());
    first.stop();
    QCOMPARE(readAll(path), kRecorded);

    // Once the first has stopped, the file is free to be replaced.
    second.start(path, CaptureRecorder::Target::Replace);
    QVERIFY(second.isRecording());
}

void TestCaptureClasses::recordingEndsWhenTheFileGoes_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file removed") << false;
    QTest::newRow("folder removed") << true;
}

void TestCaptureClasses::recordingEndsWhenTheFileGoes()
{
    QFETCH(bool, folder);
    const QString dir = m_dir.filePath(QStringLiteral("recordings"));
    // mkpath also succeeds when the folder is already there, as it is after the row that removes
    // only the file. That row leaves no rec.log behind, which Target::New depends on.
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/rec.log");
    CaptureRecorder recorder;
    QSignalSpy progress(&recorder, &CaptureRecorder::progress);
    QSignalSpy failed(&recorder, &CaptureRecorder::failed);
    recorder.start(path, CaptureRecorder::Target::New);
    recorder.received("0x123 2 0x01 0x02", 2000000);
    recorder.received("0x123 2 0x01 0x02", 2000001);
    // Waits for the first progress signal, so that the recording is under way before its file is
    // taken away.
    QVERIFY(progress.wait(5000));

    QVERIFY(folder ? QDir(dir).removeRecursively() : QFile::remove(path));
    // On Linux a write to a removed file that is still open succeeds, so a write error alone would
    // not reveal the loss. This third frame is not among the 2 that the message reports.
    recorder.received("0x123 2 0x01 0x02", 2000002);
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Recording to \"rec.log\" stopped: the file was removed, and with it the 2 frames it held."));
    QVERIFY(!recorder.isRecording());
    // Said once.
    QTest::qWait(2 * CaptureRecorder::kFlushMs);
    // The earlier wait ended at the first signal; a repeat during these two flush periods would
    // make the count 2.
    QCOMPARE(failed.size(), 1);
}

QTEST_MAIN(TestCaptureClasses)
#include "tst_captureclasses.moc"
