#pragma once

// Signal definitions in the DBC format: reading, writing and decoding.
// Plain Qt Core, no widgets; standard (11-bit) identifiers are decoded.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace dbc {

enum class ByteOrder : std::uint8_t { Intel, Motorola };  // the file's @1 and @0

struct ValueName
{
    std::int64_t value = 0;
    QString text;
    bool operator==(const ValueName&) const = default;
};

struct Signal
{
    enum class Mux : std::uint8_t { None, Switch, Multiplexed };

    QString name;
    // As the file numbers it: byte * 8 + bit, bit 0 the least significant of
    // its byte. Intel: the signal's least significant bit; Motorola: its
    // most significant bit.
    int startBit = 0;
    int length = 1;  // 1..64
    ByteOrder order = ByteOrder::Intel;
    bool isSigned = false;
    double factor = 1;
    double offset = 0;
    double minimum = 0;
    double maximum = 0;
    QString unit;
    Mux mux = Mux::None;
    std::int64_t muxValue = 0;  // Multiplexed: the switch value it is sent under
    QStringList receivers;
    QList<ValueName> values;  // the file's VAL_ table for this signal
    bool operator==(const Signal&) const = default;
};

struct Message
{
    std::uint32_t id = 0;  // the standard identifier, 0..0x7FF
    QString name;
    int length = 8;
    QString sender;
    QList<Signal> signalList;
    bool operator==(const Message&) const = default;
};

// A signal's value in one frame.
struct Decoded
{
    const Signal* signal = nullptr;
    std::int64_t raw = 0;  // as an unsigned or two's complement number of length bits
    double value = 0;      // raw * factor + offset
    QString text;          // the value table's name for raw, or the value with its unit
};

// A file that is not DBC as far as the tool reads it: the first line that
// breaks the format and what was expected there.
class ReadError : public std::runtime_error
{
public:
    ReadError(int line, const QString& expected);
    int line() const { return m_line; }
    QString expected() const { return m_expected; }

private:
    int m_line;
    QString m_expected;
};

class Database
{
public:
    const QList<Message>& messages() const { return m_messages; }
    const Message* message(std::uint32_t id) const;
    // Adds the message if it is new (name "MSG_<hex id>", the given length,
    // sender "Vector__XXX"); an existing one is returned as it is. Throws
    // std::invalid_argument for an identifier above 0x7FF or a length outside
    // 0..64.
    Message& messageFor(std::uint32_t id, int length);
    // Adds or replaces (by name) a signal of a message; empty receivers become
    // "Vector__XXX". Throws std::invalid_argument for a signal the file could
    // not hold: a name that is not isValidName, a length outside 1..64, bits
    // beyond 64 bytes, a message length outside 0..64, an identifier above
    // 0x7FF, or a second multiplexer switch in the message.
    void setSignal(std::uint32_t id, const Signal& signal, int messageLength = 8);
    bool removeSignal(std::uint32_t id, const QString& name);
    bool isEmpty() const { return m_messages.isEmpty(); }

private:
    friend Database read(const QByteArray& text);
    friend QByteArray write(const Database& database);

    QList<Message> m_messages;
    // What the tool does not edit (version, nodes, comments, attributes,
    // value tables, extended identifiers, ...), kept to be written again.
    QList<QByteArray> m_kept;
};

// A DBC identifier, as signal and message names must be: a letter or "_",
// then letters, digits and "_" (ASCII). Check typed names with it before
// setSignal.
bool isValidName(const QString& name);

// Reads a whole file; throws ReadError and gives nothing for a bad one.
Database read(const QByteArray& text);
// A file other tools read; read(write(d)) gives d's messages again.
QByteArray write(const Database& database);

// The signal's raw bits in a frame of `length` data bytes, or nothing when
// the frame is too short to hold them.
std::optional<std::int64_t> raw(const Signal& signal, const std::uint8_t* data, int length);
// The signals a frame carries (a multiplexed signal only under its switch
// value), in the message's order.
QList<Decoded> decode(const Message& message, const std::uint8_t* data, int length);
// One signal of the message as a physical value, or nothing when the frame
// does not carry it (too short, or another multiplexer value).
std::optional<double> value(const Message& message, const Signal& signal, const std::uint8_t* data, int length);
// The frame bits (byte * 8 + bit) a signal covers; empty for a signal that
// does not fit in 8 bytes.
QList<int> bitsOf(const Signal& signal);

}  // namespace dbc
