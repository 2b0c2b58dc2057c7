#pragma once

// The number conversions the composer and the frame monitor share.

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>

// The value of one hexadecimal digit (0-9, A-F, a-f), or -1 for any other
// character.
constexpr int hexDigitValue(char16_t c) noexcept
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Reads hexadecimal digits the forgiving way the adapter's texts need:
// 0-9, A-F and a-f count, every other character (the "0x" prefix, spaces,
// punctuation) counts as a zero digit, and only the last eight characters
// matter because the arithmetic wraps at 32 bits. Eight digits with the top
// bit set come out negative. Never allocates; each code unit is one character.
//   "0x7B0" -> 1968, "1 2" -> 258, "FFFFFFFF" -> -1, "12345678A" -> 591751050
qint32 hexToDec(QStringView text) noexcept;
qint32 hexToDec(QLatin1StringView text) noexcept;
qint32 hexToDec(QByteArrayView text) noexcept;

// A strict decimal integer: an optional + or - sign, then one or more ASCII
// digits, nothing else (no spaces), within the signed 32-bit range.
std::optional<qint32> tryStrToInt(QStringView text) noexcept;

// As tryStrToInt(), but throws std::runtime_error with invalidIntegerText().
qint32 strToInt(QStringView text);

// "<text>" is an invalid integer
QString invalidIntegerText(QStringView text);

// The first n / the last n characters; the whole text when it is shorter
// than n, nothing when n is 0 or less (QString::left() would return all).
QString firstChars(const QString& text, qsizetype n);
QString lastChars(const QString& text, qsizetype n);

// Fills text up to width with leading zeros; a text already as wide or wider
// is returned as it is. "" -> "000", "7" -> "007", "1234" -> "1234" (width 3).
QString padLeft(const QString& text, int width);
