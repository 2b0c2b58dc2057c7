/*
 * Looks up and edits the messages and signals of a DBC database and decodes frame bytes with them.
 * setSignal validates a signal, then goes through messageFor, which creates the message on first
 * use. Decoding runs from decode or value through raw, which gathers bits at the positions
 * frameBit computes; bitsOf uses the same mapping. Pointers and references handed out lead into
 * the message and signal lists, so they can dangle once those lists change.
 */
#include "dbc.h"

#include "kept.h"

#include <algorithm>
#include <cmath>

namespace dbc {

namespace {

const QString noNode = QStringLiteral("Vector__XXX");

// The frame bit (byte * 8 + bit) holding the signal's bit of weight 2^k.
int frameBit(const Signal& signal, int k)
{
    if (signal.order == ByteOrder::Intel)
        return signal.startBit + k;
    // Motorola bits are consecutive when bits are numbered from the most
    // significant of byte 0 onwards; the start bit is the signal's top bit.
    const auto msbFirst = [](int bit) { return bit / 8 * 8 + 7 - bit % 8; };
    // msbFirst is its own inverse, so the outer call returns to the file's numbering. With
    // startBit 7 and length 16, k = 0 gives position 0 + 15 = 15, which is frame bit 8; k = 15
    // gives position 0, frame bit 7.
    return msbFirst(msbFirst(signal.startBit) + signal.length - 1 - k);
}

QString brief(double value)
{
    // Six significant digits would turn 1234567 into 1.23457e+06, so whole numbers are printed as
    // integers while they are well within qint64.
    if (std::floor(value) == value && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 6);
}

[[noreturn]] void refuse(const char* why)
{
    throw std::invalid_argument(why);
}

}  // namespace

ReadError::ReadError(int line, const QString& expected)
    : std::runtime_error(QStringLiteral("Line %1: expected %2").arg(line).arg(expected).toStdString()), m_line(line),
      m_expected(expected)
{
}

bool isValidName(const QString& name)
{
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (name.isEmpty() || !letter(name.front()))
        return false;
    for (QChar c : name) {
        if (!letter(c) && !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

const Message* Database::message(std::uint32_t id) const
{
    for (const Message& message : m_messages) {
        if (message.id == id)
            return &message;
    }
    return nullptr;
}

Message& Database::messageFor(std::uint32_t id, int length)
{
    // An existing message is returned before the checks, so the length passed in is ignored and
    // the message keeps its own.
    for (Message& message : m_messages) {
        if (message.id == id)
            return message;
    }
    if (id > 0x7FF)
        refuse("a standard identifier is 0..0x7FF");
    if (length < 0 || length > 64)
        refuse("a message holds 0..64 bytes");
    Message message;
    message.id = id;
    message.name = QStringLiteral("MSG_%1").arg(id, 3, 16, QChar(u'0')).toUpper();
    message.length = length;
    message.sender = noNode;
    m_messages.append(message);
    return m_messages.last();
}

void Database::setSignal(std::uint32_t id, const Signal& signal, int messageLength)
{
    if (!isValidName(signal.name))
        refuse("a signal's name is a DBC identifier");
    if (!detail::fitsIn64Bytes(signal))
        refuse("a signal is 1..64 bits within 64 bytes");
    // Name and size are checked before this call so that a refused signal leaves no new empty
    // message behind. The switch refusal below cannot leave one either, because a message just
    // created has no signals.
    Message& message = messageFor(id, messageLength);
    qsizetype at = message.signalList.size();
    for (qsizetype i = 0; i < message.signalList.size(); ++i) {
        const Signal& other = message.signalList[i];
        // Tested first, so a switch may replace itself under its own name. The replacement keeps
        // the old position, and with it the order decode reports.
        if (other.name == signal.name)
            at = i;
        else if (signal.mux == Signal::Mux::Switch && other.mux == Signal::Mux::Switch)
            refuse("a message has one multiplexer switch");
    }
    Signal added = signal;
    if (added.receivers.isEmpty())
        added.receivers = QStringList{noNode};
    if (at == message.signalList.size())
        message.signalList.append(added);
    else
        message.signalList[at] = added;
}

bool Database::removeSignal(std::uint32_t id, const QString& name)
{
    for (Message& message : m_messages) {
        if (message.id == id)
            return message.signalList.removeIf([&](const Signal& s) { return s.name == name; }) > 0;
    }
    return false;
}

std::optional<std::int64_t> raw(const Signal& signal, const std::uint8_t* data, int length)
{
    if (!detail::fitsIn64Bytes(signal) || detail::lastByte(signal) >= length)
        return std::nullopt;
    std::uint64_t bits = 0;
    for (int k = 0; k < signal.length; ++k) {
        const int at = frameBit(signal, k);
        if ((data[at / 8] >> (at % 8)) & 1)
            bits |= std::uint64_t(1) << k;
    }
    // Copies the sign bit into the higher bits: 12 bits holding 0xFFE become -2. At 64 bits there
    // is nothing to extend and the shift would be undefined.
    if (signal.isSigned && signal.length < 64 && (bits >> (signal.length - 1)) & 1)
        bits |= ~std::uint64_t(0) << signal.length;
    return std::int64_t(bits);
}

std::optional<double> value(const Message& message, const Signal& signal, const std::uint8_t* data, int length)
{
    if (signal.mux == Signal::Mux::Multiplexed) {
        const auto sw = std::find_if(message.signalList.cbegin(), message.signalList.cend(),
                                     [](const Signal& s) { return s.mux == Signal::Mux::Switch; });
        if (sw == message.signalList.cend() || raw(*sw, data, length) != signal.muxValue)
            return std::nullopt;
    }
    const std::optional<std::int64_t> bits = raw(signal, data, length);
    if (!bits)
        return std::nullopt;
    // raw returns signed 64 bits; the cast back keeps an unsigned 64-bit signal with its top bit
    // set from turning negative.
    const double number = signal.isSigned ? double(*bits) : double(std::uint64_t(*bits));
    return number * signal.factor + signal.offset;
}

QList<Decoded> decode(const Message& message, const std::uint8_t* data, int length)
{
    // Read ahead of the main loop because the switch may stand after signals that depend on it.
    // With no switch, or a frame too short for it, this stays empty and equals no muxValue, so
    // multiplexed signals are skipped.
    std::optional<std::int64_t> switchValue;
    for (const Signal& signal : message.signalList) {
        if (signal.mux == Signal::Mux::Switch) {
            switchValue = raw(signal, data, length);
            break;
        }
    }
    QList<Decoded> decoded;
    for (const Signal& signal : message.signalList) {
        if (signal.mux == Signal::Mux::Multiplexed && switchValue != signal.muxValue)
            continue;
        const std::optional<std::int64_t> bits = raw(signal, data, length);
        if (!bits)
            continue;
        Decoded d;
        d.signal = &signal;
        d.raw = *bits;
        const double number = signal.isSigned ? double(*bits) : double(std::uint64_t(*bits));
        d.value = number * signal.factor + signal.offset;
        // Names are matched against the raw number, not the scaled one, and a match replaces both
        // number and unit in the text.
        const auto named = std::find_if(signal.values.cbegin(), signal.values.cend(),
                                        [&](const ValueName& name) { return name.value == *bits; });
        if (named != signal.values.cend())
            d.text = named->text;
        else
            d.text = signal.unit.isEmpty() ? brief(d.value) : brief(d.value) + u' ' + signal.unit;
        decoded.append(d);
    }
    return decoded;
}

QList<int> bitsOf(const Signal& signal)
{
    QList<int> bits;
    if (!detail::fitsIn64Bytes(signal) || detail::lastByte(signal) >= 8)
        return bits;
    // Entry k is the bit of weight 2^k: a Motorola signal with startBit 7 and length 16 gives
    // 8..15, then 0..7.
    for (int k = 0; k < signal.length; ++k)
        bits.append(frameBit(signal, k));
    return bits;
}

}  // namespace dbc
