// The composer's command parser, its sweep step and the number conversions
// beneath them, on any text.
//
// Input: byte 0 steers, the rest is the text. Bit 0 is app4; bits 1-2 pick how
// the rest becomes text (0 Latin-1, 1 UTF-8, 2 raw UTF-16 units, 3 a received
// frame built by the adapter's own formatter from the bytes); bits 3-7 pick
// the sweep cell, a few of them outside 0..8.

#include "composer.h"
#include "conversions.h"
#include "fuzzcheck.h"
#include "protocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Compared by range, since QChar::isDigit() would also accept the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Empty text passes the loop untouched, so it is turned down at the end.
bool isDigits(QStringView text)
{
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return !text.isEmpty();
}

// Non-hex characters as zero digits, the last eight read by Qt's own parser.
qint32 referenceHexToDec(QStringView text)
{
    // "0x12" becomes "0012" and reads as 18: the x counts as a zero digit, so the prefix needs no
    // special case.
    QString digits;
    for (QChar c : text.last(qMin<qsizetype>(8, text.size())))
        digits += isHexDigit(c) ? c : QChar(u'0');
    // toUInt() fails on empty text, while the expected answer here is 0.
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    FUZZ_CHECK(ok);
    // Eight digits fit in 32 unsigned bits, and the cast wraps the upper half: "FFFFFFFF" gives
    // -1.
    return qint32(value);
}

// An independent model of tryStrToInt(): one optional sign, then ASCII digits, within 32 signed
// bits.
std::optional<qint32> referenceStrToInt(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    if (!isDigits(text))
        return std::nullopt;
    // Leading zeros go first so that the length test counts significant digits; the last digit
    // stays, so "000" remains "0".
    while (text.size() > 1 && text.front() == u'0')
        text = text.sliced(1);
    // The limits have ten digits, so anything longer is out of range, and toLongLong() below
    // cannot overflow.
    if (text.size() > 10)
        return std::nullopt;
    const qint64 magnitude = text.toLongLong();
    // Kept in 64 bits because the magnitude of -2147483648 does not fit in qint32.
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

// Text is the input as decoded by the steering bits, raw the same input as bytes. Each conversion
// is held against a reference above or against another way of getting the same answer.
void checkConversions(QStringView text, QByteArrayView raw)
{
    FUZZ_CHECK(hexToDec(text) == referenceHexToDec(text));
    // Characters before the last eight must have no influence.
    FUZZ_CHECK(hexToDec(text) == hexToDec(text.last(qMin<qsizetype>(8, text.size()))));
    // The three overloads read the same bytes alike.
    const QString latin1 = QString::fromLatin1(raw);
    FUZZ_CHECK(hexToDec(raw) == hexToDec(QLatin1StringView(raw.data(), raw.size())));
    FUZZ_CHECK(hexToDec(raw) == hexToDec(QStringView(latin1)));

    const std::optional<qint32> value = tryStrToInt(text);
    FUZZ_CHECK(value == referenceStrToInt(text));
    // strToInt() has to throw exactly when tryStrToInt() finds no number; both branches test
    // value, so either kind of disagreement is caught.
    try {
        const qint32 converted = strToInt(text);
        FUZZ_CHECK(value && converted == *value);
    } catch (const std::runtime_error& error) {
        // what() ends at the first NUL, so compare as C strings.
        const std::string expected = invalidIntegerText(text).toStdString();
        FUZZ_CHECK(!value && std::strcmp(error.what(), expected.c_str()) == 0);
    }

    const QString whole = text.toString();
    // The widths cover negative, zero, small ones and one longer than many inputs. Padding may add
    // zeros in front but not cut: "7" at width 3 becomes "007", with two zeros to count.
    for (int width : {-1, 0, 3, 4, 40}) {
        const QString padded = padLeft(whole, width);
        FUZZ_CHECK(padded.size() == qMax<qsizetype>(width, whole.size()) && padded.endsWith(whole));
        const qsizetype zeros = padded.size() - whole.size();
        FUZZ_CHECK(padded.first(zeros).count(u'0') == zeros);
        // The width is tested first because QString::left() and right() return the whole string
        // for a negative count.
        FUZZ_CHECK(firstChars(whole, width) == (width <= 0 ? QString() : whole.left(width)));
        FUZZ_CHECK(lastChars(whole, width) == (width <= 0 ? QString() : whole.right(width)));
    }
}

// Starts from fresh texts and runs the writes in order, so the last write to a field decides what
// it holds.
ComposerTexts applied(const FieldWrites& writes)
{
    ComposerTexts texts;
    applyWrites(texts, writes);
    return texts;
}

bool isKnownField(ComposerField field)
{
    const int f = int(field);
    return f >= int(ComposerField::IdMsg) && f <= int(ComposerField::CodeGenerator);
}

// Expects ten writes: the identifier, a fixed length of "8", then eight bytes at indexes 2 to 9.
// The count is checked before anything is indexed.
void checkSendCommandLayout(const QString& text, const ParseOutcome& out)
{
    FUZZ_CHECK(out.recognised && out.error.isEmpty() && out.writes.size() == 10);
    FUZZ_CHECK(out.writes[0].field == ComposerField::IdMsg && out.writes[0].text.size() <= 4);
    FUZZ_CHECK(out.writes[1] == (FieldWrite{ComposerField::LenBytes, QStringLiteral("8")}));
    for (int k = 1; k <= 8; ++k)
        FUZZ_CHECK(out.writes[k + 1].field == hexField(k) && out.writes[k + 1].text.size() <= 3);
    // Index 1 is left out because its "8" is a constant and need not occur in the text. The others
    // are pieces cut from it.
    for (int i : {0, 2, 3, 4, 5, 6, 7, 8, 9})
        FUZZ_CHECK(text.contains(out.writes[i].text));
    // Cut as it is: a full-length command is put back together unchanged.
    if (text.size() >= protocol::kSendCommandLength)
        FUZZ_CHECK(sendCommandText(applied(out.writes)) == text.first(protocol::kSendCommandLength));
}

// "0xIII N 0xBB ...": the identifier from the first five characters, the length
// character, the data text, then the bytes in decimal, zero-filled.
void checkFrameLayout(const QString& text, bool app4, const ParseOutcome& out)
{
    FUZZ_CHECK(out.recognised && out.writes.size() >= 3);
    FUZZ_CHECK(out.writes[0].field == ComposerField::IdMsg);
    // For "0x1A3 8 ..." this is "0x1A3", which hexToDec() reads as 419.
    const QStringView idText = QStringView(text).first(qMin<qsizetype>(5, text.size()));
    FUZZ_CHECK(out.writes[0].text == QString::number(hexToDec(idText)));
    // The length stands at index 6. A text too short to have one gives its last character, so
    // "0x12" yields "2".
    const QString lenbytes = text.size() >= 7 ? text.mid(6, 1) : text.right(1);
    FUZZ_CHECK(out.writes[1] == (FieldWrite{ComposerField::LenBytes, lenbytes}));
    FUZZ_CHECK(out.writes[2] == (FieldWrite{ComposerField::FullHexMsg, text.mid(8)}));

    const std::optional<qint32> length = tryStrToInt(lenbytes);
    // Without a usable length the parser stops after three writes and reports the text it could
    // not read.
    if (!length) {
        FUZZ_CHECK(out.writes.size() == 3 && out.error == invalidIntegerText(lenbytes));
        return;
    }
    FUZZ_CHECK(out.error.isEmpty());
    FUZZ_CHECK(out.writes.size() == (app4 ? 21 : 20));
    for (int k = 1; k <= 8; ++k) {
        const FieldWrite& write = out.writes[2 + k];
        FUZZ_CHECK(write.field == hexField(k));
        // Arbitrary text can give more than two hex digits, hence the limit of 65535 and not 255.
        // Bytes beyond the stated length are written empty.
        if (*length >= k)
            FUZZ_CHECK(isDigits(write.text) && write.text.toInt() <= 0xFFFF);
        else
            FUZZ_CHECK(write.text.isEmpty());
    }
    const ComposerTexts texts = applied(out.writes);
    // Three hex digits after "0x" give at most 4095.
    FUZZ_CHECK(texts.idmsg.size() == 4 && isDigits(texts.idmsg));
    // Three digits come from the zero-filling, five from the largest value, 65535. Even bytes
    // written empty at first must end up filled.
    for (const QString& byte : texts.hexmsg)
        FUZZ_CHECK(byte.size() >= 3 && byte.size() <= 5 && isDigits(byte) && byte.toInt() <= 0xFFFF);
    if (app4) {
        const FieldWrite command{ComposerField::CodeGenerator, sendCommandText(texts)};
        FUZZ_CHECK(out.writes.last() == command);
        // When every byte fits its three digits the command is read back as written.
        bool fits = true;
        // The command has fixed positions, so a byte of four or five digits would shift those
        // after it and could not be read back.
        for (const QString& byte : texts.hexmsg)
            fits = fits && byte.size() == 3;
        if (fits) {
            const ComposerTexts back = applied(parseCommand(out.writes.last().text, false).writes);
            FUZZ_CHECK(back.idmsg == texts.idmsg && back.hexmsg == texts.hexmsg);
        }
    }
}

// A well-formed received frame: its numbers come out exactly.
void checkWellFormedFrame(QByteArrayView raw, bool app4)
{
    // Bytes past the end of the input read as zero, so even an empty input describes a complete
    // frame.
    const auto byteAt = [&](qsizetype i) {
        return i < raw.size() ? std::uint8_t(raw[i]) : std::uint8_t(0);
    };
    // Two bytes cut to twelve bits: 0xAB and 0xCD give 0xBCD, which is 3021.
    const int id = ((byteAt(0) << 8) | byteAt(1)) & 0xFFF;
    const int length = byteAt(2) % 9;
    QByteArray data;
    // Entries from length on stay zero, matching the "000" expected for bytes the frame does not
    // carry.
    std::array<int, 8> bytes{};
    for (int k = 0; k < length; ++k) {
        bytes[k] = byteAt(3 + k);
        data += char(bytes[k]);
    }
    const QString line = QString::fromLatin1(protocol::frameLine(id, data));
    const ParseOutcome out = parseCommand(line, app4);
    FUZZ_CHECK(out.recognised && out.error.isEmpty());
    const ComposerTexts texts = applied(out.writes);
    FUZZ_CHECK(texts.idmsg == QString::number(id).rightJustified(4, u'0'));
    FUZZ_CHECK(texts.lenbytes == QString::number(length));
    FUZZ_CHECK(texts.fullhexmsg == line.mid(8));
    for (int k = 0; k < 8; ++k)
        FUZZ_CHECK(texts.hexmsg[k] == QString::number(bytes[k]).rightJustified(3, u'0'));
    if (app4)
        FUZZ_CHECK(out.writes.last().text == QString::fromLatin1(protocol::sendCommand(id, bytes)));
}

// Predicts a sweep step from the current texts: add one to the chosen cell, then zero-fill all
// nine. Cells outside 0..8 must do nothing, and that test also guards the index into hexmsg.
void checkSweep(const ComposerTexts& current, int cell)
{
    const SweepOutcome out = sweepStep(current, cell);
    if (cell < 0 || cell > 8) {
        FUZZ_CHECK(out.writes.isEmpty() && out.error.isEmpty());
        return;
    }
    const QString& stepped = cell == 0 ? current.idmsg : current.hexmsg[cell - 1];
    const std::optional<qint32> value = tryStrToInt(stepped);
    if (!value) {
        FUZZ_CHECK(out.writes.isEmpty() && out.error == invalidIntegerText(stepped));
        return;
    }
    const ComposerField field = cell == 0 ? ComposerField::IdMsg : hexField(cell);
    // Added in 64 bits, so 2147483647 steps to 2147483648 and does not overflow.
    const QString next = QString::number(qint64(*value) + 1);
    FUZZ_CHECK(out.error.isEmpty() && out.writes.size() == 10);
    FUZZ_CHECK(out.writes[0] == (FieldWrite{field, next}));

    // Applied on top of the current texts, not fresh ones, to show that the length and the full
    // data text are left alone.
    ComposerTexts texts = current;
    applyWrites(texts, out.writes);
    FUZZ_CHECK(texts.lenbytes == current.lenbytes && texts.fullhexmsg == current.fullhexmsg);
    FUZZ_CHECK(texts.idmsg == padLeft(cell == 0 ? next : current.idmsg, 4));
    for (int k = 1; k <= 8; ++k)
        FUZZ_CHECK(texts.hexmsg[k - 1] == padLeft(k == cell ? next : current.hexmsg[k - 1], 3));

    // The label names the last field whose text changed: the zero-filling
    // comes after the step, in the order idmsg, hexmsg1..8.
    int expectedCell = cell;
    // If cell 2 steps from "9" to "10", filling it to "010" gives 2; if hexmsg[4] also held "7",
    // its change to "007" comes later and gives 5.
    for (int k = 0; k <= 8; ++k) {
        const QString& before = k == cell ? next : k == 0 ? current.idmsg : current.hexmsg[k - 1];
        if (padLeft(before, k == 0 ? 4 : 3) != before)
            expectedCell = k;
    }
    FUZZ_CHECK(trackedCell(current, out.writes, -1) == expectedCell);
}

// Fields from the text, one per line, for the sweep on arbitrary field texts.
ComposerTexts textsFromLines(const QString& text)
{
    ComposerTexts texts;
    const QStringList parts = text.split(u'\n');
    if (parts.size() > 0)
        texts.idmsg = parts[0];
    if (parts.size() > 1)
        texts.lenbytes = parts[1];
    for (int k = 0; k < 8 && k + 2 < parts.size(); ++k)
        texts.hexmsg[k] = parts[k + 2];
    return texts;
}

} // namespace

// Runs one input through all checks. A frame built by the formatter takes its own path; any other
// text goes through the conversions, the parser, the cell tracking and the sweep.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t steer = data[0];
    const bool app4 = steer & 0x01;
    // Five bits give 0..31, and the remainder less two gives -2..10, so two values on either side
    // of 0..8 are tried.
    const int cell = (steer >> 3) % 13 - 2;
    const QByteArrayView raw(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    if (((steer >> 1) & 0x03) == 3) {
        checkWellFormedFrame(raw, app4);
        return 0;
    }

    QString text;
    switch ((steer >> 1) & 0x03) {
    case 0:
        text = QString::fromLatin1(raw);
        break;
    case 1:
        text = QString::fromUtf8(raw);
        break;
    default: // little endian, lone surrogates and all
        // An odd last byte is dropped. The casts to unsigned keep a byte above 0x7F from spreading
        // its sign into the other half of the unit.
        for (qsizetype i = 0; i + 1 < raw.size(); i += 2)
            text += QChar(char16_t(std::uint8_t(raw[i]) | std::uint8_t(raw[i + 1]) << 8));
        break;
    }

    checkConversions(text, raw);

    const ParseOutcome out = parseCommand(text, app4);
    for (const FieldWrite& write : out.writes) {
        FUZZ_CHECK(isKnownField(write.field));
        // The generated command may be written for app4 alone.
        FUZZ_CHECK(write.field != ComposerField::CodeGenerator || app4);
    }
    // The first characters alone decide which layout must hold. Text with neither start has to be
    // left unrecognised, without writes or an error.
    if (text.startsWith(u'*'))
        checkSendCommandLayout(text, out);
    else if (text.startsWith(QLatin1StringView("0x")))
        checkFrameLayout(text, app4, out);
    else
        FUZZ_CHECK(!out.recognised && out.writes.isEmpty() && out.error.isEmpty());

    // Cells outside the range become -1, here the value for no cell. The tracked cell must then be
    // this one or a real one.
    const int previous = cell >= -1 && cell <= 8 ? cell : -1;
    const int tracked = trackedCell(ComposerTexts{}, out.writes, previous);
    FUZZ_CHECK(tracked == previous || (tracked >= 0 && tracked <= 8));

    // Arbitrary lines mostly exercise fields that are no numbers; the second call starts from
    // fields as the parser leaves them.
    checkSweep(textsFromLines(text), cell);
    if (out.recognised)
        checkSweep(applied(out.writes), cell);
    return 0;
}
