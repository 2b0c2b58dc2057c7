/*
 * Pins the edge cases of the text helpers for numbers, substrings and padding. Two opposite
 * policies are covered: hexToDec() accepts any text and counts unknown characters as zero digits,
 * while strToInt() and tryStrToInt() refuse anything but an optional sign and ASCII digits within
 * the 32-bit range. The tests are table driven, with the _data slots supplying the rows, and the
 * integer test checks that the throwing and non-throwing forms agree.
 */
#include "conversions.h"

#include <QTest>

#include <limits>
#include <stdexcept>

class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void hexToDec_data();
    void hexToDec();
    void strictInteger_data();
    void strictInteger();
    void firstAndLastChars_data();
    void firstAndLastChars();
    void padLeft_data();
    void padLeft();
};

void TestConversions::hexToDec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("value");

    // The x counts as a zero digit, so the prefix needs no special handling: 0, 0, 7, B, 0 gives
    // 1968.
    QTest::newRow("identifier with prefix") << "0x7B0" << 1968;
    QTest::newRow("lower case") << "7b0" << 1968;
    QTest::newRow("upper-case prefix") << "0X7B0" << 1968;
    QTest::newRow("mixed case") << "aB" << 0xAB;
    QTest::newRow("all hex letters") << "abcdef" << 0xABCDEF;
    QTest::newRow("prefix only") << "0x" << 0;
    QTest::newRow("empty") << "" << 0;
    // The unknown character still takes up a place: 1*256 + 0*16 + 2 = 258.
    QTest::newRow("space is a zero digit") << "1 2" << 258;
    QTest::newRow("letter after F is a zero digit") << "1G" << 16;
    QTest::newRow("leading junk is a zero digit") << "G1" << 1;
    QTest::newRow("symbols only") << "-+.!" << 0;
    // The minus is just another zero digit in front, so the result is 1 and not -1.
    QTest::newRow("minus sign is no sign") << "-1" << 1;
    // As raw 8-bit text these letters are the bytes 0xE9 and 0xFF, above the ASCII range, and they
    // must still count as zero digits.
    QTest::newRow("Latin-1 letter is a zero digit") << QStringLiteral(u"1\u00e9") << 16;
    QTest::newRow("Latin-1 y diaeresis is a zero digit") << QStringLiteral(u"\u00ff1") << 1;
    // Eight digits fill the 32 bits, so a set top bit makes the signed result negative.
    QTest::newRow("eight digits, top bit set") << "FFFFFFFF" << -1;
    QTest::newRow("eight digits, top bit only") << "80000000" << std::numeric_limits<qint32>::min();
    QTest::newRow("eight digits, largest positive") << "7FFFFFFF" << std::numeric_limits<qint32>::max();
    QTest::newRow("eight digits") << "87654321" << qint32(0x87654321u);
    QTest::newRow("ninth digit from the end drops out") << "987654321" << qint32(0x87654321u);
    // Only the last eight characters count: 0x2345678A is 591751050, and the leading 1 is shifted
    // out.
    QTest::newRow("nine characters") << "12345678A" << 591751050;
    QTest::newRow("eight zeros push a digit out") << "F00000000" << 0;
    QTest::newRow("long junk before the last eight") << QString(100, u'F') + "0000007B" << 123;
    QTest::newRow("received byte") << "0xFF" << 255;
    QTest::newRow("data column with separator") << " 0x10" << 16;
}

void TestConversions::hexToDec()
{
    QFETCH(QString, text);
    QFETCH(qint32, value);

    // The leading :: is needed because the test slot has the same name and would hide the
    // function.
    QCOMPARE(::hexToDec(QStringView(text)), value);
    // The monitor reads the raw 8-bit line; all views must agree.
    const QByteArray latin1 = text.toLatin1();
    // The view does not own its characters, so the named byte array above has to outlive the call.
    QCOMPARE(::hexToDec(QLatin1StringView(latin1)), value);
    QCOMPARE(::hexToDec(QByteArrayView(latin1)), value);
}

void TestConversions::strictInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint32>("value");

    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("one digit") << "8" << true << 8;
    QTest::newRow("leading zeros") << "009" << true << 9;
    // The limit is on the value, not on the number of characters.
    QTest::newRow("many leading zeros") << "0000000000000000000012" << true << 12;
    QTest::newRow("plus sign") << "+5" << true << 5;
    QTest::newRow("minus sign") << "-5" << true << -5;
    QTest::newRow("minus zero") << "-0" << true << 0;
    QTest::newRow("largest") << "2147483647" << true << std::numeric_limits<qint32>::max();
    QTest::newRow("smallest") << "-2147483648" << true << std::numeric_limits<qint32>::min();
    // This row and the next sit one step outside the 32-bit range on either side. The 0 in the
    // invalid rows is a filler that the test does not compare.
    QTest::newRow("one past largest") << "2147483648" << false << 0;
    QTest::newRow("one past smallest") << "-2147483649" << false << 0;
    QTest::newRow("far too large") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("space") << " " << false << 0;
    // Spaces are not trimmed, unlike with QString::toInt().
    QTest::newRow("leading space") << " 5" << false << 0;
    QTest::newRow("trailing space") << "5 " << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("plus alone") << "+" << false << 0;
    QTest::newRow("two signs") << "--5" << false << 0;
    QTest::newRow("sign after digits") << "5-" << false << 0;
    QTest::newRow("hex letter") << "B" << false << 0;
    QTest::newRow("hex prefix") << "0x10" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    QTest::newRow("group separator") << "1,000" << false << 0;
    // This is a digit in Unicode terms, but only ASCII 0 to 9 are accepted.
    QTest::newRow("non-ASCII digit") << QStringLiteral(u"\u0663") << false << 0;
}

void TestConversions::strictInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint32, value);

    const std::optional<qint32> parsed = tryStrToInt(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE(*parsed, value);
        QCOMPARE(strToInt(text), value);
        return;
    }
    // The expected message is put together here by hand, so both invalidIntegerText() and the
    // exception are held to the same wording.
    const QString message = QLatin1Char('"') + text + QLatin1StringView("\" is an invalid integer");
    QCOMPARE(invalidIntegerText(text), message);
    try {
        strToInt(text);
        QFAIL("an invalid integer did not throw");
    } catch (const std::runtime_error& e) {
        // what() is decoded as UTF-8, which the row with the non-ASCII digit depends on.
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

void TestConversions::firstAndLastChars_data()
{
    QTest::addColumn<QString>("text");
    // Qt Test checks the type of streamed values against the column, so the rows wrap their counts
    // in qsizetype() instead of passing a plain int.
    QTest::addColumn<qsizetype>("n");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("shorter than the text") << "abcde" << qsizetype(2) << "ab" << "de";
    QTest::newRow("exactly the text") << "abc" << qsizetype(3) << "abc" << "abc";
    QTest::newRow("longer than the text") << "abc" << qsizetype(7) << "abc" << "abc";
    QTest::newRow("zero") << "abc" << qsizetype(0) << "" << "";
    // A negative count acts like zero and a count beyond the text gives the whole text, so callers
    // need no range check of their own.
    QTest::newRow("negative") << "abc" << qsizetype(-5) << "" << "";
    QTest::newRow("empty text") << "" << qsizetype(3) << "" << "";
}

void TestConversions::firstAndLastChars()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, n);
    QFETCH(QString, first);
    QFETCH(QString, last);

    QCOMPARE(firstChars(text, n), first);
    QCOMPARE(lastChars(text, n), last);
}

void TestConversions::padLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");

    QTest::newRow("empty byte") << "" << 3 << "000";
    QTest::newRow("one digit") << "7" << 3 << "007";
    QTest::newRow("two digits") << "16" << 3 << "016";
    QTest::newRow("full width") << "255" << 3 << "255";
    // The width is a minimum: longer text is returned whole, not cut.
    QTest::newRow("wider than the field") << "1234" << 3 << "1234";
    QTest::newRow("empty identifier") << "" << 4 << "0000";
    QTest::newRow("short identifier") << "161" << 4 << "0161";
    QTest::newRow("wide identifier") << "10000" << 4 << "10000";
    // The sign is treated as an ordinary character, so the zero goes in front of it and the result
    // is no longer a valid integer text.
    QTest::newRow("negative gets zeros in front") << "-4" << 3 << "0-4";
    QTest::newRow("non-digits are padded too") << "*" << 3 << "00*";
    QTest::newRow("zero width") << "5" << 0 << "5";
}

void TestConversions::padLeft()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, padded);

    // As with hexToDec(), the :: reaches past the slot of the same name.
    QCOMPARE(::padLeft(text, width), padded);
}

// No GUI application is created, as these helpers work on text alone.
QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
