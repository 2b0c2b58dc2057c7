/*
 * Bounds a row's text to a prefix, marked when cut.
 */
#include "shownprefix.h"

namespace {
const QChar kCut(0x2026);  // …
}

QString shownPrefix(QStringView text)
{
    if (text.size() <= kShownChars)
        return text.toString();
    qsizetype n = kShownChars;
    // A pair split across indexes 1023 and 1024 is dropped whole, leaving 1023 characters.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.first(n).toString() + kCut;
}

QString shownPrefix(QLatin1StringView text)
{
    if (text.size() <= kShownChars)
        return QString(text);
    return QString(text.first(kShownChars)) + kCut;
}
