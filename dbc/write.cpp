// The writer: the kept statements in their order, the messages and the
// signals' VAL_ lines regenerated at the places the reader marked, in the
// grammar canmatrix and cantools read.

#include "dbc.h"

#include "kept.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

namespace dbc {

namespace {

// A file made from nothing starts like the ones other tools write.
const QList<QByteArray> newFile{"VERSION \"\"", "NS_ :", "BS_:", "BU_:", detail::messagesHere};

QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString quoted(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

QString signalLine(const Signal& s)
{
    QString mux;
    if (s.mux == Signal::Mux::Switch)
        mux = QStringLiteral(" M");
    else if (s.mux == Signal::Mux::Multiplexed)
        mux = QStringLiteral(" m%1").arg(s.muxValue);
    return QStringLiteral(" SG_ %1%2 : %3|%4@%5%6 (%7,%8) [%9|%10] %11 %12\n")
        .arg(s.name, mux)
        .arg(s.startBit)
        .arg(s.length)
        .arg(s.order == ByteOrder::Intel ? QStringLiteral("1") : QStringLiteral("0"),
             s.isSigned ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(number(s.factor), number(s.offset), number(s.minimum), number(s.maximum), quoted(s.unit),
             s.receivers.isEmpty() ? QStringLiteral("Vector__XXX") : s.receivers.join(u','));
}

QString messagesText(const QList<Message>& messages)
{
    QString text;
    for (const Message& m : messages) {
        text += QStringLiteral("BO_ %1 %2: %3 %4\n").arg(m.id).arg(m.name).arg(m.length).arg(m.sender);
        for (const Signal& s : m.signalList)
            text += signalLine(s);
        text += u'\n';
    }
    return text;
}

QString valuesText(const QList<Message>& messages)
{
    QString text;
    for (const Message& m : messages) {
        for (const Signal& s : m.signalList) {
            if (s.values.isEmpty())
                continue;
            text += QStringLiteral("VAL_ %1 %2").arg(m.id).arg(s.name);
            for (const ValueName& v : s.values)
                text += QStringLiteral(" %1 %2").arg(v.value).arg(quoted(v.text));
            text += QStringLiteral(" ;\n");
        }
    }
    return text;
}

// Latin-1, as DBC tools read by default, unless a character needs UTF-8 or
// the Latin-1 bytes would pass for UTF-8 and be read back as other text.
QByteArray encoded(const QString& text)
{
    QStringEncoder latin1(QStringConverter::Latin1);
    const QByteArray bytes = latin1.encode(text);
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return text.toUtf8();
        ascii = ascii && c.unicode() < 0x80;
    }
    if (ascii)
        return bytes;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8.decode(bytes);  // decoding happens on conversion
    return utf8.hasError() ? bytes : text.toUtf8();
}

}  // namespace

QByteArray write(const Database& database)
{
    QString text;
    bool valuesWritten = false;
    QString previous;
    for (const QByteArray& kept : database.m_kept.isEmpty() ? newFile : database.m_kept) {
        if (kept == detail::messagesHere) {
            text += u'\n' + messagesText(database.m_messages);
            previous.clear();
        } else if (kept == detail::valuesHere) {
            text += valuesText(database.m_messages);
            valuesWritten = true;
        } else {
            const QString statement = QString::fromUtf8(kept);
            const QString keyword = statement.section(u' ', 0, 0).section(u':', 0, 0);
            // A blank line between groups of statements, as the tools write them.
            if (!previous.isEmpty() && keyword != previous)
                text += u'\n';
            text += statement + u'\n';
            previous = keyword;
        }
    }
    if (!valuesWritten)
        text += valuesText(database.m_messages);
    return encoded(text);
}

}  // namespace dbc
