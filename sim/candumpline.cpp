/*
 * Sorts a candump log line into a kind and decodes identifier and bytes for a plain frame. parse()
 * checks the fields from the outside in, and the first test that fails or fits decides the kind.
 * frameLine() turns an accepted frame into the adapter's line.
 */
#include "candumpline.h"

#include "protocol.h"

namespace {

// Empty text is not hex, so callers that allow an empty payload must test for it first.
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

// Needs a digit or dot between the parentheses; the value itself is not converted.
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

// Leaves id at -1 and data empty.
CandumpLine withKind(CandumpLine::Kind kind)
{
    CandumpLine out;
    out.kind = kind;
    return out;
}

} // namespace

CandumpLine CandumpLine::parse(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    if (text.isEmpty())
        return withKind(Kind::Blank);

    // Newer candump versions may append a direction flag; only the first
    // three fields matter.
    const QList<QByteArray> fields = text.simplified().split(' ');
    if (fields.size() < 3 || !isTimestamp(fields.at(0)) || fields.at(1).isEmpty())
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
    // Fails when the digits exceed 32 bits.
    const uint idValue = idText.toUInt(&ok, 16);
    if (!ok)
        return withKind(Kind::Malformed);

    // Must come before the 0x7FF test, which would call extended identifiers malformed.
    if (idText.size() == 8) {
        // candump writes extended identifiers with eight digits; the error
        // flag lives in bit 29 of that field.
        constexpr uint kErrorFlag = 0x20000000u;
        return withKind((idValue & kErrorFlag) ? Kind::ErrorFrame : Kind::Extended);
    }
    if (idText.size() != 3 || idValue > 0x7FF)
        return withKind(Kind::Malformed);

    // The split was at the first '#', so "123##1AB" leaves "#1AB" here.
    if (payload.startsWith('#'))
        return withKind(Kind::FdFrame);
    if (payload.startsWith('R') || payload.startsWith('r'))
        return withKind(Kind::Remote);

    // Up to 16 digits make 8 bytes; "294#" is a valid frame without data.
    if (payload.size() > 16 || payload.size() % 2 != 0 || (!payload.isEmpty() && !isHex(payload)))
        return withKind(Kind::Malformed);

    CandumpLine out;
    out.kind = Kind::Frame;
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
