#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

// What a list row shows of its text. Lines are kept verbatim, however long,
// but laying text out costs in proportion to its length and one received line
// may run to megabytes: a row shows no more than fits across any screen, so a
// paint or a width measure costs the same for every row. Models answer
// Qt::DisplayRole with it; Qt::EditRole and the models' own accessors give
// the whole text.
inline constexpr qsizetype kShownChars = 1024;

// The text itself when it has at most kShownChars characters; otherwise its
// first kShownChars (never half a surrogate pair) followed by "…".
QString shownPrefix(QStringView text);
QString shownPrefix(QLatin1StringView text);
