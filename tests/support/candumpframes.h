#pragma once

// Real cars' captures for the tests, and a candump log read into the
// adapter's frame lines by a reader of its own, independent of the
// program's and the adapter's conversions.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>

inline QString capturesDir()
{
    const QString fromEnv = qEnvironmentVariable("ZELTOR_CAPTURES_DIR");
    return fromEnv.isEmpty() ? QStringLiteral("/work/shared/captures") : fromEnv;
}

// "0x1DC 4 0x01 0x02 0x03 0x04" for each standard frame of up to 8 bytes;
// other lines are left out.
inline QList<QByteArray> frameLinesFromCandump(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression frame(
        QStringLiteral("^\\(\\d+\\.\\d+\\) \\S+ ([0-9A-Fa-f]{3})#((?:[0-9A-Fa-f]{2}){0,8})$"));
    QList<QByteArray> out;
    while (!file.atEnd()) {
        const QRegularExpressionMatch m = frame.match(QString::fromLatin1(file.readLine()).trimmed());
        if (!m.hasMatch())
            continue;
        const QString data = m.captured(2);
        QString text = QString::asprintf("0x%03X %d", m.captured(1).toUInt(nullptr, 16), int(data.size() / 2));
        for (qsizetype i = 0; i < data.size(); i += 2)
            text += QString::asprintf(" 0x%02X", data.mid(i, 2).toUInt(nullptr, 16));
        out.append(text.toLatin1());
    }
    return out;
}
