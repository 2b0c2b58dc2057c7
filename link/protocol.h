#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

// The texts that cross the serial line between the program and the adapter.
namespace protocol {

inline constexpr char kGreeting[] = "ZELTOR Tool";
inline constexpr char kCanError[] = "CAN_ERROR";
inline constexpr char kLineEnd[] = "\r\n";
inline constexpr qint32 kBaudRate = 38400;
inline constexpr int kSendCommandLength = 29;

// The CAN speed tokens, in the order the speed list shows them.
inline QStringList speedTokens()
{
    return {QStringLiteral("CAN_80KBPS"),  QStringLiteral("CAN_83K3BPS"), QStringLiteral("CAN_100KBPS"),
            QStringLiteral("CAN_125KBPS"), QStringLiteral("CAN_200KBPS"), QStringLiteral("CAN_250KBPS"),
            QStringLiteral("CAN_500KBPS")};
}
inline constexpr int kDefaultSpeedIndex = 2;

inline bool isSpeedToken(const QByteArray& text)
{
    return speedTokens().contains(QString::fromLatin1(text));
}

// "*" + identifier as four decimal digits + eight data bytes as three decimal
// digits each: the adapter's fixed-width transmit command.
inline QByteArray sendCommand(int id, const std::array<int, 8>& bytes)
{
    QByteArray out = "*" + QByteArray::number(id).rightJustified(4, '0');
    for (int b : bytes)
        out += QByteArray::number(b).rightJustified(3, '0');
    return out;
}

// The two kinds of field a transmit command is made of.
enum class SendField { Identifier, DataByte };

// Whether the text is what the adapter reads at that field's place in the
// transmit command: the identifier as four decimal digits 0000-2047, a data
// byte as three decimal digits 000-255, the form the composer fills them in.
// A command whose fields all pass is one the adapter takes; the text of a
// field that fails shifts or spoils every field after it.
inline bool isSendField(SendField kind, QStringView text)
{
    const bool identifier = kind == SendField::Identifier;
    if (text.size() != (identifier ? 4 : 3))
        return false;
    int value = 0;
    for (QChar c : text) {
        // Only ASCII digits: the adapter knows no other.
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= (identifier ? 0x7FF : 255);
}

// A received CAN frame as the adapter writes it: "0x281 3 0x01 0x02 0x03".
inline QByteArray frameLine(int id, const QByteArray& data)
{
    QByteArray out = "0x" + QByteArray::number(id, 16).toUpper().rightJustified(3, '0') + ' '
                     + QByteArray::number(data.size());
    for (char c : data)
        out += " 0x" + QByteArray::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, '0');
    return out;
}

} // namespace protocol
