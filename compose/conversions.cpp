#include "conversions.h"

#include <stdexcept>

namespace {

// Any other character counts as a zero digit.
constexpr quint32 hexDigit(char16_t c) noexcept
{
    const int value = hexDigitValue(c);
    return value < 0 ? 0 : quint32(value);
}

quint32 digitOf(char c) noexcept { return hexDigit(static_cast<unsigned char>(c)); }
quint32 digitOf(QChar c) noexcept { return hexDigit(c.unicode()); }

// Each character shifts the earlier ones up by one hex digit, so after eight
// characters anything before them has been shifted out of the 32 bits; only
// the tail needs reading. Unsigned, so the wrap is defined.
template<typename Char>
qint32 hexTail(const Char* data, qsizetype size) noexcept
{
    const qsizetype start = size > 8 ? size - 8 : 0;
    quint32 value = 0;
    for (qsizetype i = start; i < size; ++i)
        value = (value << 4) | digitOf(data[i]);
    return static_cast<qint32>(value);
}

} // namespace

qint32 hexToDec(QStringView text) noexcept
{
    return hexTail(text.data(), text.size());
}

qint32 hexToDec(QLatin1StringView text) noexcept
{
    return hexTail(text.data(), text.size());
}

qint32 hexToDec(QByteArrayView text) noexcept
{
    return hexTail(text.data(), text.size());
}

std::optional<qint32> tryStrToInt(QStringView text) noexcept
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    // One past the largest magnitude keeps -2147483648 in range.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? -magnitude : magnitude);
}

qint32 strToInt(QStringView text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw std::runtime_error(invalidIntegerText(text).toStdString());
}

QString invalidIntegerText(QStringView text)
{
    return QStringLiteral("\"%1\" is an invalid integer").arg(text);
}

QString firstChars(const QString& text, qsizetype n)
{
    return n <= 0 ? QString() : text.left(n);
}

QString lastChars(const QString& text, qsizetype n)
{
    return n <= 0 ? QString() : text.right(n);
}

QString padLeft(const QString& text, int width)
{
    const qsizetype missing = width - text.size();
    if (missing <= 0)
        return text;
    return QString(missing, u'0') + text;
}
