#include "gridfile.h"

#include "atomicfile.h"
#include "regularfile.h"

#include <QStringDecoder>

#include <algorithm>

int GridData::columnCount() const
{
    qsizetype count = header.size();
    for (const QStringList& row : rows)
        count = std::max(count, row.size());
    return int(count);
}

namespace {

constexpr QChar Tab = u'\t';
constexpr QChar Cr = u'\r';
constexpr QChar Lf = u'\n';
constexpr QChar Quote = u'"';

bool needsQuotes(QStringView cell)
{
    for (QChar c : cell) {
        if (c.unicode() <= 32 || c == Quote)
            return true;
    }
    return false;
}

void appendCell(QString& out, QStringView cell)
{
    if (!needsQuotes(cell)) {
        out += cell;
        return;
    }
    out += Quote;
    for (QChar c : cell) {
        if (c == Quote)
            out += Quote;
        out += c;
    }
    out += Quote;
}

void appendRow(QString& out, const QStringList& row, qsizetype columns)
{
    for (qsizetype i = 0; i < columns; ++i) {
        if (i > 0)
            out += Tab;
        if (i < row.size())
            appendCell(out, row.at(i));
    }
    out += Cr;
    out += Lf;
}

// Single pass over the decoded text; every character is looked at a bounded
// number of times, so parsing is linear in the input size.
//
// Malformed input is resolved so that no text is lost:
//  - text after a closing quote (`"ab"cd`) is kept and appended to the field
//    as it stands, up to the next TAB or line end (quotes in it are literal);
//  - a quote that is never closed makes its field run to the end of the file,
//    line breaks included, as in ordinary CSV readers.
//  - a quote that does not start a field (`ab"c`) is an ordinary character.
class GridParser
{
public:
    explicit GridParser(QStringView text) : m_text(text) {}

    QList<QStringList> parse()
    {
        QList<QStringList> lines;
        const qsizetype n = m_text.size();
        while (m_pos < n) {
            if (atLineEnd()) {
                skipLineEnd(); // empty line
                continue;
            }
            lines.append(parseLine());
        }
        return lines;
    }

private:
    bool atLineEnd() const
    {
        const QChar c = m_text[m_pos];
        return c == Cr || c == Lf;
    }

    void skipLineEnd()
    {
        if (m_text[m_pos] == Cr && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == Lf)
            ++m_pos;
        ++m_pos;
    }

    QStringList parseLine()
    {
        QStringList fields;
        const qsizetype n = m_text.size();
        while (true) {
            fields.append(parseField());
            if (m_pos >= n)
                break;
            if (m_text[m_pos] == Tab) {
                ++m_pos;
                continue; // a TAB at line end still opens one more (empty) field
            }
            skipLineEnd();
            break;
        }
        return fields;
    }

    // Leaves m_pos on the TAB, line end or end of text that ends the field.
    QString parseField()
    {
        const qsizetype n = m_text.size();
        QString field;
        if (m_pos < n && m_text[m_pos] == Quote) {
            ++m_pos;
            qsizetype chunk = m_pos;
            while (m_pos < n) {
                if (m_text[m_pos] != Quote) {
                    ++m_pos;
                    continue;
                }
                field += m_text.sliced(chunk, m_pos - chunk);
                if (m_pos + 1 < n && m_text[m_pos + 1] == Quote) {
                    field += Quote;
                    m_pos += 2;
                    chunk = m_pos;
                    continue;
                }
                ++m_pos; // closing quote
                chunk = -1;
                break;
            }
            if (chunk >= 0) { // unterminated: the rest of the text is the field
                field += m_text.sliced(chunk);
                return field;
            }
        }
        const qsizetype start = m_pos;
        while (m_pos < n) {
            const QChar c = m_text[m_pos];
            if (c == Tab || c == Cr || c == Lf)
                break;
            ++m_pos;
        }
        if (field.isEmpty())
            field = m_text.sliced(start, m_pos - start).toString();
        else
            field += m_text.sliced(start, m_pos - start);
        return field;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

GridData parseGridFile(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // QString::fromUtf8() would drop a second mark too; that one is text.
    const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    QStringDecoder decoder(QStringConverter::Utf8, flags);
    const QString text = decoder.decode(view);

    QList<QStringList> lines = GridParser(text).parse();

    GridData grid;
    if (lines.isEmpty())
        return grid;
    qsizetype columns = 0;
    for (const QStringList& line : lines)
        columns = std::max(columns, line.size());
    for (QStringList& line : lines) {
        while (line.size() < columns)
            line.append(QString());
    }
    grid.header = lines.takeFirst();
    grid.rows = std::move(lines);
    return grid;
}

QByteArray serializeGridFile(const QStringList& header, const QList<QStringList>& rows,
                             int columnCount)
{
    qsizetype columns = std::max<qsizetype>(columnCount, header.size());
    qsizetype estimate = header.join(Tab).size() + 2;
    for (const QStringList& row : rows) {
        columns = std::max(columns, row.size());
        for (const QString& cell : row)
            estimate += cell.size() + 1;
        estimate += 2;
    }

    QString text;
    text.reserve(estimate + estimate / 8 + columns * (rows.size() + 1));
    appendRow(text, header, columns);
    for (const QStringList& row : rows)
        appendRow(text, row, columns);
    return text.toUtf8();
}

GridData loadGridFile(const QString& path)
{
    return parseGridFile(readWholeRegularFile(path, kGridReadLimit));
}

void saveGridFile(const QString& path, const QStringList& header,
                  const QList<QStringList>& rows, int columnCount)
{
    writeFileAtomically(path, serializeGridFile(header, rows, columnCount));
}
