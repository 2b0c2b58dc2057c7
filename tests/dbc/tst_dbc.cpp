// The DBC library: decoding against an encoder written here from the format's
// description, reading good and broken files, writing what reads back with
// the untouched statements kept, and canmatrix as an independent reader and
// writer of the files.

#include "dbc.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace dbc;

namespace {

// Frame bits of a signal from its least significant bit up, as the format
// describes them: Intel counts up from the start bit; Motorola starts at the
// most significant bit and walks the "sawtooth": one bit lower in the same
// byte, and after bit 0 on to bit 7 of the next byte.
QList<int> walk(const Signal& s)
{
    QList<int> bits;
    int at = s.startBit;
    for (int i = 0; i < s.length; ++i) {
        if (s.order == ByteOrder::Intel) {
            bits.append(s.startBit + i);
        } else {
            // The Motorola walk starts at the most significant bit, so each bit goes to the front
            // and the list still runs from least significant up. Start 3 with length 12 visits 3,
            // 2, 1, 0, 15, 14 down to 8, which leaves bits[0] = 8 and bits[11] = 3.
            bits.prepend(at);
            // Bit 0 of a byte has a number divisible by 8, and bit 7 of the next byte is 15
            // higher: 0 goes to 15, 8 to 23.
            at = at % 8 == 0 ? at + 15 : at - 1;
        }
    }
    return bits;
}

// Writes the low bits.size() bits of value into the frame and leaves the other bits of the frame
// alone. Negative values arrive as two's complement through the cast to quint64, so the bits above
// the signal's length are simply not used. The frame must already reach the highest bit in the
// list, as nothing here makes it longer.
void put(QByteArray& frame, const QList<int>& bits, quint64 value)
{
    for (int k = 0; k < bits.size(); ++k) {
        const char mask = char(1 << (bits[k] % 8));
        // Zeros are written as well as ones, because the tests also encode into frames that start
        // out as 0xFF or 0x5A, where a zero bit has to be cleared.
        if ((value >> k) & 1)
            frame[bits[k] / 8] = char(frame[bits[k] / 8] | mask);
        else
            frame[bits[k] / 8] = char(frame[bits[k] / 8] & ~mask);
    }
}

// The pointer belongs to the byte array, so it holds only while that array lives and is not
// changed. The tests use it within the call it is passed to.
const std::uint8_t* bytes(const QByteArray& frame)
{
    return reinterpret_cast<const std::uint8_t*>(frame.constData());
}

// Sets only the bit layout, a name and the placeholder receiver. Scaling, limits, unit,
// multiplexing and value names keep the defaults of Signal, and a test that needs others sets them
// afterwards.
Signal makeSignal(ByteOrder order, bool isSigned, int start, int length)
{
    Signal s;
    s.name = QStringLiteral("S");
    s.order = order;
    s.isSigned = isSigned;
    s.startBit = start;
    s.length = length;
    s.receivers = QStringList{QStringLiteral("Vector__XXX")};
    return s;
}

// The multiplexer column as the file writes it: M for the switch, m with the page number for a
// multiplexed signal, such as m0. A plain signal gives a dash, so the column is not empty in the
// lines that are compared.
QString muxText(const Signal& s)
{
    switch (s.mux) {
    case Signal::Mux::Switch:
        return QStringLiteral("M");
    case Signal::Mux::Multiplexed:
        return QStringLiteral("m%1").arg(s.muxValue);
    case Signal::Mux::None:
        break;
    }
    return QStringLiteral("-");
}

// Joins the value names in the order the signal holds them, for example 0=P;1=R;2=N;3=D. A signal
// without names gives an empty string, which is why some expected lines end in a space.
QString valuesText(const Signal& s)
{
    QStringList pairs;
    for (const ValueName& v : s.values)
        pairs << QStringLiteral("%1=%2").arg(v.value).arg(v.text);
    return pairs.join(u';');
}

// Uses the fewest digits that still read back as the same double, so 0.1 shows as 0.1 and two
// different doubles do not look alike in a comparison.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// One line per message and signal, so a difference shows where it is.
QStringList described(const QList<Message>& messages)
{
    QStringList lines;
    for (const Message& m : messages) {
        lines << QStringLiteral("BO %1 %2 %3 %4").arg(m.id).arg(m.name).arg(m.length).arg(m.sender);
        for (const Signal& s : m.signalList) {
            // The plus binds tighter than the stream operator, so both halves become one list
            // entry. The second half fills its places in a single arg call, so a percent sign
            // followed by a digit in a unit is not taken for a place to fill.
            lines
                << QStringLiteral("SG %1 %2|%3@%4%5 (%6,%7) [%8|%9] ")
                           .arg(s.name)
                           .arg(s.startBit)
                           .arg(s.length)
                           .arg(s.order == ByteOrder::Intel ? 1 : 0)
                           .arg(s.isSigned ? QStringLiteral("-") : QStringLiteral("+"))
                           .arg(shortest(s.factor), shortest(s.offset), shortest(s.minimum), shortest(s.maximum)) +
                       QStringLiteral("\"%1\" %2 %3 %4").arg(s.unit, muxText(s), s.receivers.join(u','), valuesText(s));
        }
    }
    return lines;
}

// An unopened file gives an empty array and does not fail the test by itself, so that is left to
// the checks of the caller.
QByteArray sourceFile(const QString& name)
{
    QFile file(QFINDTESTDATA(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The data canmatrix and the library both decode, repeated to each message's
// length.
const QByteArray pattern = QByteArray::fromHex("0123456789ABCDEF");

QByteArray frameOf(int length)
{
    // Eight repeats of the eight-byte pattern make 64 bytes, the longest message the library
    // reads. A length of 2 gives 01 23, and a length of 0 gives an empty frame.
    return pattern.repeated(8).left(length);
}

}  // namespace

// Qt Test runs each private slot as a test and takes the slot of the same name ending in _data as
// the source of its rows, so the two names must stay in step. The two functions under plain
// private are helpers and are not run on their own.
class TestDbc : public QObject
{
    Q_OBJECT

private slots:
    void knownFrames_data();
    void knownFrames();
    void decodesWhatWasEncoded_data();
    void decodesWhatWasEncoded();
    void text_data();
    void text();
    void multiplexed_data();
    void multiplexed();

    void readsEveryConstruct();
    void malformed_data();
    void malformed();
    void encodings_data();
    void encodings();
    void roundTripKeepsWhatIsNotEdited();
    void valuesBeforeTheirMessage();

    void names_data();
    void names();
    void editing();

    void writtenFileReadByCanmatrix();
    void canmatrixFileRead();

private:
    // Runs tests/dbc/canmatrix_io.py; empty after a skip or failure.
    QStringList canmatrix(const QString& mode, const QString& path);
    void compareWithCanmatrix(const Database& database, const QStringList& lines);
};

void TestDbc::knownFrames_data()
{
    // The bits of each frame outside the signal have to be zero, because knownFrames() also
    // encodes the value into a zeroed frame and compares whole frames.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<ByteOrder>("order");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<qint64>("expected");

    // Worked by hand from the format's description; they pin the encoder
    // below to the file's bit numbering.
    QTest::newRow("intel 16 is little-endian")
        << QByteArray::fromHex("3412") << ByteOrder::Intel << false << 0 << 16 << qint64(0x1234);
    QTest::newRow("motorola 16 is big-endian")
        << QByteArray::fromHex("1234") << ByteOrder::Motorola << false << 7 << 16 << qint64(0x1234);
    // Bits 4 to 7 hold the low nibble, 4, and byte 1 holds the upper eight bits, 0x12, which gives
    // 0x124.
    QTest::newRow("intel 12 from the high nibble")
        << QByteArray::fromHex("4012") << ByteOrder::Intel << false << 4 << 12 << qint64(0x124);
    // The top four bits are bits 3 to 0 of byte 0, which hold 5, and the walk goes on at bit 15
    // through all of byte 1, 0xC3, so the value is 0x5C3.
    QTest::newRow("motorola 12 from bit 3")
        << QByteArray::fromHex("05C3") << ByteOrder::Motorola << false << 3 << 12 << qint64(0x5C3);
    QTest::newRow("motorola signed byte 1")
        << QByteArray::fromHex("00FF") << ByteOrder::Motorola << true << 15 << 8 << qint64(-1);
    QTest::newRow("intel 3 bits inside a byte")
        << QByteArray::fromHex("38") << ByteOrder::Intel << false << 3 << 3 << qint64(7);
    QTest::newRow("motorola 64") << QByteArray::fromHex("0102030405060708") << ByteOrder::Motorola << false << 7 << 64
                                 << qint64(0x0102030405060708);
    QTest::newRow("intel 64 signed") << QByteArray::fromHex("FEFFFFFFFFFFFFFF") << ByteOrder::Intel << true << 0 << 64
                                     << qint64(-2);
}

void TestDbc::knownFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(ByteOrder, order);
    QFETCH(bool, isSigned);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(qint64, expected);
    const Signal s = makeSignal(order, isSigned, start, length);
    // The first check decodes with the library, and the one further down encodes with put() and
    // walk(). Both are held against the same hand-made frame, so the encoder is proved here before
    // decodesWhatWasEncoded() relies on it.
    QCOMPARE(raw(s, bytes(frame), int(frame.size())), std::optional<std::int64_t>(expected));
    QByteArray encoded(frame.size(), '\0');
    put(encoded, walk(s), quint64(expected));
    QCOMPARE(encoded.toHex(), frame.toHex());
}

void TestDbc::decodesWhatWasEncoded_data()
{
    // The raw value is what the decoder must return as a signed 64-bit number, and the last column
    // is raw times factor plus offset. The rows set the physical value down separately, so the
    // test does not work it out with the formula it is checking.
    QTest::addColumn<ByteOrder>("order");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<qint64>("rawValue");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("value");

    const auto I = ByteOrder::Intel;
    const auto M = ByteOrder::Motorola;
    const qint64 min64 = std::numeric_limits<qint64>::min();
    QTest::newRow("intel 1 bit") << I << false << 0 << 1 << qint64(1) << 1.0 << 0.0 << 1.0;
    QTest::newRow("intel 1 bit at 63") << I << false << 63 << 1 << qint64(1) << 1.0 << 0.0 << 1.0;
    QTest::newRow("motorola 1 bit") << M << false << 7 << 1 << qint64(1) << 1.0 << 0.0 << 1.0;
    // With a single signed bit, that bit is the sign, so a set bit means -1 and not 1.
    QTest::newRow("signed 1 bit") << I << true << 9 << 1 << qint64(-1) << 1.0 << 0.0 << -1.0;
    QTest::newRow("intel 7 crossing a byte") << I << false << 5 << 7 << qint64(0x55) << 1.0 << 0.0 << 85.0;
    QTest::newRow("motorola 7 crossing a byte") << M << false << 2 << 7 << qint64(0x55) << 1.0 << 0.0 << 85.0;
    QTest::newRow("intel 12 signed") << I << true << 4 << 12 << qint64(-1000) << 0.1 << 0.0 << -100.0;
    QTest::newRow("motorola 12 signed min") << M << true << 3 << 12 << qint64(-2048) << 1.0 << 0.0 << -2048.0;
    QTest::newRow("motorola 12 signed max") << M << true << 3 << 12 << qint64(2047) << 1.0 << 0.0 << 2047.0;
    QTest::newRow("intel 16") << I << false << 8 << 16 << qint64(0xBEEF) << 0.01 << 0.0 << 488.79;
    QTest::newRow("motorola 16 aligned") << M << false << 7 << 16 << qint64(0xBEEF) << 1.0 << 0.0 << 48879.0;
    // Starting at bit 12, the walk takes five bits of byte 1, all eight of byte 2 and the top
    // three of byte 3. The offset then turns -12345 into -12245.
    QTest::newRow("motorola 16 crossing") << M << true << 12 << 16 << qint64(-12345) << 1.0 << 100.0 << -12245.0;
    QTest::newRow("intel 32") << I << false << 16 << 32 << qint64(0xDEADBEEF) << 1.0 << 0.0 << 3735928559.0;
    QTest::newRow("motorola 32 signed") << M << true << 31 << 32 << qint64(-2147483647) << 1.0 << 0.0 << -2147483647.0;
    QTest::newRow("intel 63 signed") << I << true << 1 << 63 << qint64(-(qint64(1) << 62)) << 1.0 << 0.0
                                     << -4611686018427387904.0;
    QTest::newRow("motorola 63") << M << false << 6 << 63 << qint64(0x2D2D2D2D2D2D2D2D) << 1.0 << 0.0
                                 << 3255307777713450285.0;
    // The raw value is stored in a signed 64-bit integer, so all ones reads as -1 there. Only the
    // physical value shows that the signal is unsigned, and the conversion to double has to take
    // that into account.
    QTest::newRow("intel 64 all ones unsigned")
        << I << false << 0 << 64 << qint64(-1) << 1.0 << 0.0 << 18446744073709551615.0;
    QTest::newRow("intel 64 signed min") << I << true << 0 << 64 << min64 << 1.0 << 0.0 << -9223372036854775808.0;
    QTest::newRow("motorola 64") << M << false << 7 << 64 << qint64(0x0123456789ABCDEF) << 1.0 << 0.0
                                 << 81985529216486895.0;
    QTest::newRow("motorola 64 signed") << M << true << 7 << 64 << qint64(-2) << 0.5 << 0.0 << -1.0;
    QTest::newRow("factor and offset") << I << false << 0 << 8 << qint64(200) << 0.5 << -40.0 << 60.0;
    // The signed raw value -3 times -2 plus 1 gives 7, so a sign lost in either place would show.
    QTest::newRow("negative factor") << M << true << 39 << 10 << qint64(-3) << -2.0 << 1.0 << 7.0;
    QTest::newRow("intel in the last of 8 bytes") << I << false << 56 << 8 << qint64(0x81) << 1.0 << 0.0 << 129.0;
    // Six bits lie in byte 7, from 61 down to 56, and the walk goes on at bit 71 for six more in
    // byte 8. The signal thus needs nine bytes, one more than a classic CAN frame holds.
    QTest::newRow("motorola into byte 8") << M << false << 61 << 12 << qint64(0xABC) << 1.0 << 0.0 << 2748.0;
    QTest::newRow("intel in byte 63 of an FD frame") << I << false << 504 << 8 << qint64(0x81) << 1.0 << 0.0 << 129.0;
    QTest::newRow("motorola across FD bytes")
        << M << true << 300 << 40 << qint64(-123456789) << 1.0 << 0.0 << -123456789.0;
}

void TestDbc::decodesWhatWasEncoded()
{
    QFETCH(ByteOrder, order);
    QFETCH(bool, isSigned);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(qint64, rawValue);
    QFETCH(double, factor);
    QFETCH(double, offset);
    QFETCH(double, value);
    Signal s = makeSignal(order, isSigned, start, length);
    s.factor = factor;
    s.offset = offset;
    const QList<int> bits = walk(s);
    // The shortest frame that holds the signal, taken from its highest bit: bit 71 gives 71 / 8 +
    // 1 = 9 bytes. The maximum is needed since the last bit in a Motorola list is the start bit,
    // which lies in the first byte the signal touches.
    const int needed = *std::max_element(bits.begin(), bits.end()) / 8 + 1;
    Message message;
    message.signalList = {s};

    // The other bits of the frame must not leak in.
    for (const char background : {'\x00', '\xFF', '\x5A'}) {
        // The buffer is 64 bytes long whatever the signal needs, and the decoder is told only the
        // length in needed. A short frame must therefore be refused because of the length passed
        // in, while the bytes behind it are really there.
        QByteArray frame(64, background);
        put(frame, bits, quint64(rawValue));
        QCOMPARE(raw(s, bytes(frame), needed), std::optional<std::int64_t>(rawValue));
        // One byte fewer cuts off the highest bit of the signal. The result must then be empty,
        // not a number made from the bits that are left.
        QVERIFY(!raw(s, bytes(frame), needed - 1));
        const QList<Decoded> decoded = decode(message, bytes(frame), needed);
        QCOMPARE(decoded.size(), 1);
        // A decoded entry points at the signal inside the message and is no copy, so the message
        // has to outlive the result. The const access keeps the list from detaching, which could
        // move its elements and change the address.
        QCOMPARE(decoded[0].signal, &std::as_const(message).signalList[0]);
        QCOMPARE(decoded[0].raw, rawValue);
        // The tolerance is relative for values above 1 and absolute below that, since a product
        // such as -1000 * 0.1 need not be exact in a double.
        QVERIFY2(std::abs(decoded[0].value - value) <= 1e-12 * std::max(1.0, std::abs(value)),
                 qPrintable(QString::number(decoded[0].value, 'g', 17)));
        QVERIFY(decode(message, bytes(frame), needed - 1).isEmpty());
    }

    // Only the set of bits counts here and not their order, so both lists are sorted before they
    // are compared.
    QList<int> covered = bitsOf(s);
    std::sort(covered.begin(), covered.end());
    // bitsOf() is expected to return nothing for a signal that reaches past the eighth byte. The
    // row starting at Motorola bit 61 needs nine bytes and so expects an empty list, though the
    // decoder still reads it.
    QList<int> expected = needed <= 8 ? bits : QList<int>();
    std::sort(expected.begin(), expected.end());
    QCOMPARE(covered, expected);
}

void TestDbc::text_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<qint64>("rawValue");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer with unit") << 1.0 << QStringLiteral("°C") << qint64(40) << QStringLiteral("40 °C");
    QTest::newRow("decimal") << 0.1 << QStringLiteral("km/h") << qint64(123) << QStringLiteral("12.3 km/h");
    QTest::newRow("six significant digits") << 1.0 / 3 << QString() << qint64(1) << QStringLiteral("0.333333");
    // Six significant digits would turn this into 1.23457e+06, so whole numbers have to be written
    // out in full.
    QTest::newRow("large integer in full") << 1.0 << QString() << qint64(1234567) << QStringLiteral("1234567");
    QTest::newRow("negative") << 0.5 << QStringLiteral("A") << qint64(-5) << QStringLiteral("-2.5 A");
    // A name from the value table replaces both the number and the unit, while a raw value without
    // an entry falls back to the number with its unit.
    QTest::newRow("value table") << 1.0 << QStringLiteral("x") << qint64(3) << QStringLiteral("Drive");
    QTest::newRow("not in the value table") << 1.0 << QStringLiteral("x") << qint64(4) << QStringLiteral("4 x");
    // An entry with an empty name still counts as found: the text is empty and not 7.
    QTest::newRow("empty name in the table") << 1.0 << QString() << qint64(7) << QString();
}

void TestDbc::text()
{
    QFETCH(double, factor);
    QFETCH(QString, unit);
    QFETCH(qint64, rawValue);
    QFETCH(QString, expected);
    // Signed and 32 bits wide, so that the row with -5 and the one with 1234567 both fit the same
    // signal.
    Signal s = makeSignal(ByteOrder::Intel, true, 0, 32);
    s.factor = factor;
    s.unit = unit;
    // The table is looked up by raw value. It is present in every row, so the other rows also show
    // that it does not get in the way of plain numbers.
    s.values = {{3, QStringLiteral("Drive")}, {7, QString()}};
    Message message;
    message.signalList = {s};
    QByteArray frame(8, '\0');
    put(frame, walk(s), quint64(rawValue));
    const QList<Decoded> decoded = decode(message, bytes(frame), 8);
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded[0].text, expected);
}

void TestDbc::multiplexed_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");

    QTest::newRow("page 0") << QByteArray::fromHex("00AA0000CC0000") << QStringLiteral("Page=0 A=170 C=204");
    // Byte 0 selects page 1, so A in byte 1 is left out although its byte holds 0xAA. B is byte 2
    // read as signed, 0xBB = 187 - 256 = -69, and C in byte 4 belongs to no page and appears with
    // each of them.
    QTest::newRow("page 1") << QByteArray::fromHex("01AABBFFCC0000") << QStringLiteral("Page=1 B=-69 C=204");
    QTest::newRow("page without signals") << QByteArray::fromHex("02AABB00CC0000") << QStringLiteral("Page=2 C=204");
    // Two bytes hold the switch, but B needs three and C needs five. Signals that do not fit are
    // dropped one by one and the rest of the frame is still decoded.
    QTest::newRow("too short for B") << QByteArray::fromHex("01AA") << QStringLiteral("Page=1");
    QTest::newRow("empty frame") << QByteArray() << QString();
}

void TestDbc::multiplexed()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);
    Message message;
    Signal page = makeSignal(ByteOrder::Intel, false, 0, 8);
    page.name = QStringLiteral("Page");
    page.mux = Signal::Mux::Switch;
    Signal a = makeSignal(ByteOrder::Intel, false, 8, 8);
    a.name = QStringLiteral("A");
    // The page number is left at its default, and the rows expect that to be page 0.
    a.mux = Signal::Mux::Multiplexed;
    Signal b = makeSignal(ByteOrder::Motorola, true, 23, 8);
    b.name = QStringLiteral("B");
    b.mux = Signal::Mux::Multiplexed;
    b.muxValue = 1;
    Signal c = makeSignal(ByteOrder::Intel, false, 32, 8);
    c.name = QStringLiteral("C");
    // Decoded signals are expected in the order of this list, since the result is compared as one
    // joined string.
    message.signalList = {page, a, b, c};

    QStringList got;
    for (const Decoded& d : decode(message, bytes(frame), int(frame.size())))
        got << QStringLiteral("%1=%2").arg(d.signal->name).arg(d.raw);
    QCOMPARE(got.join(u' '), expected);
}

void TestDbc::readsEveryConstruct()
{
    const Database db = read(sourceFile(QStringLiteral("every-construct.dbc")));
    const QStringList expected{
        "BO 256 EngineData 8 Engine",
        "SG Speed 0|16@1+ (0.01,0) [0|655.35] \"km/h\" - Gateway,Dash ",
        "SG Temp 23|12@0- (0.1,-40) [-40|150] \"°C\" - Dash ",
        "SG Gear 32|3@1+ (1,0) [0|7] \"\" - Vector__XXX 0=P;1=R;2=N;3=D",
        "BO 512 Mux 8 Gateway",
        "SG Page 0|8@1+ (1,0) [0|255] \"\" M Dash 0=first;1=second",
        "SG A 8|8@1+ (1,0) [0|255] \"\" m0 Dash ",
        "SG B 8|16@1- (1e-05,1500) [0|1] \"V\" m1 Dash ",
    };
    QCOMPARE(described(db.messages()), expected);
    // The extended identifier is left to the kept text.
    QVERIFY(!db.message(256 | 0x80000000u));
    // The lookup must return the element of the list itself and not a copy, which is why the
    // addresses are compared.
    QCOMPARE(db.message(512), &db.messages()[1]);
}

void TestDbc::malformed_data()
{
    // The line is counted from 1 and is where the reader has to place the error. The expected text
    // only has to occur within the message, so the rows do not fix its full wording.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");

    const QByteArray bo = "VERSION \"\"\nBO_ 100 M: 8 N\n";
    const QByteArray sg = bo + " SG_ s : ";
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n", 8) << 1 << "a keyword";
    QTest::newRow("not DBC at all") << QByteArray("hello world\n") << 1 << "a DBC keyword";
    QTest::newRow("signal before any message")
        << QByteArray("VERSION \"\"\n\n SG_ s : 0|8@1+ (1,0) [0|0] \"\" X\n") << 3 << "a BO_ line";
    QTest::newRow("no bar") << sg + "0 8@1+ (1,0) [0|0] \"\" X\n"
                            << 3 << "\"|\" between the signal's start bit and length";
    QTest::newRow("length 0") << sg + "0|0@1+ (1,0) [0|0] \"\" X\n" << 3 << "length in bits, 1..64";
    QTest::newRow("length 65") << sg + "0|65@1+ (1,0) [0|0] \"\" X\n" << 3 << "length in bits, 1..64";
    QTest::newRow("start bit 512") << sg + "512|8@1+ (1,0) [0|0] \"\" X\n" << 3 << "start bit";
    // Intel bits run from 500 to 515, while the last bit of a 64-byte frame is 511. Start bit and
    // length are each in range, so only the two together are wrong.
    QTest::newRow("intel beyond 64 bytes") << sg + "500|16@1+ (1,0) [0|0] \"\" X\n" << 3 << "within 64 bytes";
    // Bit 505 is bit 1 of byte 63. The walk takes 505 and 504 and would then go on in byte 64,
    // although 505 + 8 looks only just too large if counted the Intel way.
    QTest::newRow("motorola beyond 64 bytes") << sg + "505|8@0+ (1,0) [0|0] \"\" X\n" << 3 << "within 64 bytes";
    QTest::newRow("byte order 2") << sg + "0|8@2+ (1,0) [0|0] \"\" X\n" << 3 << "1 (Intel) or 0 (Motorola)";
    QTest::newRow("no sign") << sg + "0|8@1 (1,0) [0|0] \"\" X\n" << 3 << "+ (unsigned) or - (signed)";
    QTest::newRow("factor not a number") << sg + "0|8@1+ (one,0) [0|0] \"\" X\n" << 3 << "factor";
    QTest::newRow("factor overflows") << sg + "0|8@1+ (1e999,0) [0|0] \"\" X\n" << 3 << "factor";
    QTest::newRow("no maximum") << sg + "0|8@1+ (1,0) [0] \"\" X\n" << 3 << "\"|\" between the signal's minimum";
    QTest::newRow("unit not quoted") << sg + "0|8@1+ (1,0) [0|0] km X\n" << 3 << "unit in quotes";
    // An unclosed string swallows the rest of the file, so the error must name the line where the
    // quote was opened and not the end of the file.
    QTest::newRow("unit never closed") << sg + "0|8@1+ (1,0) [0|0] \"km\n\nBO_ 1 A: 8 N\n" << 3 << "closing \"";
    QTest::newRow("junk after receivers") << sg + "0|8@1+ (1,0) [0|0] \"\" X;\n" << 3 << "receiver";
    // Chopping three characters takes off the space, colon and space after the name, which leaves
    // room for the multiplexer mark before a new colon.
    QTest::newRow("bad multiplexer") << sg.chopped(3) + " x1 : 0|8@1+ (1,0) [0|0] \"\" X\n" << 3 << "m<value>";
    QTest::newRow("two switches") << bo + " SG_ a M : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ b M : 8|8@1+ (1,0) [0|0] \"\" X\n"
                                  << 4 << "one multiplexer switch";
    QTest::newRow("same signal twice")
        << bo + " SG_ a : 0|8@1+ (1,0) [0|0] \"\" X\n\n SG_ a : 8|8@1+ (1,0) [0|0] \"\" X\n"
        << 5 << "a signal name not used before";
    QTest::newRow("message length 65") << QByteArray("BO_ 1 M: 65 N\n") << 1 << "length in bytes, 0..64";
    QTest::newRow("message without colon") << QByteArray("BO_ 1 M 8 N\n") << 1 << "\":\" after the message's name";
    // 2048 is 0x800, the first value past the 11 bits of a standard identifier, and it lacks the
    // top bit that marks an extended one.
    QTest::newRow("identifier beyond 11 bits") << QByteArray("BO_ 2048 M: 8 N\n") << 1 << "a standard identifier";
    QTest::newRow("identifier beyond 32 bits") << QByteArray("BO_ 4294967296 M: 8 N\n") << 1 << "identifier";
    QTest::newRow("same message twice") << bo + "\nBO_ 100 M2: 8 N\n" << 4 << "not used by an earlier message";
    // The m1M mark makes the first message one that is kept as text and not as a Message. Its
    // identifier is taken all the same, so the second BO_ 3 must be refused.
    QTest::newRow("same identifier as a message kept as text")
        << QByteArray("BO_ 3 Nested: 8 N\n SG_ a m1M : 0|8@1+ (1,0) [0|0] \"\" X\nBO_ 3 Again: 8 N\n") << 3
        << "not used by an earlier message";
    QTest::newRow("values without semicolon")
        << bo + " SG_ a : 0|8@1+ (1,0) [0|0] \"\" X\nVAL_ 100 a 1 \"x\"\nCM_ \"\";\n"
        << 4 << "a value, or \";\"";
    QTest::newRow("value not a number") << bo + " SG_ a : 0|8@1+ (1,0) [0|0] \"\" X\nVAL_ 100 a one \"x\" ;\n"
                                        << 4 << "a value";
    QTest::newRow("values twice")
        << bo + " SG_ a : 0|8@1+ (1,0) [0|0] \"\" X\nVAL_ 100 a 1 \"x\" ;\nVAL_ 100 a 2 \"y\" ;\n"
        << 5 << "one VAL_ line per signal";
    QTest::newRow("comment never closed")
        << QByteArray("VERSION \"\"\r\nCM_ \"Open\r\nBO_ 1 M: 8 N\r\n") << 2 << "closing \"";
    QTest::newRow("line count with CRLF and BOM")
        << QByteArray("\xEF\xBB\xBFVERSION \"\"\r\n\r\nBO_ 1 M: 8 N\r\n SG_ a "
                      ": 0|8@1+ (1,0) [0|0] \"\" X\r\n SG_ b : 0|8@1+ ")
        << 5 << "\"(\" before the signal's factor";
}

void TestDbc::malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, expected);
    try {
        read(text);
        // Reached only if read() throws nothing. QFAIL records the failure and leaves the slot,
        // and an exception of another type is not caught here and so fails the test too.
        QFAIL("read a malformed file");
    } catch (const ReadError& e) {
        QVERIFY2(e.expected().contains(expected), qPrintable(e.expected()));
        QCOMPARE(e.line(), line);
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Line %1: expected %2").arg(line).arg(e.expected()));
    }
}

void TestDbc::encodings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QByteArray>("written");

    const QByteArray head = "VERSION \"\"\nCM_ \"";
    const QByteArray tail = "\";\nBO_ 1 M: 8 N\n SG_ s : 0|8@1+ (1,0) [0|0] \"";
    // The unit is split before its C because C is a hex digit and would otherwise be read as part
    // of the escape in front of it. The two bytes 0xE4 and 0xB0 do not form valid UTF-8 where they
    // stand, so this text can only be read as a single-byte encoding.
    QTest::newRow("cp1252 stays cp1252") << head + "\xE4" + tail +
                                                "\xB0"
                                                "C\" X\n"
                                         << QStringLiteral("°C") << QByteArray("CM_ \"\xE4\";");
    // The expected output has ä as the single byte 0xE4: a file whose characters all fit Latin-1
    // is written that way, even if it came in as UTF-8 with a byte order mark.
    QTest::newRow("UTF-8 with BOM that Latin-1 holds") << "\xEF\xBB\xBF" + head + "\xC3\xA4" + tail +
                                                              "\xC2\xB0"
                                                              "C\" X\n"
                                                       << QStringLiteral("°C") << QByteArray("CM_ \"\xE4\";");
    // The euro sign does not exist in Latin-1, so the output has to be UTF-8, and the comment
    // keeps its three bytes.
    QTest::newRow("UTF-8 beyond Latin-1 stays UTF-8") << head + "\xE2\x82\xAC" + tail +
                                                             "\xC2\xB0"
                                                             "C\" X\n"
                                                      << QStringLiteral("°C") << QByteArray("CM_ \"\xE2\x82\xAC\";");
}

void TestDbc::encodings()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, unit);
    QFETCH(QByteArray, written);
    const Database db = read(text);
    QCOMPARE(db.messages().at(0).signalList.at(0).unit, unit);
    const QByteArray out = write(db);
    QVERIFY2(out.contains(written), out.constData());
    // Finding the right bytes is not enough, as the reader must also recognise the encoding that
    // write() chose and arrive at the same messages.
    QCOMPARE(read(out).messages(), db.messages());
}

void TestDbc::roundTripKeepsWhatIsNotEdited()
{
    const Database db = read(sourceFile(QStringLiteral("every-construct.dbc")));
    const QByteArray out = write(db);
    // What the tool does not edit, in the file's order.
    const QList<QByteArray> kept{
        "VERSION \"1.0\"",
        "NS_ : \n\tNS_DESC_\n\tCM_\n",
        "BS_:",
        "BU_: Engine Gateway Dash",
        "VAL_TABLE_ Gears 0 \"P\" 1 \"R\" 2 \"N\" 3 \"D\" ;",
        "BO_ 256 EngineData: 8 Engine\n SG_ Speed : 0|16@1+ (0.01,0) [0|655.35] \"km/h\" Gateway,Dash\n",
        "BO_ 512 Mux: 8 Gateway\n",
        "BO_ 2147483904 Ext: 8 Engine\n SG_ X : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n",
        "CM_ \"Database comment\";",
        "CM_ BU_ Engine \"The engine\non two lines\";",
        "CM_ SG_ 256 Speed \"Vehicle \\\"speed\\\"\";",
        "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;",
        "BA_DEF_DEF_ \"GenMsgCycleTime\" 100;",
        "BA_ \"GenMsgCycleTime\" BO_ 256 20;",
        "VAL_ 256 Gear 0 \"P\" 1 \"R\" 2 \"N\" 3 \"D\" ;",
        "VAL_ 512 Page 0 \"first\" 1 \"second\" ;",
        "VAL_ 2147483904 X 1 \"one\" ;",
    };
    // Each search starts where the last match ended, so a statement that is present but has moved
    // ahead of an earlier one counts as missing.
    qsizetype at = 0;
    for (const QByteArray& part : kept) {
        const qsizetype found = out.indexOf(part, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("%1 missing or out of order in:\n%2").arg(part, out)));
        at = found + part.size();
    }
    // The degree sign is expected as the one byte 0xB0, and the literal is broken before the C so
    // that the escape does not take it in.
    QVERIFY(out.contains(" SG_ Temp : 23|12@0- (0.1,-40) [-40|150] \"\xB0"
                         "C\" Dash\n"));
    const Database again = read(out);
    // Compared as text lines so that a failure names the message or signal that differs.
    QCOMPARE(described(again.messages()), described(db.messages()));
    // Writing what was read back must give the same bytes, so saving a file again and again does
    // not change it further.
    QCOMPARE(write(again), out);
}

void TestDbc::valuesBeforeTheirMessage()
{
    // The first VAL_ line names a signal that is declared only later, so its values can be
    // attached only once that message is known. The second names a message that never comes and
    // has to survive as text.
    const Database db = read("VERSION \"\"\nVAL_ 1 s 0 \"off\" 1 \"on\" ;\nVAL_ 2 t 0 \"kept\" ;\n"
                             "BO_ 1 A: 8 N\n SG_ s : 0|8@1+ (1,0) [0|1] \"\" X\n");
    const QList<ValueName> expected{{0, QStringLiteral("off")}, {1, QStringLiteral("on")}};
    QCOMPARE(db.messages().at(0).signalList.at(0).values, expected);
    // Written after the message, where other tools look for them.
    const QByteArray out = write(db);
    QVERIFY2(out.indexOf("BO_ 1 A") < out.indexOf("VAL_ 1 s 0 \"off\" 1 \"on\" ;"), out.constData());
    QVERIFY2(out.contains("VAL_ 2 t 0 \"kept\" ;"), out.constData());
    QCOMPARE(read(out).messages(), db.messages());
}

void TestDbc::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("letters") << QStringLiteral("EngineSpeed") << true;
    QTest::newRow("underscore and digits") << QStringLiteral("_rpm_2") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("leading digit") << QStringLiteral("2rpm") << false;
    QTest::newRow("space") << QStringLiteral("engine speed") << false;
    QTest::newRow("dash") << QStringLiteral("rpm-1") << false;
    // The letter ä is a letter in Unicode, so a check that accepts all Unicode letters would let
    // this name through. Only ASCII letters, digits and underscores are valid.
    QTest::newRow("non-ASCII letter") << QStringLiteral("Drehzahl_ä") << false;
}

void TestDbc::names()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isValidName(name), valid);
}

void TestDbc::editing()
{
    Database db;
    QVERIFY(db.isEmpty());
    Message& added = db.messageFor(0x7B, 6);
    // The name made for a new message is the identifier in upper-case hex, padded to three digits.
    QCOMPARE(added.name, QStringLiteral("MSG_07B"));
    QCOMPARE(added.sender, QStringLiteral("Vector__XXX"));
    QCOMPARE(added.length, 6);
    // The identifier is already in use, so the call must find the first message and add no second
    // one, although it asks for another length.
    const Message* existing = &db.messageFor(0x7B, 8);
    QCOMPARE(existing, &db.messages()[0]);
    QCOMPARE(db.messages().size(), 1);

    Signal rpm = makeSignal(ByteOrder::Motorola, true, 7, 16);
    rpm.name = QStringLiteral("Rpm");
    rpm.receivers.clear();
    // Quotes and a backslash would end or garble a quoted string in the file if they were not
    // escaped. The round trip further down shows that they come back unchanged.
    rpm.unit = QStringLiteral("1/min \"quoted\" \\");
    rpm.factor = 0.1;
    db.setSignal(0x7B, rpm);
    // The receivers were cleared above, and setSignal() is expected to put in the placeholder for
    // no node.
    QCOMPARE(db.message(0x7B)->signalList.at(0).receivers, QStringList{"Vector__XXX"});
    rpm.length = 12;
    rpm.mux = Signal::Mux::Switch;
    // A signal of the same name is replaced, so the message still holds one signal, now with
    // length 12.
    db.setSignal(0x7B, rpm);
    QCOMPARE(db.message(0x7B)->signalList.size(), 1);
    QCOMPARE(db.message(0x7B)->signalList.at(0).length, 12);

    Signal other = makeSignal(ByteOrder::Intel, false, 16, 8);
    other.name = QStringLiteral("Other");
    other.mux = Signal::Mux::Switch;
    // Rpm has become the switch of this message, and a message may have only one, so a second
    // switch under another name is refused.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, db.setSignal(0x7B, other));
    other.mux = Signal::Mux::Multiplexed;
    other.muxValue = 3;
    // The unit consists of the Latin-1 characters for 0xC3 and 0xA9. Text that passes for UTF-8
    // when written as Latin-1 would come back as something else, so the round trip below works
    // only if the writer avoids that.
    other.values = {{1, QStringLiteral("on")}};
    // Written as Latin-1 these would be the UTF-8 bytes of "é".
    other.unit = QStringLiteral("Ã©");
    // No message has this identifier yet, so setSignal() creates it under the same naming rule as
    // messageFor().
    db.setSignal(0x300, other, 2);
    QCOMPARE(db.message(0x300)->name, QStringLiteral("MSG_300"));
    other.name = QStringLiteral("bad name");
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, db.setSignal(0x300, other));
    other.name = QStringLiteral("Long");
    other.length = 65;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, db.setSignal(0x300, other));
    // The length is valid again and so is the name, which leaves the identifier 0x800, beyond 11
    // bits, as the only thing to refuse.
    other.length = 8;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, db.setSignal(0x800, other));
    // The refused calls must leave no trace: no message may have been created for 0x800.
    QCOMPARE(db.messages().size(), 2);

    const Database again = read(write(db));
    QCOMPARE(described(again.messages()), described(db.messages()));
    QVERIFY(db.removeSignal(0x7B, QStringLiteral("Rpm")));
    QVERIFY(!db.removeSignal(0x7B, QStringLiteral("Rpm")));
    QVERIFY(!db.removeSignal(0x7C, QStringLiteral("Other")));
    // Removing the last signal leaves the message in place without signals, and the round trip
    // below shows that such a message can be written and read.
    QVERIFY(db.message(0x7B)->signalList.isEmpty());
    QCOMPARE(read(write(db)).messages(), db.messages());
}

QStringList TestDbc::canmatrix(const QString& mode, const QString& path)
{
    // Debian's own interpreter, which python3-canmatrix is installed for.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (QProcess::execute(python, {"-c", "import canmatrix"}) != 0) {
        // A missing module skips the test on a developer's machine but fails it where CI is set.
        // The functions qFail and qSkip are called directly because the macros contain a bare
        // return, which a function returning a list cannot have. They do not leave the calling
        // slot, so the caller has to stop by itself.
        if (qEnvironmentVariableIsSet("CI"))
            QTest::qFail("python3-canmatrix is missing: scripts/install-deps.sh installs it", __FILE__, __LINE__);
        else
            QTest::qSkip("python3-canmatrix is not installed (scripts/install-deps.sh)", __FILE__, __LINE__);
        return {};
    }
    const QString script = QFINDTESTDATA("canmatrix_io.py");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes Python write its output as UTF-8 whatever the locale is, since units such as °C are
    // read back as UTF-8 below.
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(environment);
    // The pattern is handed over as hex, so the script decodes the same bytes that frameOf() gives
    // the library.
    process.start(python, {script, mode, path, QString::fromLatin1(pattern.toHex())});
    const bool finished = process.waitForFinished(120000);
    const QByteArray errors = process.readAllStandardError();
    // A process that could not start or ran past two minutes counts as failed, as does a non-zero
    // exit code. The script's error output goes into the failure message.
    if (!finished || process.exitCode() != 0) {
        QTest::qFail(qPrintable("canmatrix_io.py failed: " + QString::fromUtf8(errors)), __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// canmatrix's view of a file against the database the library has for it.
void TestDbc::compareWithCanmatrix(const Database& database, const QStringList& lines)
{
    const Message* message = nullptr;
    int messages = 0;
    int signalCount = 0;
    for (const QString& line : lines) {
        // Empty fields are kept, so each column stays at its index even if the unit or the
        // receivers are empty.
        const QStringList f = line.split(u'\t');
        if (f[0] == u"BO") {
            QCOMPARE(f.size(), 5);
            // Cleared before the check for extended identifiers, so that the signal lines after
            // such a message are skipped below and not matched against the message before it.
            message = nullptr;
            if (f[1].toUInt() & 0x80000000u)
                continue;  // extended: kept as text, not decoded
            message = database.message(f[1].toUInt());
            QVERIFY2(message, qPrintable(line));
            ++messages;
            QCOMPARE(f[2], message->name);
            QCOMPARE(f[3].toInt(), message->length);
            // canmatrix leaves out the placeholder for "no node".
            QCOMPARE(f[4], message->sender == u"Vector__XXX" ? QString() : message->sender);
            continue;
        }
        if (!message)
            continue;
        QCOMPARE(f.size(), 15);
        // Signals are matched by name, so the order in which canmatrix lists them does not matter.
        const auto s = std::find_if(message->signalList.cbegin(), message->signalList.cend(),
                                    [&](const Signal& s) { return s.name == f[1]; });
        QVERIFY2(s != message->signalList.cend(), qPrintable(line));
        ++signalCount;
        QCOMPARE(f[2].toInt(), s->startBit);
        QCOMPARE(f[3].toInt(), s->length);
        QCOMPARE(f[4], s->order == ByteOrder::Intel ? QStringLiteral("Intel") : QStringLiteral("Motorola"));
        QCOMPARE(f[5], s->isSigned ? QStringLiteral("-") : QStringLiteral("+"));
        QCOMPARE(f[6].toDouble(), s->factor);
        QCOMPARE(f[7].toDouble(), s->offset);
        QCOMPARE(f[8].toDouble(), s->minimum);
        QCOMPARE(f[9].toDouble(), s->maximum);
        QCOMPARE(f[10], s->unit);
        QCOMPARE(f[11], muxText(*s));
        QStringList receivers = s->receivers;
        // The placeholder is taken out of a copy, as canmatrix does not list it. A signal with no
        // other receiver then gives an empty field.
        receivers.removeAll(QStringLiteral("Vector__XXX"));
        QCOMPARE(f[12], receivers.join(u','));
        QCOMPARE(f[13], valuesText(*s));
        const QByteArray frame = frameOf(message->length);
        const std::optional<std::int64_t> bits = raw(*s, bytes(frame), int(frame.size()));
        // An empty result means that the signal reaches past the length of its message, in which
        // case there is no value to compare.
        QVERIFY(bits);
        // The raw value is signed, so an unsigned 64-bit signal with its top bit set would print
        // as negative. The cast gives 18446744073709551615 for all ones where the signed form
        // gives -1.
        QCOMPARE(f[14], s->isSigned ? QString::number(*bits) : QString::number(quint64(*bits)));
    }
    // The loop checks only what canmatrix lists. The two totals catch a message or signal that the
    // library has and canmatrix did not report.
    QCOMPARE(messages, database.messages().size());
    int ours = 0;
    for (const Message& m : database.messages())
        ours += int(m.signalList.size());
    QCOMPARE(signalCount, ours);
}

void TestDbc::writtenFileReadByCanmatrix()
{
    Database db = read(sourceFile(QStringLiteral("every-construct.dbc")));
    // Twenty bits from bit 13 cross two byte borders: six in byte 1, eight in byte 2 and six in
    // byte 3.
    Signal added = makeSignal(ByteOrder::Motorola, true, 13, 20);
    added.name = QStringLiteral("Added");
    added.factor = 1.0 / 3;  // needs all 17 digits
    added.offset = -1e-7;
    added.minimum = -65536.5;
    added.maximum = 1e20;
    added.unit = QStringLiteral("µA");
    added.values = {{-1, QStringLiteral("invalid")}, {0, QStringLiteral("zero")}};
    // 0x7FF is the highest standard identifier. The file has no such message, so this also tests
    // one the library made itself next to those it read.
    db.setSignal(0x7FF, added);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.dbc"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(write(db));
    // Closing flushes the buffered data, so the whole file is on disk before the other process
    // opens it.
    file.close();

    const QStringList lines = canmatrix(QStringLiteral("read"), path);
    // A skip does not count as a failure but returns an empty list, so both conditions are needed
    // to stop here in either case.
    if (QTest::currentTestFailed() || lines.isEmpty())
        return;
    compareWithCanmatrix(db, lines);
}

void TestDbc::canmatrixFileRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("made.dbc"));
    // In this mode the script creates the file at the given path and prints its own view of it, so
    // the file can be opened only after this call.
    const QStringList lines = canmatrix(QStringLiteral("make"), path);
    if (QTest::currentTestFailed() || lines.isEmpty())
        return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Database db = read(file.readAll());
    // Checked on its own first, so that a wrong number of messages shows before the comparison
    // line by line.
    QCOMPARE(db.messages().size(), 2);
    compareWithCanmatrix(db, lines);
}

// Starts the tests without an application object. QProcess still works because the code waits for
// it with a blocking call and needs no event loop. The moc file below is included because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestDbc)
#include "tst_dbc.moc"
