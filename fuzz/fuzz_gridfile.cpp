// The grid file reader: every line as wide as the widest, no character lost
// but the quoting and the separators, and quote-free text split plainly at
// TABs and line ends. The writer against the reader: what is read, written
// and read again is the same grid, but for the two losses modelled below.

#include "fuzzcheck.h"
#include "gridfile.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

using Lines = QList<QStringList>;

constexpr char16_t ByteOrderMark = 0xFEFF;

// The text the reader sees: UTF-8 after an optional byte-order mark; a second
// mark is text.
QString decoded(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    QStringDecoder decoder(QStringConverter::Utf8, flags);
    return decoder.decode(view);
}

bool isStructural(QChar c)
{
    return c == u'"' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString withoutStructure(QStringView text)
{
    QString out;
    for (QChar c : text) {
        if (!isStructural(c))
            out += c;
    }
    return out;
}

Lines linesOf(const GridData& grid)
{
    Lines lines = grid.rows;
    if (!grid.header.isEmpty() || !lines.isEmpty())
        lines.prepend(grid.header);
    return lines;
}

// Lines end at CR LF, LF or CR, empty lines are skipped, cells end at TABs,
// and short lines are filled up with empty cells. Only right for quote-free text.
Lines plainSplit(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    Lines lines;
    qsizetype columns = 0;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        lines.append(line.split(u'\t'));
        columns = qMax(columns, lines.last().size());
    }
    for (QStringList& line : lines) {
        while (line.size() < columns)
            line.append(QString());
    }
    return lines;
}

bool isWrittenUnquoted(QStringView cell)
{
    for (QChar c : cell) {
        if (c.unicode() <= 0x20 || c == u'"')
            return false;
    }
    return true;
}

// Writing then reading loses only this: an unquoted first cell that starts
// with U+FEFF starts the file with the bytes of a byte-order mark, which the
// reader skips; and in a one-column grid an empty cell is written as an empty
// line, which the reader skips.
Lines afterRoundTrip(Lines lines, qsizetype columns)
{
    if (!lines.isEmpty() && !lines[0].isEmpty() && lines[0][0].startsWith(QChar(ByteOrderMark))
        && isWrittenUnquoted(lines[0][0]))
        lines[0][0].remove(0, 1);
    if (columns == 1)
        lines.removeIf([](const QStringList& line) { return line == QStringList{QString()}; });
    return lines;
}

QStringList withoutTrailingEmptyCells(QStringList line)
{
    while (!line.isEmpty() && line.last().isEmpty())
        line.removeLast();
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const GridData grid = parseGridFile(bytes);
    const qsizetype columns = grid.columnCount();
    const Lines lines = linesOf(grid);

    FUZZ_CHECK(grid.header.size() == columns);
    FUZZ_CHECK(!grid.header.isEmpty() || grid.rows.isEmpty());
    for (const QStringList& row : grid.rows)
        FUZZ_CHECK(row.size() == columns);

    // No text is lost: the characters other than quotes, TABs and line
    // breaks come out in the cells in file order.
    const QString text = decoded(bytes);
    QString cells;
    for (const QStringList& line : lines)
        cells += line.join(QString());
    FUZZ_CHECK(withoutStructure(cells) == withoutStructure(text));
    if (!text.contains(u'"'))
        FUZZ_CHECK(lines == plainSplit(text));

    // Written at its own width and read back.
    const QByteArray saved = serializeGridFile(grid.header, grid.rows, int(columns));
    const Lines expected = afterRoundTrip(lines, columns);
    const GridData reread = parseGridFile(saved);
    FUZZ_CHECK(linesOf(reread) == expected);
    if (expected == lines)
        FUZZ_CHECK(serializeGridFile(reread.header, reread.rows, reread.columnCount()) == saved);

    // Short lines are written as if filled up with empty cells.
    QStringList shortHeader = withoutTrailingEmptyCells(grid.header);
    Lines shortRows;
    for (const QStringList& row : grid.rows)
        shortRows.append(withoutTrailingEmptyCells(row));
    FUZZ_CHECK(serializeGridFile(shortHeader, shortRows, int(columns)) == saved);

    // A wider column count adds empty cells to every line; an empty grid
    // becomes one line of them.
    const qsizetype extra = 1 + qsizetype(size % 3);
    Lines widened = lines.isEmpty() ? Lines{QStringList()} : lines;
    for (QStringList& line : widened) {
        for (qsizetype i = 0; i < extra; ++i)
            line.append(QString());
    }
    const GridData wide = parseGridFile(serializeGridFile(grid.header, grid.rows, int(columns + extra)));
    FUZZ_CHECK(linesOf(wide) == afterRoundTrip(widened, columns + extra));
    return 0;
}
