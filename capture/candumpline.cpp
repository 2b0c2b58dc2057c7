/*
 * Translates CAN frames between candump log text and the adapter's own line formats. Log text goes
 * through a chain of checks that ends in a kind, and only a plain frame with a three-digit
 * identifier carries an identifier and data onward to be rewritten as an adapter line. The reverse
 * path formats an identifier and bytes as a log line. Two further parsers read adapter text,
 * received frame lines and send commands; they report failure by returning false and write their
 * outputs only once everything has been checked.
 */
#include "candumpline.h"

#include "protocol.h"

#include <cstdio>

namespace {

// Empty text counts as not hex, so an empty identifier is rejected, while a caller that permits an
// empty payload must test for that first.
bool isHex(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

// Checks only the brackets and characters; a second dot still passes here and is turned down
// during conversion.
bool isTimestamp(const QByteArray& text)
{
    // "(seconds.micro)"
    if (text.size() < 3 || text.front() != '(' || text.back() != ')')
        return false;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const char c = text.at(i);
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    }
    return true;
}

// "(seconds.fraction)" to microseconds; -1 when it is no time stamp.
qint64 timestampMicros(const QByteArray& text)
{
    const qsizetype dot = text.indexOf('.');
    const QByteArray seconds = text.mid(1, (dot < 0 ? text.size() - 1 : dot) - 1);
    QByteArray fraction = dot < 0 ? QByteArray() : text.mid(dot + 1, text.size() - dot - 2);
    // Twelve digits of seconds times 1000000 stay near 10^18, within qint64; a thirteenth could
    // overflow.
    if (fraction.contains('.') || seconds.size() > 12)
        return -1;
    // Padding on the right gives the digits their weight: "(12.5)" yields "500000" and so
    // 12500000. Digits past the sixth are cut off, not rounded.
    fraction = fraction.left(6).leftJustified(6, '0');
    bool ok = false;
    const qint64 whole = seconds.isEmpty() ? 0 : seconds.toLongLong(&ok);
    if (!seconds.isEmpty() && !ok)
        return -1;
    return whole * 1000000 + fraction.toLongLong();
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two hex digits at `at`, or -1.
int hexByte(QByteArrayView text, qsizetype at)
{
    const int high = hexDigit(text[at]);
    const int low = hexDigit(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

CandumpLine CandumpLine::parse(const QByteArray& line)
{
    qint64 micros = -1;
    // Captures micros by reference, so results made after the time stamp is read carry it, even
    // malformed ones; earlier ones carry -1.
    auto withKind = [&micros](Kind kind) {
        CandumpLine out;
        out.kind = kind;
        out.micros = micros;
        return out;
    };
    const QByteArray text = line.trimmed();
    if (text.isEmpty())
        return withKind(Kind::Blank);

    // Newer candump versions may append a direction flag; only the first
    // three fields matter.
    const QList<QByteArray> fields = text.simplified().split(' ');
    if (fields.size() < 3 || !isTimestamp(fields.at(0)) || fields.at(1).isEmpty())
        return withKind(Kind::Malformed);
    micros = timestampMicros(fields.at(0));
    if (micros < 0)
        return withKind(Kind::Malformed);

    const QByteArray& frame = fields.at(2);
    const qsizetype hash = frame.indexOf('#');
    if (hash < 0)
        return withKind(Kind::Malformed);
    const QByteArray idText = frame.left(hash);
    const QByteArray payload = frame.mid(hash + 1);
    if (!isHex(idText))
        return withKind(Kind::Malformed);

    bool ok = false;
    const uint idValue = idText.toUInt(&ok, 16);
    if (!ok)
        return withKind(Kind::Malformed);

    if (idText.size() == 8) {
        // candump writes extended identifiers with eight digits; the error
        // flag lives in bit 29 of that field.
        constexpr uint kErrorFlag = 0x20000000u;
        return withKind((idValue & kErrorFlag) ? Kind::ErrorFrame : Kind::Extended);
    }
    if (idText.size() != 3 || idValue > 0x7FF)
        return withKind(Kind::Malformed);

    // The split was at the first '#', so "123##1" leaves a payload starting with '#'. This test
    // and the remote one must precede the hex check, which would call both malformed.
    if (payload.startsWith('#'))
        return withKind(Kind::FdFrame);
    if (payload.startsWith('R') || payload.startsWith('r'))
        return withKind(Kind::Remote);

    // Sixteen digits are the eight bytes of a classic frame. The check is needed because fromHex
    // skips invalid characters instead of failing.
    if (payload.size() > 16 || payload.size() % 2 != 0 || (!payload.isEmpty() && !isHex(payload)))
        return withKind(Kind::Malformed);

    CandumpLine out = withKind(Kind::Frame);
    out.id = static_cast<int>(idValue);
    out.data = QByteArray::fromHex(payload);
    return out;
}

QByteArray CandumpLine::frameLine() const
{
    if (kind != Kind::Frame)
        return {};
    return protocol::frameLine(id, data);
}

QByteArray CandumpLine::format(qint64 micros, int id, QByteArrayView data)
{
    // Written for every recorded frame: one buffer, no temporaries.
    static constexpr char kHex[] = "0123456789ABCDEF";
    char buffer[80];
    // The header is limited to 48 bytes of the buffer; the data adds at most 16 digits and a
    // newline.
    const int head = std::snprintf(buffer, 48, "(%lld.%06lld) %s %03X#", static_cast<long long>(micros / 1000000),
                                   static_cast<long long>(micros % 1000000), kInterface, unsigned(id) & 0x7FFu);
    char* p = buffer + head;
    for (qsizetype i = 0; i < data.size() && i < 8; ++i) {
        // Without the unsigned cast, a byte such as 0xF0 could be negative and index before the
        // table.
        const auto byte = static_cast<unsigned char>(data[i]);
        *p++ = kHex[byte >> 4];
        *p++ = kHex[byte & 15];
    }
    *p++ = '\n';
    return QByteArray(buffer, p - buffer);
}

bool parseFrameLine(QByteArrayView line, int* id, QByteArray* data)
{
    // "0x281 3" then " 0xNN" per byte.
    if (line.size() < 7 || line[0] != '0' || line[1] != 'x' || line[5] != ' ')
        return false;
    const int high = hexDigit(line[2]);
    const int rest = hexByte(line, 3);
    const int length = line[6] - '0';
    // The exact length makes the reads below stay inside the line: 3 bytes need 7 + 15 = 22
    // characters. A first digit above 7 would exceed 0x7FF.
    if (high < 0 || high > 7 || rest < 0 || length < 0 || length > 8 || line.size() != 7 + 5 * length)
        return false;
    QByteArray bytes(length, Qt::Uninitialized);
    for (int k = 0; k < length; ++k) {
        const qsizetype at = 7 + 5 * k;
        const int value = line[at] == ' ' && line[at + 1] == '0' && line[at + 2] == 'x' ? hexByte(line, at + 3) : -1;
        if (value < 0)
            return false;
        bytes[k] = static_cast<char>(value);
    }
    *id = high * 256 + rest;
    *data = bytes;
    return true;
}

bool parseSendCommand(QByteArrayView text, int* id, QByteArray* data)
{
    if (text.size() != protocol::kSendCommandLength || text[0] != '*')
        return false;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    // Relies on the digit check above. Fields are decimal with fixed widths, so "0641" gives 641,
    // which is 0x281.
    auto number = [&text](qsizetype at, qsizetype digits) {
        int value = 0;
        for (qsizetype i = at; i < at + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const int identifier = number(1, 4);
    if (identifier > 0x7FF)
        return false;
    QByteArray bytes(8, Qt::Uninitialized);
    for (int k = 0; k < 8; ++k) {
        // Byte k starts at 5 + 3k, after the '*' and four identifier digits; the last one occupies
        // positions 26 to 28.
        const int value = number(5 + 3 * k, 3);
        if (value > 255)
            return false;
        bytes[k] = static_cast<char>(value);
    }
    *id = identifier;
    *data = bytes;
    return true;
}
