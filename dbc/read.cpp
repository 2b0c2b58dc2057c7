// The reader: messages, their signals and the signals' VAL_ tables are
// parsed strictly; every other statement is kept as text, found by its
// keyword at the start of a line and running to the end of that line (or of
// a string that goes on over further lines).

#include "dbc.h"

#include "kept.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <array>
#include <cmath>
#include <utility>

namespace dbc {

namespace {

// The keywords a DBC file may open with; later statements may use others,
// which are kept.
const QSet<QString> dbcKeywords{"VERSION",      "NS_",
                                "NS_DESC_",     "CM_",
                                "BA_DEF_",      "BA_",
                                "VAL_",         "CAT_DEF_",
                                "CAT_",         "FILTER",
                                "BA_DEF_DEF_",  "EV_DATA_",
                                "ENVVAR_DATA_", "SGTYPE_",
                                "SGTYPE_VAL_",  "BA_DEF_SGTYPE_",
                                "BA_SGTYPE_",   "SIG_TYPE_REF_",
                                "VAL_TABLE_",   "SIG_GROUP_",
                                "SIG_VALTYPE_", "SIGTYPE_VALTYPE_",
                                "BO_TX_BU_",    "BA_DEF_REL_",
                                "BA_REL_",      "BA_DEF_DEF_REL_",
                                "BU_SG_REL_",   "BU_EV_REL_",
                                "BU_BO_REL_",   "SG_MUL_VAL_",
                                "BS_",          "BU_",
                                "BO_",          "SG_",
                                "EV_"};

// What comes before the messages in a file; the messages of a file that has
// none are placed after these.
const QSet<QString> headerKeywords{"VERSION", "NS_", "BS_", "BU_", "VAL_TABLE_"};

// Stands in when a BO_ line names no sender or a signal no receiver, so later code finds a name in
// both fields.
const QString noNode = QStringLiteral("Vector__XXX");

// ASCII only. The null character that peek() gives at the end of the text fails this test, so
// identifier() can call it there without a bounds check.
bool isIdentifierStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || (c >= u'0' && c <= u'9');
}

// The line feed is left out on purpose: skipSpaces() has to stop at it, so that atLineEnd() can
// see it and m_line stays right. The carriage return counts as a space, which makes CRLF lines end
// like LF lines.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

// UTF-8 when the bytes are valid UTF-8, else Latin-1 (DBC tools commonly
// write cp1252).
QString decoded(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    // The mark is cut off here so that it reaches neither the UTF-8 result nor the Latin-1
    // fallback; left in, it would stand before the first keyword.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // decode() converts lazily. Storing the result as a QString runs the conversion, and until
    // then hasError() has nothing to report.
    const QString text = utf8.decode(view);
    return utf8.hasError() ? QString::fromLatin1(view) : text;
}

// Works on the kept bytes. Both place markers give an empty keyword, one being empty and the other
// starting with a space, so the search for the end of the header in read() stops at them.
QString keywordOf(const QByteArray& statement)
{
    qsizetype end = 0;
    while (end < statement.size() && isIdentifierPart(QChar(statement[end])))
        ++end;
    return QString::fromLatin1(statement.left(end));
}

// A cursor (m_pos, m_line) moving over the decoded text. Construct it, call read() once, then take
// m_messages and m_kept. Any error leaves as a ReadError, with the two lists filled only up to
// that point.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_text(decoded(bytes)) {}

    // The file's messages and the statements kept as text, with the places of
    // the messages and their VAL_ lines marked.
    QList<Message> m_messages;
    QList<QByteArray> m_kept;

    // The order matters. findUndecoded() must run before the first BO_, since message() asks it
    // what to decode. Tables that came before their message wait until all messages are known. The
    // messages marker is inserted last, because the indexes in m_laterValues would be off by one
    // after an insertion.
    void read()
    {
        findUndecoded();
        for (bool first = true;; first = false) {
            skipBlank();
            if (atEnd())
                break;
            // The start of the statement, handed on so that whatever is not decoded can be kept
            // whole from its keyword.
            const qsizetype from = m_pos;
            const QString keyword = identifier();
            if (keyword.isEmpty())
                fail(QStringLiteral("a keyword such as BO_, CM_ or BA_ at the start of the line"));
            if (first && !dbcKeywords.contains(keyword))
                fail(QStringLiteral("a DBC keyword such as VERSION, NS_, BU_ or BO_"));
            if (keyword == u"BO_") {
                message(from);
            } else if (keyword == u"SG_") {
                // message() and keepMessage() consume the SG_ lines that follow their BO_ line, so
                // one that turns up here has some other statement, or nothing, before it.
                fail(QStringLiteral("a BO_ line before the signal"));
            } else if (keyword == u"VAL_") {
                values(from);
            } else {
                skipLine();
                // The NS_ list goes on over the indented lines below it.
                while (keyword == u"NS_" && !atEnd() && (isSpace(peek()) || peek() == u'\n'))
                    skipLine();
                // The NS_ loop also runs over blank lines; keep() cuts them from the end of the
                // text.
                keep(from);
            }
        }
        absorbLaterValues();
        // An empty file leaves m_kept empty, and the writer then starts from its own list for new
        // files.
        if (!m_kept.isEmpty() && !m_messagesPlaced) {
            // With VERSION, BU_ and CM_ kept, the scan stops at 2 and the marker goes between BU_
            // and CM_.
            qsizetype at = 0;
            while (at < m_kept.size() && headerKeywords.contains(keywordOf(m_kept[at])))
                ++at;
            m_kept.insert(at, detail::messagesHere);
        }
    }

private:
    // Messages the tool does not decode and keeps as text, BO_ block and VAL_
    // lines: those with floating-point signals (SIG_VALTYPE_ 1 or 2) or
    // extended multiplexing (SG_MUL_VAL_).
    void findUndecoded()
    {
        using Re = QRegularExpression;
        // Group 1 is the message's identifier. A type of 0 does not match, so such a message is
        // still decoded. The whole text is searched up front because these statements may stand
        // below the messages they speak of.
        static const Re floats(QStringLiteral(R"(^[ \t]*SIG_VALTYPE_[ \t]+(\d{1,10})[ \t]+\w+[ \t]*:[ \t]*[12])"),
                               Re::MultilineOption);
        static const Re extendedMux(QStringLiteral(R"(^[ \t]*SG_MUL_VAL_[ \t]+(\d{1,10}))"), Re::MultilineOption);
        for (const Re* re : {&floats, &extendedMux}) {
            for (const QRegularExpressionMatch& match : re->globalMatch(m_text))
                m_undecoded.insert(match.capturedView(1).toULongLong());
        }
    }

    // Ends in one of two ways: the message is appended to m_messages and entered in both lookup
    // tables, or its text from BO_ on goes to m_kept. A kept message is missing from the tables,
    // which is why its VAL_ lines are kept too.
    void message(qsizetype from)
    {
        // The first BO_ line sets the marker even if that message itself is kept as text, so kept
        // BO_ blocks come after the regenerated ones.
        if (!m_messagesPlaced)
            m_kept.append(detail::messagesHere);
        m_messagesPlaced = true;
        const std::uint64_t id = number(QStringLiteral("the message's identifier after BO_"), 0xFFFFFFFF);
        // Bit 31 marks an extended identifier: 2147483939 is 0x80000000 + 0x123 and is kept.
        // Returning here also keeps such numbers away from m_seen.
        if (id & 0x80000000) {  // extended
            keepMessage(from);
            return;
        }
        // Past this test the identifier is at most 0x7FF, which the index into m_seen relies on.
        if (id > 0x7FF)
            fail(QStringLiteral("a standard identifier 0..2047, or bit 31 set for an extended one"));
        // Also among the messages kept as text: the writer moves those.
        if (std::exchange(m_seen[id], true))
            fail(QStringLiteral("an identifier not used by an earlier message"));
        // Asked before the name is read, so the rest of a message that is to be kept is not held
        // to the strict grammar.
        if (m_undecoded.contains(id)) {
            keepMessage(from);
            return;
        }
        Message message;
        message.id = std::uint32_t(id);
        message.name = name(QStringLiteral("the message's name after its identifier"));
        expect(u':', QStringLiteral("\":\" after the message's name"));
        message.length = int(number(QStringLiteral("the message's length in bytes, 0..64"), 64));
        message.sender = identifier();
        if (message.sender.isEmpty())
            message.sender = noNode;
        if (!atLineEnd())
            fail(QStringLiteral("the end of the BO_ line after the sender"));

        // Signal name to index in signalList; it finds duplicates here and serves the VAL_ lookup
        // later.
        QHash<QString, int> signalAt;
        bool nestedMux = false;
        bool hasSwitch = false;
        while (nextStatementIs(u"SG_")) {
            // Noted before the signal is read, because a unit string may run over several lines
            // and m_line would then point past the signal's start.
            const int line = m_line;
            const Signal signal = this->signal(nestedMux);
            if (signalAt.contains(signal.name))
                throw ReadError(line, QStringLiteral("a signal name not used before in this message"));
            // The exchange runs only for a switch: the first one sets the flag and passes, the
            // second throws.
            if (signal.mux == Signal::Mux::Switch && std::exchange(hasSwitch, true))
                throw ReadError(line, QStringLiteral("one multiplexer switch (M) per message"));
            signalAt.insert(signal.name, int(message.signalList.size()));
            message.signalList.append(signal);
        }
        // A signal such as m2M is itself a switch, which the model here does not hold. The signals
        // read so far are dropped and the whole block is kept as text. They have still been
        // checked by the strict grammar.
        if (nestedMux) {
            keep(from);
            return;
        }
        // The size before the append is the index the message is about to get.
        m_messageAt.insert(id, int(m_messages.size()));
        m_signalAt.insert(id, signalAt);
        m_messages.append(message);
    }

    // The cursor is still inside the BO_ line, after the identifier. Signal lines are skipped
    // without parsing, and skipLine() sees to units that hold quotes or line ends.
    void keepMessage(qsizetype from)
    {
        skipLine();
        while (nextStatementIs(u"SG_"))
            skipLine();
        keep(from);
    }

    // Reads one signal from left to right, starting after SG_. nestedMux is set but not cleared,
    // so the caller's flag gathers the answer over all signals of the message.
    Signal signal(bool& nestedMux)
    {
        Signal s;
        s.name = name(QStringLiteral("the signal's name after SG_"));
        skipSpaces();
        if (peek() != u':') {
            const QString mux = identifier();
            // More than two characters are needed, so "mM" is not taken for a nested switch
            // without a value.
            const bool nested = mux.size() > 2 && mux.endsWith(u'M');
            // The size test comes first and guards front() and mux[1] when the identifier is empty
            // or a single letter.
            bool ok = mux.size() > 1 && mux.front() == u'm' && mux[1].isDigit();
            // Cuts off the leading m and, if nested, the closing M: "m3" gives mid(1, 1) = "3" and
            // "m12M" gives mid(1, 2) = "12". For "m3x" the conversion of "3x" fails and clears ok.
            const qlonglong value = ok ? mux.mid(1, mux.size() - (nested ? 2 : 1)).toLongLong(&ok) : 0;
            if (mux == u"M") {
                s.mux = Signal::Mux::Switch;
            } else if (ok && value >= 0) {
                s.mux = Signal::Mux::Multiplexed;
                s.muxValue = value;
                nestedMux = nestedMux || nested;
            } else {
                fail(QStringLiteral("\":\" after the signal's name, or M or m<value> for multiplexing"));
            }
        }
        expect(u':', QStringLiteral("\":\" before the signal's start bit"));
        s.startBit = int(number(QStringLiteral("the signal's start bit, 0..511"), 511));
        expect(u'|', QStringLiteral("\"|\" between the signal's start bit and length"));
        s.length = int(number(QStringLiteral("the signal's length in bits, 1..64"), 64));
        // number() checks just the upper limit, so zero has to be turned down here.
        if (s.length == 0)
            fail(QStringLiteral("the signal's length in bits, 1..64"));
        expect(u'@', QStringLiteral("\"@\" before the signal's byte order"));
        if (accept(u'0'))
            s.order = ByteOrder::Motorola;
        else if (!accept(u'1'))
            fail(QStringLiteral("1 (Intel) or 0 (Motorola) after \"@\""));
        if (accept(u'-'))
            s.isSigned = true;
        else if (!accept(u'+'))
            fail(QStringLiteral("+ (unsigned) or - (signed) after the byte order"));
        // Start and length can each be in range while the signal still runs out of the data: Intel
        // 504 with 8 bits ends in byte 511 / 8 = 63, but 505 with 8 bits reaches 512 / 8 = 64 and
        // fails. The extent depends on the byte order, so that must be read first.
        if (!detail::fitsIn64Bytes(s))
            fail(QStringLiteral("a signal that ends within 64 bytes"));
        expect(u'(', QStringLiteral("\"(\" before the signal's factor"));
        s.factor = real(QStringLiteral("the signal's factor"));
        expect(u',', QStringLiteral("\",\" between the signal's factor and offset"));
        s.offset = real(QStringLiteral("the signal's offset"));
        expect(u')', QStringLiteral("\")\" after the signal's offset"));
        expect(u'[', QStringLiteral("\"[\" before the signal's minimum"));
        s.minimum = real(QStringLiteral("the signal's minimum"));
        expect(u'|', QStringLiteral("\"|\" between the signal's minimum and maximum"));
        s.maximum = real(QStringLiteral("the signal's maximum"));
        expect(u']', QStringLiteral("\"]\" after the signal's maximum"));
        s.unit = string(QStringLiteral("the signal's unit in quotes"));
        // The comma is optional, so "A,B C" gives three receivers. After "A,,B" the second comma
        // yields an empty identifier, the loop ends and the line-end check below fails.
        for (QString node = identifier(); !node.isEmpty(); node = identifier()) {
            s.receivers.append(node);
            accept(u',');
        }
        if (!atLineEnd())
            fail(QStringLiteral("a receiver's name or the end of the line"));
        if (s.receivers.isEmpty())
            s.receivers.append(noNode);
        return s;
    }

    // VAL_ <id> <signal> <value> "<text>" ... ; of a signal read here is
    // parsed; any other (environment variables, messages kept as text) kept.
    void values(qsizetype from)
    {
        // absorbValues() moves the cursor even when it returns false, so the place is saved for
        // going back and for the later attempt.
        const qsizetype afterKeyword = m_pos;
        const int line = m_line;
        if (absorbValues()) {
            // The first absorbed VAL_ line fixes the place; all regenerated VAL_ lines are written
            // there together.
            if (!m_valuesPlaced)
                m_kept.append(detail::valuesHere);
            m_valuesPlaced = true;
            return;
        }
        m_pos = afterKeyword;
        m_line = line;
        // The message may come further down: looked at again at the end.
        m_laterValues.append({m_kept.size(), afterKeyword, line});
        skipLine();
        // The text lands at the index noted just above as m_kept.size(), so nothing may be
        // appended to m_kept in between.
        keep(from);
    }

    // The writer puts the messages before these statements, so they are read
    // as the next reading will read them.
    void absorbLaterValues()
    {
        // Filled in file order, hence ascending. No values marker is added for these; if there is
        // none, the writer puts the VAL_ lines at the end.
        QList<qsizetype> absorbed;
        for (const LaterValues& later : std::as_const(m_laterValues)) {
            m_pos = later.afterKeyword;
            // An error in the table then names the line where it stands, not the end of the file.
            m_line = later.line;
            if (absorbValues())
                absorbed.append(later.keptAt);
        }
        // Removed from the back: with 3 and 5 absorbed, taking out 5 leaves 3 in place, while
        // taking out 3 first would shift 5 to 4.
        for (auto at = absorbed.crbegin(); at != absorbed.crend(); ++at)
            m_kept.removeAt(*at);
    }

    // False, having read only the identifiers, when they name no signal here.
    bool absorbValues()
    {
        bool isNumber = false;
        // An environment variable's name starts with no digit, so the token is empty, isNumber
        // stays false and the statement is left to be kept.
        const std::uint64_t id = token([](QChar c) { return c >= u'0' && c <= u'9'; }).toULongLong(&isNumber);
        const auto message = isNumber ? m_messageAt.constFind(id) : m_messageAt.cend();
        if (message == m_messageAt.cend())
            return false;
        // The identifier is in m_signalAt because message() fills both tables together. An unknown
        // or missing name gives -1.
        const int at = m_signalAt[id].value(identifier(), -1);
        if (at < 0)
            return false;
        // The reference holds for the whole loop, since nothing is appended to either list
        // meanwhile.
        Signal& signal = m_messages[*message].signalList[at];
        if (!signal.values.isEmpty())
            fail(QStringLiteral("one VAL_ line per signal"));
        // A table may be empty. Spaces are skipped between the pairs but line ends are not, so a
        // missing ";" fails in integer() at the end of the line.
        while (!accept(u';')) {
            ValueName value;
            value.value = integer(QStringLiteral("a value, or \";\" to end the VAL_ line"));
            value.text = string(QStringLiteral("the value's text in quotes"));
            signal.values.append(value);
        }
        if (!atLineEnd())
            fail(QStringLiteral("the end of the line after \";\""));
        return true;
    }

    // --- the text ---

    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end this gives a null character, which is no space, digit or letter, so comparisons
    // fail there by themselves.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }

    // Names the line the cursor is on. Where the trouble began on an earlier line, the callers
    // throw ReadError with the saved line instead.
    [[noreturn]] void fail(const QString& expected) const { throw ReadError(m_line, expected); }

    void skipSpaces()
    {
        while (!atEnd() && isSpace(peek()))
            ++m_pos;
    }

    void skipBlank()
    {
        for (; !atEnd() && (isSpace(peek()) || peek() == u'\n'); ++m_pos) {
            if (peek() == u'\n')
                ++m_line;
        }
    }

    // Leaves the line feed unread, for skipBlank() or skipLine() to pass and count.
    bool atLineEnd()
    {
        skipSpaces();
        return atEnd() || peek() == u'\n';
    }

    // Past the end of the line, or of the string that is open there.
    void skipLine()
    {
        // Zero outside a string, else the line on which the open string began; lines count from 1,
        // so the two cannot be confused.
        int stringLine = 0;
        for (; !atEnd(); ++m_pos) {
            const QChar c = peek();
            if (c == u'\n') {
                ++m_line;
                if (stringLine == 0) {
                    // The return bypasses the loop's own step, so the line feed is passed by hand.
                    ++m_pos;
                    return;
                }
            } else if (c == u'"') {
                stringLine = stringLine == 0 ? m_line : 0;
            } else if (c == u'\\' && stringLine != 0 && m_pos + 1 < m_text.size() &&
                       (m_text[m_pos + 1] == u'"' || m_text[m_pos + 1] == u'\\')) {
                ++m_pos;  // as string() reads it
            }
        }
        if (stringLine != 0)
            throw ReadError(stringLine, QStringLiteral("a closing \" for the string that starts here"));
    }

    // Consumes the next statement's keyword if it is this one.
    bool nextStatementIs(QStringView keyword)
    {
        // Position and line belong together: skipBlank() may have counted lines that will be
        // passed again after going back. The whole identifier is compared, so SG_MUL_VAL_ is not
        // taken for SG_.
        const qsizetype pos = m_pos;
        const int line = m_line;
        skipBlank();
        if (identifier() == keyword)
            return true;
        m_pos = pos;
        m_line = line;
        return false;
    }

    // Stores the text from the given start up to the cursor, which must already be past the
    // statement. The bytes are UTF-8 whatever the file's encoding was, and the writer decodes them
    // as such.
    void keep(qsizetype from)
    {
        QString text = m_text.mid(from, m_pos - from);
        // Line ends become LF, so the text is the same however often it is kept.
        static const QRegularExpression crlf(QStringLiteral("\r+\n"));
        text.replace(crlf, QStringLiteral("\n"));
        while (!text.isEmpty() && (isSpace(text.back()) || text.back() == u'\n'))
            text.chop(1);
        m_kept.append(text.toUtf8());
    }

    // Leading spaces are consumed even when the answer is false. That does no harm because the
    // other token readers skip them as well.
    bool accept(QChar c)
    {
        skipSpaces();
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    void expect(QChar c, const QString& expected)
    {
        if (!accept(c))
            fail(expected);
    }

    // Empty if no identifier starts here; then just the spaces have been consumed, and the caller
    // decides whether that is an error.
    QString identifier()
    {
        skipSpaces();
        const qsizetype from = m_pos;
        if (isIdentifierStart(peek())) {
            while (!atEnd() && isIdentifierPart(peek()))
                ++m_pos;
        }
        return m_text.mid(from, m_pos - from);
    }

    QString name(const QString& expected)
    {
        const QString text = identifier();
        if (text.isEmpty())
            fail(expected);
        return text;
    }

    // The view points into m_text, which is const and lives as long as the reader. The function
    // pointer takes lambdas without captures.
    QStringView token(bool (*part)(QChar))
    {
        skipSpaces();
        const qsizetype from = m_pos;
        while (!atEnd() && part(peek()))
            ++m_pos;
        return QStringView(m_text).mid(from, m_pos - from);
    }

    // Digits alone, so "-5" gives an empty token and fails. A number too large for 64 bits clears
    // ok instead of wrapping.
    std::uint64_t number(const QString& expected, std::uint64_t max)
    {
        bool ok = false;
        const std::uint64_t value = token([](QChar c) { return c >= u'0' && c <= u'9'; }).toULongLong(&ok);
        if (!ok || value > max)
            fail(expected);
        return value;
    }

    // A whole number; unsigned 64-bit values keep their bits.
    std::int64_t integer(const QString& expected)
    {
        const QStringView text = token([](QChar c) { return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+'; });
        bool ok = false;
        std::int64_t value = text.toLongLong(&ok);
        // 18446744073709551615 does not fit a signed value; read as unsigned and cast, it is
        // stored as -1, with the same 64 bits.
        if (!ok && !text.startsWith(u'-'))
            value = std::int64_t(text.toULongLong(&ok));
        if (!ok)
            fail(expected);
        return value;
    }

    double real(const QString& expected)
    {
        const QStringView text = token([](QChar c) {
            return (c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E';
        });
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            fail(expected);
        return value;
    }

    // "..." where \" is a quote and \\ a backslash; it may go over lines.
    QString string(const QString& expected)
    {
        if (!accept(u'"'))
            fail(expected);
        // An unclosed string is reported where it starts, as the cursor is at the end of the text
        // by then.
        const int line = m_line;
        QString text;
        for (; !atEnd(); ++m_pos) {
            QChar c = peek();
            if (c == u'"') {
                ++m_pos;
                return text;
            }
            if (c == u'\n')
                ++m_line;
            // A backslash before any other character stands for itself, so "C:\temp" keeps it.
            if (c == u'\\' && m_pos + 1 < m_text.size() && (m_text[m_pos + 1] == u'"' || m_text[m_pos + 1] == u'\\'))
                c = m_text[++m_pos];
            text += c;
        }
        throw ReadError(line, QStringLiteral("a closing \" for the string that starts here"));
    }

    const QString m_text;
    qsizetype m_pos = 0;
    // Whatever moves m_pos past a line feed must add one here.
    int m_line = 1;
    bool m_messagesPlaced = false;
    bool m_valuesPlaced = false;
    QSet<std::uint64_t> m_undecoded;
    // One flag for each standard identifier, set for decoded and kept messages alike.
    std::array<bool, 0x800> m_seen{};
    // A VAL_ statement that named no known signal when it was reached: its index in m_kept, and
    // where to resume reading.
    struct LaterValues
    {
        qsizetype keptAt;
        qsizetype afterKeyword;
        int line;
    };
    QList<LaterValues> m_laterValues;
    // Holds decoded messages only, as indexes into m_messages; they stay right because messages
    // are just appended.
    QHash<std::uint64_t, int> m_messageAt;
    QHash<std::uint64_t, QHash<QString, int>> m_signalAt;
};

}  // namespace

// A ReadError passes through to the caller, so no half-filled Database is returned.
Database read(const QByteArray& text)
{
    Reader reader(text);
    reader.read();
    Database database;
    database.m_messages = std::move(reader.m_messages);
    database.m_kept = std::move(reader.m_kept);
    return database;
}

}  // namespace dbc
