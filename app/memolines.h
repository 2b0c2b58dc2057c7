#pragma once

#include <QString>
#include <QStringList>

// The lines of the run list as the user sees them: every line, empty ones in
// the middle included, but not the empty remainder after a final line break.
inline QStringList memoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Each line followed by a line break, so that appending one more line and
// counting the lines both stay simple.
inline QString memoText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}
