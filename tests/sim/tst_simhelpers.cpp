// The adapter's pure parts, without a pty: candump conversion, command
// splitting and decoding, the traffic sources and the pacer.

#include "candumpline.h"
#include "carbus.h"
#include "commandsplitter.h"
#include "floodsource.h"
#include "pacer.h"
#include "receivedcommand.h"
#include "replaysource.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The adapter's frame line, checked by shape alone: "0xIII n" + n " 0xBB".
bool isFrameLine(const QByteArray& line)
{
    // Hex digits must be upper case and the length a single digit from 0 to 8. The pattern does
    // not tie that digit to the number of bytes that follow.
    static const QRegularExpression shape(QStringLiteral("^0x([0-9A-F]{3}) ([0-8])((?: 0x[0-9A-F]{2})*)$"));
    const QRegularExpressionMatch m = shape.match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return false;
    // Three hex digits reach 0xFFF, so the 11-bit limit needs its own check. Each data byte takes
    // five characters: in "0x281 2 0x01 0x02" the third group is " 0x01 0x02", 10 characters for a
    // length of 2.
    return m.captured(1).toInt(nullptr, 16) <= 0x7FF && m.captured(3).size() == 5 * m.captured(2).toInt();
}

// Expects a line that passed isFrameLine(). "0x1A2 0" yields the digits "1A2", which is 418.
int frameId(const QByteArray& line)
{
    return line.mid(2, 3).toInt(nullptr, 16);
}

// The length digit sits at index 6, after "0x", three id digits and a space. The line must be at
// least seven characters long, so call isFrameLine() first.
int frameLength(const QByteArray& line)
{
    return line.at(6) - '0';
}

} // namespace

using Kind = CandumpLine::Kind;
using Status = ReceivedCommand::Status;
using Bytes = std::array<int, 8>;
// The test tables store these types in QVariant, which needs them declared as metatypes. The Bytes
// alias is required because the comma in std::array<int, 8> would split the macro argument.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(Pacer::Mode)
Q_DECLARE_METATYPE(ReplaySource::Format)

class TestSimHelpers : public QObject
{
    Q_OBJECT

private slots:
    void candumpLine_data();
    void candumpLine();

    void receivedCommand_data();
    void receivedCommand();

    void splitter_data();
    void splitter();

    void carBusIsDeterministic();
    void carBusLooksLikeACar();

    void floodLinesAreAllNew();

    void replayFromText_data();
    void replayFromText();
    void replayRejects_data();
    void replayRejects();
    void replayOnceOrLooping();
    void replayFromMissingFile();

    void pacer_data();
    void pacer();
    void pacerForgetsBacklog();
};

void TestSimHelpers::candumpLine_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("frameLine");

    // Timestamp and interface name do not appear in the result. An empty data part is a valid
    // frame of length 0.
    QTest::newRow("0 bytes") << QByteArray("(1735328451.212249) can0 1a2#") << Kind::Frame << QByteArray("0x1A2 0");
    QTest::newRow("1 byte") << QByteArray("(1.000001) can0 7ff#ab") << Kind::Frame << QByteArray("0x7FF 1 0xAB");
    QTest::newRow("2 bytes") << QByteArray("(1.0) can0 039#0039") << Kind::Frame << QByteArray("0x039 2 0x00 0x39");
    QTest::newRow("3 bytes") << QByteArray("(1.0) vcan1 18e#00007a") << Kind::Frame
                             << QByteArray("0x18E 3 0x00 0x00 0x7A");
    QTest::newRow("4 bytes") << QByteArray("(1.0) can0 001#deadbeef") << Kind::Frame
                             << QByteArray("0x001 4 0xDE 0xAD 0xBE 0xEF");
    QTest::newRow("5 bytes") << QByteArray("(1.0) can0 233#56f800189c") << Kind::Frame
                             << QByteArray("0x233 5 0x56 0xF8 0x00 0x18 0x9C");
    QTest::newRow("6 bytes") << QByteArray("(1.0) can0 2a0#0102030a0b0c") << Kind::Frame
                             << QByteArray("0x2A0 6 0x01 0x02 0x03 0x0A 0x0B 0x0C");
    QTest::newRow("7 bytes") << QByteArray("(1.0) can0 0c8#ffeeddccbbaa99") << Kind::Frame
                             << QByteArray("0x0C8 7 0xFF 0xEE 0xDD 0xCC 0xBB 0xAA 0x99");
    QTest::newRow("8 bytes") << QByteArray("(1735328451.212249) can0 294#048c00026445000c") << Kind::Frame
                             << QByteArray("0x294 8 0x04 0x8C 0x00 0x02 0x64 0x45 0x00 0x0C");
    QTest::newRow("upper-case input") << QByteArray("(1.0) can0 29E#00000000000000A0") << Kind::Frame
                                      << QByteArray("0x29E 8 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0xA0");
    // The line end is not part of the data, so logs with CR LF convert like those with LF.
    QTest::newRow("CR LF line end") << QByteArray("(1.0) can0 123#11\r\n") << Kind::Frame << QByteArray("0x123 1 0x11");
    QTest::newRow("direction flag") << QByteArray("(1.0) can0 123#11 R") << Kind::Frame << QByteArray("0x123 1 0x11");

    // From here on the rows expect an empty frame line, since the adapter's format has no way to
    // express these inputs.
    QTest::newRow("remote") << QByteArray("(1.0) can0 123#R") << Kind::Remote << QByteArray();
    QTest::newRow("remote with length") << QByteArray("(1.0) can0 123#R4") << Kind::Remote << QByteArray();
    QTest::newRow("extended") << QByteArray("(1.0) can0 12345678#00") << Kind::Extended << QByteArray();
    // This id has eight digits like the extended row above, but it carries SocketCAN's error flag
    // 0x20000000. That bit is clear in 0x12345678, so the two rows must come out as different
    // kinds.
    QTest::newRow("error frame") << QByteArray("(1.0) can0 20000080#0000000000000000") << Kind::ErrorFrame
                                 << QByteArray();
    // A double hash marks CAN FD in candump logs; the digit after it holds flags and is not data.
    QTest::newRow("CAN FD") << QByteArray("(1.0) can0 123##1112233") << Kind::FdFrame << QByteArray();
    QTest::newRow("9 bytes") << QByteArray("(1.0) can0 123#112233445566778899") << Kind::Malformed << QByteArray();
    QTest::newRow("odd digits") << QByteArray("(1.0) can0 123#112") << Kind::Malformed << QByteArray();
    QTest::newRow("not hex") << QByteArray("(1.0) can0 123#11zz") << Kind::Malformed << QByteArray();
    // 0x800 is 2048, one above the largest 11-bit id, 0x7FF. Three digits alone do not make an id
    // valid.
    QTest::newRow("id beyond 11 bits") << QByteArray("(1.0) can0 800#00") << Kind::Malformed << QByteArray();
    QTest::newRow("no hash") << QByteArray("(1.0) can0 12300") << Kind::Malformed << QByteArray();
    QTest::newRow("no timestamp") << QByteArray("can0 123#00") << Kind::Malformed << QByteArray();
    // Kept apart from Malformed, so that a replay can pass over blank lines without counting them
    // as skipped.
    QTest::newRow("blank") << QByteArray("  \r\n") << Kind::Blank << QByteArray();
}

void TestSimHelpers::candumpLine()
{
    QFETCH(QByteArray, input);
    QFETCH(Kind, kind);
    QFETCH(QByteArray, frameLine);

    const CandumpLine parsed = CandumpLine::parse(input);
    QCOMPARE(parsed.kind, kind);
    // Compared for the rejected kinds too: calling frameLine() on them has to give an empty
    // result.
    QCOMPARE(parsed.frameLine(), frameLine);
    if (kind == Kind::Frame)
        QVERIFY(isFrameLine(parsed.frameLine()));
}

void TestSimHelpers::receivedCommand_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("id");
    QTest::addColumn<Bytes>("bytes");

    // A command has 29 characters: the star, four decimal digits of id and eight groups of three
    // digits. Here "0641" gives 641 and "001" to "008" give 1 to 8.
    QTest::newRow("well-formed") << QByteArray("*0641001002003004005006007008") << Status::Decoded << 641
                                 << Bytes{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("largest values") << QByteArray("*2047255255255255255255255255") << Status::Decoded << 2047
                                    << Bytes{255, 255, 255, 255, 255, 255, 255, 255};
    // Id 0 is a valid result, which is why commands that fail to decode carry -1 instead.
    QTest::newRow("all zero") << QByteArray("*0000000000000000000000000000") << Status::Decoded << 0 << Bytes{};
    // Without the four id digits 25 characters remain. The data must not slide into the id field
    // and decode as something else.
    QTest::newRow("id field emptied") << QByteArray("*001002003004005006007008") << Status::WrongLength << -1
                                      << Bytes{};
    QTest::newRow("one digit too many") << QByteArray("*06410010020030040050060070080") << Status::WrongLength
                                        << -1 << Bytes{};
    QTest::newRow("star alone") << QByteArray("*") << Status::WrongLength << -1 << Bytes{};
    QTest::newRow("letter in a byte") << QByteArray("*06410010020030040050060070A8") << Status::NotDigits << -1
                                      << Bytes{};
    // The length is the correct 29, so the digit check has to refuse it. A plain integer
    // conversion would accept "-641".
    QTest::newRow("minus sign") << QByteArray("*-641001002003004005006007008") << Status::NotDigits << -1
                                << Bytes{};
    QTest::newRow("space") << QByteArray("*0641 01002003004005006007008") << Status::NotDigits << -1 << Bytes{};
    // Wrong in both ways, and the digit check takes precedence over the length check.
    QTest::newRow("short and not digits") << QByteArray("*12x") << Status::NotDigits << -1 << Bytes{};
}

void TestSimHelpers::receivedCommand()
{
    QFETCH(QByteArray, raw);
    QFETCH(Status, status);
    QFETCH(int, id);
    QFETCH(Bytes, bytes);

    // The time is passed in by the caller and must come back unchanged in atMs.
    const ReceivedCommand command = ReceivedCommand::fromText(raw, 1234);
    QCOMPARE(command.raw, raw);
    QCOMPARE(command.atMs, 1234);
    QCOMPARE(command.status, status);
    QCOMPARE(command.isDecoded(), status == Status::Decoded);
    QCOMPARE(command.id, id);
    QCOMPARE(command.bytes, bytes);
}

void TestSimHelpers::splitter_data()
{
    // Each piece arrives at its own time; a quiet gap follows the last one.
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<qint64>>("chunkTimes"); // piece i arrives at 10 * (i + 1)

    const QByteArray a = "*0641001002003004005006007008";
    const QByteArray b = "*0642255000000000000000000001";
    QTest::newRow("one token") << QList<QByteArray>{"CAN_100KBPS"} << QList<QByteArray>{"CAN_100KBPS"}
                               << QList<qint64>{10};
    // Both commands arrive in one piece, so they share its time, 10.
    QTest::newRow("two commands back to back") << QList<QByteArray>{a + b} << QList<QByteArray>{a, b}
                                               << QList<qint64>{10, 10};
    // A chunk carries the time of the piece in which it began. The first command starts in piece 0
    // and gets 10, although it is completed at 20; the second starts in piece 1 and gets 20,
    // although its rest arrives at 30.
    QTest::newRow("command cut across reads")
        << QList<QByteArray>{a.left(10), a.mid(10) + b.left(3), b.mid(3)} << QList<QByteArray>{a, b}
        << QList<qint64>{10, 20};
    // The trailing "CA" could be the start of a token or just noise. It has to be held until the
    // next piece decides, and the whole token keeps time 10.
    QTest::newRow("token straddles reads") << QList<QByteArray>{a + "CA", "N_125KBPS"}
                                           << QList<QByteArray>{a, "CAN_125KBPS"} << QList<qint64>{10, 10};
    QTest::newRow("token then command") << QList<QByteArray>{"CAN_500KBPS" + a}
                                        << QList<QByteArray>{"CAN_500KBPS", a} << QList<qint64>{10, 10};
    QTest::newRow("noise before a command") << QList<QByteArray>{"xyz", a} << QList<QByteArray>{"xyz", a}
                                            << QList<qint64>{10, 20};
    // The short command has only 25 characters, so it cannot end by reaching full length; the next
    // star ends it.
    QTest::newRow("short command then full one") << QList<QByteArray>{"*001002003004005006007008" + a}
                                                 << QList<QByteArray>{"*001002003004005006007008", a}
                                                 << QList<qint64>{10, 10};
    // A star starts a new chunk even directly after another star, so three stars give three chunks
    // of one character.
    QTest::newRow("lone stars") << QList<QByteArray>{"**", "*"} << QList<QByteArray>{"*", "*", "*"}
                                << QList<qint64>{10, 10, 20};
    QTest::newRow("CAN inside a chunk is no start") << QList<QByteArray>{"CAN_CAN"}
                                                    << QList<QByteArray>{"CAN_CAN"} << QList<qint64>{10};
    // With nothing fed, flush() must return no chunk rather than an empty one.
    QTest::newRow("nothing") << QList<QByteArray>{} << QList<QByteArray>{} << QList<qint64>{};
}

void TestSimHelpers::splitter()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<qint64>, chunkTimes);

    CommandSplitter splitter;
    QList<CommandSplitter::Chunk> out;
    // Time is simulated: the pieces arrive at 10, 20, 30 and so on, as the table expects.
    for (qsizetype i = 0; i < pieces.size(); ++i)
        out += splitter.feed(pieces.at(i), 10 * (i + 1));
    // feed() can hold back a last chunk that might still grow. flush() stands in for the quiet gap
    // that ends it.
    if (auto last = splitter.flush())
        out.append(*last);
    QVERIFY(!splitter.hasPending());

    QList<QByteArray> texts;
    QList<qint64> times;
    for (const auto& chunk : out) {
        texts.append(chunk.text);
        times.append(chunk.atMs);
    }
    QCOMPARE(texts, chunks);
    QCOMPARE(times, chunkTimes);
}

// Tests that compare received traffic with a second CarBus rely on equal seeds giving equal
// sequences.
void TestSimHelpers::carBusIsDeterministic()
{
    CarBus first(7), again(7), other(8);
    QByteArray a, b, c;
    bool otherDiffers = false;
    for (int i = 0; i < 5000; ++i) {
        first.next(a);
        again.next(b);
        other.next(c);
        QCOMPARE(a, b);
        // A single difference in 5000 lines is enough; different seeds may still agree on
        // individual lines.
        otherDiffers = otherDiffers || a != c;
    }
    QVERIFY(otherDiffers);
}

void TestSimHelpers::carBusLooksLikeACar()
{
    const QList<CarBus::Message> messages = CarBus::messages();
    QHash<int, CarBus::Message> byId;
    for (const auto& m : messages) {
        // The checks below look messages up by id, so a duplicate would silently replace an
        // earlier entry in the hash.
        QVERIFY2(!byId.contains(m.id), "identifiers are unique");
        byId.insert(m.id, m);
    }
    QVERIFY(byId.size() >= 24);

    // Two full drive cycles of bus time.
    CarBus bus(1);
    QHash<int, qint64> lastSeen;
    QHash<int, QByteArray> lastData;
    QHash<int, QSet<QByteArray>> payloads;
    // Below any valid time, so a first frame at time 0 passes the order check.
    qint64 previousTime = -1;
    // Both start at the opposite end of the range, so the first frame replaces them or equals
    // them.
    int shortest = 8, longest = 0;
    for (;;) {
        const CarBus::Frame f = bus.nextFrame();
        // The first frame past 180000 ms of bus time ends the loop and is not checked.
        if (f.atMs > 180000)
            break;
        // Equal times are allowed, since several messages can be due in the same millisecond.
        QVERIFY(f.atMs >= previousTime);
        previousTime = f.atMs;
        QVERIFY2(byId.contains(f.id), qPrintable(QString::number(f.id, 16)));
        const CarBus::Message& m = byId.value(f.id);
        QCOMPARE(f.data.size(), m.length);
        if (lastSeen.contains(f.id)) {
            // The spacing must be exact, without jitter: a 20 ms message seen at 40 has to come
            // next at 60.
            QCOMPARE(f.atMs - lastSeen.value(f.id), qint64(m.periodMs));
            if (m.periodMs <= 20)
                QVERIFY2(f.data != lastData.value(f.id), "fast frames carry a rolling counter");
        }
        lastSeen.insert(f.id, f.atMs);
        lastData.insert(f.id, f.data);
        payloads[f.id].insert(f.data);
        shortest = qMin(shortest, int(f.data.size()));
        longest = qMax(longest, int(f.data.size()));
    }
    QCOMPARE(lastSeen.size(), byId.size()); // every message was sent
    // The exact limits show that both the shortest and the longest frames really occurred.
    QCOMPARE(shortest, 2);
    QCOMPARE(longest, 8);
    // Vehicle speed moves over a drive cycle; the door status barely does.
    QVERIFY(payloads.value(0x130).size() > 100);
    QVERIFY(payloads.value(0x320).size() <= 4);

    QByteArray line;
    // next() continues on the same bus after the timed loop, this time producing the text form.
    for (int i = 0; i < 1000; ++i) {
        QVERIFY(bus.next(line));
        QVERIFY2(isFrameLine(line), line.constData());
    }
}

void TestSimHelpers::floodLinesAreAllNew()
{
    FloodSource flood;
    QSet<QByteArray> seen;
    QSet<int> ids;
    QByteArray line;
    constexpr int kLines = 20000;
    for (int i = 0; i < kLines; ++i) {
        QVERIFY(flood.next(line));
        QVERIFY2(isFrameLine(line), line.constData());
        // frameLength() indexes into the line, so it relies on the shape check just before it.
        QVERIFY(frameLength(line) >= 4);
        seen.insert(line);
        // The first 2048 lines must use 2048 different ids. As the shape check caps ids at 0x7FF,
        // that covers the whole 11-bit range once.
        if (i < 2048)
            ids.insert(frameId(line));
    }
    // The set drops duplicates, so a size equal to the number of lines means no line was repeated.
    QCOMPARE(seen.size(), kLines);
    QCOMPARE(ids.size(), 2048);
    QCOMPARE(flood.produced(), quint64(kLines));
}

void TestSimHelpers::replayFromText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ReplaySource::Format>("format");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<int>("skipped");

    // Line ends and the blank line disappear, but the content is not normalised: lower-case hex
    // and trailing words stay, and nothing counts as skipped.
    QTest::newRow("frame lines, sent verbatim")
        << QByteArray("0x281 2 0x01 0x02\r\n\r\n0x7FF 0\n0x123 1 0xab odd but verbatim\n")
        << ReplaySource::Format::FrameLines
        << QList<QByteArray>{"0x281 2 0x01 0x02", "0x7FF 0", "0x123 1 0xab odd but verbatim"} << 0;
    // The five skipped lines are the remote, extended, error and FD frames and the garbage. The
    // blank line is not counted, and "039#" still gives a frame of length 0.
    QTest::newRow("candump with frames it cannot express")
        << QByteArray("(1.000000) can0 294#048c00026445000c\n"
                      "(1.000100) can0 123#R\n"
                      "(1.000200) can0 1234ABCD#00\n"
                      "(1.000300) can0 20000004#0000000000000000\n"
                      "(1.000400) can0 123##1AA\n"
                      "garbage\n"
                      "\n"
                      "(1.000500) can0 039#\n")
        << ReplaySource::Format::Candump
        << QList<QByteArray>{"0x294 8 0x04 0x8C 0x00 0x02 0x64 0x45 0x00 0x0C", "0x039 0"} << 5;
}

void TestSimHelpers::replayFromText()
{
    QFETCH(QByteArray, text);
    QFETCH(ReplaySource::Format, format);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(int, skipped);

    QString error;
    const auto source = ReplaySource::fromText(text, &error);
    // A null result means failure, so this has to pass before source is dereferenced below.
    QVERIFY2(source, qPrintable(error));
    QCOMPARE(source->format(), format);
    QCOMPARE(source->lines(), lines);
    QCOMPARE(source->skippedCount(), skipped);
}

void TestSimHelpers::replayRejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank lines only") << QByteArray("\n\r\n  \n");
    // The valid frame line in second place does not rescue the text, as the first line fits
    // neither format.
    QTest::newRow("unknown format") << QByteArray("hello\n0x123 0\n");
    // The lines are proper candump, but a remote and an extended frame leave nothing to send, so
    // the result is an error and not an empty source.
    QTest::newRow("candump without usable frames") << QByteArray("(1.0) can0 123#R\n(1.1) can0 12345678#00\n");
}

void TestSimHelpers::replayRejects()
{
    QFETCH(QByteArray, text);
    QString error;
    QVERIFY(!ReplaySource::fromText(text, &error));
    QVERIFY(!error.isEmpty());
}

void TestSimHelpers::replayOnceOrLooping()
{
    QString error;
    auto source = ReplaySource::fromText("0x001 0\n0x002 0\n0x003 0\n", &error);
    QVERIFY2(source, qPrintable(error));

    QList<QByteArray> once;
    QByteArray line;
    // The limit of 10 keeps the test finite should next() not report the end after three lines.
    while (once.size() < 10 && source->next(line))
        once.append(line);
    QCOMPARE(once, (QList<QByteArray>{"0x001 0", "0x002 0", "0x003 0"}));

    auto looping = ReplaySource::fromText("0x001 0\n0x002 0\n", &error);
    looping->setLooping(true);
    QList<QByteArray> loop;
    // A looping source does not run out, so the size limit ends this loop. Five reads of two lines
    // wrap around twice.
    while (loop.size() < 5 && looping->next(line))
        loop.append(line);
    QCOMPARE(loop, (QList<QByteArray>{"0x001 0", "0x002 0", "0x001 0", "0x002 0", "0x001 0"}));
}

void TestSimHelpers::replayFromMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.log"));
    QString error;
    QVERIFY(!ReplaySource::fromFile(path, &error));
    // The message has to name the path, so that a user can tell which file was meant.
    QVERIFY2(error.contains(path), qPrintable(error));
}

void TestSimHelpers::pacer_data()
{
    // Lines of a given size offered every simulated millisecond for a while;
    // the count that got through must match the mode's rate.
    QTest::addColumn<Pacer::Mode>("mode");
    QTest::addColumn<int>("framesPerSecond");
    QTest::addColumn<int>("lineBytes");
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<double>("expected");

    // 38400 baud with 10 bits per 8N1 byte is 3840 bytes per second. A full frame line takes 7 + 8
    // * 5 + 2 = 49 bytes with its CR LF, so ten seconds allow about 783.7 lines.
    QTest::newRow("line rate, 8-byte frames") << Pacer::Mode::LineRate << 0 << 49 << 10000 << 3840.0 * 10 / 49;
    // An empty frame is 7 characters plus CR LF, 9 bytes, which gives about 853.3 lines in two
    // seconds.
    QTest::newRow("line rate, empty frames") << Pacer::Mode::LineRate << 0 << 9 << 2000 << 3840.0 * 2 / 9;
    QTest::newRow("100 frames/s") << Pacer::Mode::FramesPerSecond << 100 << 49 << 5000 << 500.0;
    // This far exceeds what 38400 baud could carry, so a fixed frame rate must not be limited by
    // the line rate. It also needs five lines in each millisecond.
    QTest::newRow("5000 frames/s") << Pacer::Mode::FramesPerSecond << 5000 << 49 << 2000 << 10000.0;
}

void TestSimHelpers::pacer()
{
    QFETCH(Pacer::Mode, mode);
    QFETCH(int, framesPerSecond);
    QFETCH(int, lineBytes);
    QFETCH(int, durationMs);
    QFETCH(double, expected);

    Pacer pacer;
    pacer.setMode(mode, framesPerSecond);
    // Starting at 1000 instead of 0 shows that credit counts from the restart and not from time
    // zero.
    pacer.restart(1000);
    int sent = 0;
    for (qint64 t = 1000; t <= 1000 + durationMs; ++t) {
        // mayEmit() asks and emitted() charges for the line. The inner loop lets several lines go
        // within one millisecond when the rate requires it.
        while (pacer.mayEmit(t, lineBytes)) {
            pacer.emitted(lineBytes);
            ++sent;
        }
    }
    // One line of tolerance covers fractional targets: for 783.7, both 783 and 784 pass.
    QVERIFY2(std::abs(sent - expected) <= 1.0, qPrintable(QStringLiteral("%1 sent, %2 expected").arg(sent).arg(expected)));
}

void TestSimHelpers::pacerForgetsBacklog()
{
    Pacer pacer;
    pacer.setMode(Pacer::Mode::LineRate);
    pacer.restart(0);
    // Nothing sent for ten seconds: only the capped credit may go at once.
    int burst = 0;
    // Uncapped, ten seconds of credit would be 38400 bytes, or about 783 lines. The limit of 1000
    // lies above that, so such a burst would show in the count.
    while (burst < 1000 && pacer.mayEmit(10000, 49)) {
        pacer.emitted(49);
        ++burst;
    }
    // The cap converted from milliseconds to bytes. Divided by 49 it gives the lines the credit
    // can pay for, and the check below grants two more as slack.
    const double cap = Pacer::kMaxCreditMs * Pacer::kLineBytesPerSecond / 1000.0;
    QVERIFY2(burst >= 1 && burst <= cap / 49 + 2, qPrintable(QString::number(burst)));

    Pacer unpaced;
    unpaced.setMode(Pacer::Mode::FramesPerSecond, 0); // a rate of 0 means unpaced
    QCOMPARE(unpaced.mode(), Pacer::Mode::Unpaced);
    unpaced.restart(0);
    // The clock stays at 0 and emitted() is not called, so no credit builds up; an unpaced pacer
    // must still allow each line.
    for (int i = 0; i < 1000; ++i)
        QVERIFY(unpaced.mayEmit(0, 49));
}

QTEST_GUILESS_MAIN(TestSimHelpers)
#include "tst_simhelpers.moc"
