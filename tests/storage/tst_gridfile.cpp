/*
 * Pins down the tab-separated grid format byte by byte, for writing, reading and both in turn. The
 * tables feed serializeGridFile and parseGridFile with literal input and compare the result
 * exactly, so a row's expected value is the format's definition for that case. The round trip
 * passes the writer's bytes straight to the reader and so checks that the two agree on quoting.
 * The last test goes through a real file in a temporary folder and also covers a file that does
 * not exist.
 */
#include "gridfile.h"

#include <QTemporaryDir>
#include <QTest>

using Rows = QList<QStringList>;

// QtTest finds the private slots by name: one ending in _data fills the table for the slot without
// the suffix, which then runs once per table row. The two names have to be changed together.
class TestGridFile : public QObject
{
    Q_OBJECT

private slots:
    void writer_data();
    void writer();
    void reader_data();
    void reader();
    void roundTrip_data();
    void roundTrip();
    void saveAndLoad();
};

void TestGridFile::writer_data()
{
    // QFETCH in writer() looks these columns up by name and type, and the rows below fill them in
    // this order.
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain cells, CR LF after every line")
        << QStringList{"Name", "Id"} << Rows{{"speed", "0x281"}} << 2
        << QByteArray("Name\tId\r\nspeed\t0x281\r\n");
    QTest::newRow("space is quoted")
        << QStringList{"a b"} << Rows{} << 1 << QByteArray("\"a b\"\r\n");
    QTest::newRow("single space")
        << QStringList{" "} << Rows{} << 1 << QByteArray("\" \"\r\n");
    QTest::newRow("tab is quoted")
        << QStringList{"a\tb"} << Rows{} << 1 << QByteArray("\"a\tb\"\r\n");
    // Both inner quotes are doubled and a pair is put around the cell, which is why the line ends
    // in three quotes.
    QTest::newRow("quote doubled")
        << QStringList{"say \"hi\""} << Rows{} << 1 << QByteArray("\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("lone quote")
        << QStringList{"\""} << Rows{} << 1 << QByteArray("\"\"\"\"\r\n");
    QTest::newRow("CR LF inside cell")
        << QStringList{"l1\r\nl2"} << Rows{} << 1 << QByteArray("\"l1\r\nl2\"\r\n");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x01b
    // would be one character.
    QTest::newRow("control character")
        << QStringList{QStringLiteral("a\x01" "b")} << Rows{} << 1
        << QByteArray("\"a\x01" "b\"\r\n");
    QTest::newRow("unit separator 0x1F is quoted")
        << QStringList{QStringLiteral("a\x1F")} << Rows{} << 1 << QByteArray("\"a\x1F\"\r\n");
    // The length of 5 counts quote, NUL, quote, CR and LF. Without it the QByteArray would end at
    // the NUL.
    QTest::newRow("NUL is quoted")
        << QStringList{QString(QChar(u'\0'))} << Rows{} << 1
        << QByteArray("\"\0\"\r\n", 5);
    QTest::newRow("DEL 0x7F is not quoted")
        << QStringList{QStringLiteral("a\x7F")} << Rows{} << 1 << QByteArray("a\x7F\r\n");
    QTest::newRow("non-ASCII as UTF-8, no BOM, not quoted")
        << QStringList{QStringLiteral(u"Ä€")} << Rows{} << 1
        << QByteArray("\xC3\x84\xE2\x82\xAC\r\n");
    // Three empty cells give two tabs and no quotes, so the number of cells shows only in the
    // number of tabs.
    QTest::newRow("empty cells written as they stand")
        << QStringList{"", "x", ""} << Rows{{"", "", ""}} << 3
        << QByteArray("\tx\t\r\n\t\t\r\n");
    QTest::newRow("short rows padded to column count")
        << QStringList{"h1", "h2", "h3"} << Rows{{"a"}, {}} << 3
        << QByteArray("h1\th2\th3\r\na\t\t\r\n\t\t\r\n");
    QTest::newRow("short header padded to column count")
        << QStringList{"h1"} << Rows{{"a", "b"}} << 3
        << QByteArray("h1\t\t\r\na\tb\t\r\n");
    // The column count is a minimum: 1 is passed, but the row has three cells, so the header is
    // padded to three as well and gets two tabs.
    QTest::newRow("longer row widens every line, nothing dropped")
        << QStringList{"h1"} << Rows{{"a", "b", "c"}} << 1
        << QByteArray("h1\t\t\r\na\tb\tc\r\n");
}

void TestGridFile::writer()
{
    QFETCH(QStringList, header);
    QFETCH(Rows, rows);
    QFETCH(int, columnCount);
    QFETCH(QByteArray, expected);
    QCOMPARE(serializeGridFile(header, rows, columnCount), expected);
}

void TestGridFile::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("columnCount");

    QTest::newRow("CR LF lines")
        << QByteArray("h1\th2\r\na\tb\r\nc\td\r\n")
        << QStringList{"h1", "h2"} << Rows{{"a", "b"}, {"c", "d"}} << 2;
    QTest::newRow("LF lines, no final break")
        << QByteArray("h1\th2\na\tb")
        << QStringList{"h1", "h2"} << Rows{{"a", "b"}} << 2;
    QTest::newRow("CR-only lines")
        << QByteArray("h1\th2\ra\tb\rc\td\r")
        << QStringList{"h1", "h2"} << Rows{{"a", "b"}, {"c", "d"}} << 2;
    // CR, LF and CR LF may alternate within one file; CR LF counts as a single break, otherwise an
    // empty line would follow b.
    QTest::newRow("mixed line ends")
        << QByteArray("h\ra\nb\r\nc")
        << QStringList{"h"} << Rows{{"a"}, {"b"}, {"c"}} << 1;
    QTest::newRow("UTF-8 BOM skipped")
        << QByteArray("\xEF\xBB\xBFh1\th2\r\n\xC3\x84\tb\r\n")
        << QStringList{"h1", "h2"} << Rows{{QStringLiteral(u"Ä"), "b"}} << 2;
    // Only the first three bytes are taken as the mark. The same bytes again decode to U+FEFF and
    // stay in the first header cell.
    QTest::newRow("a second BOM is text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFh1\th2\r\n")
        << QStringList{QStringLiteral(u"\uFEFFh1"), "h2"} << Rows{} << 2;
    // Empty lines are dropped before the header too, so the header is the first line with content,
    // not the first line of the file.
    QTest::newRow("empty lines skipped")
        << QByteArray("\r\n\nh\r\n\r\n\ra\n\n\r\nb\r\n\r\n")
        << QStringList{"h"} << Rows{{"a"}, {"b"}} << 1;
    QTest::newRow("doubled quotes inside quotes")
        << QByteArray("\"say \"\"hi\"\"\"\t\"\"\"\"\r\n")
        << QStringList{"say \"hi\"", "\""} << Rows{} << 2;
    QTest::newRow("quoted separators and spaces")
        << QByteArray("\"a\tb\"\t\" \"\r\n")
        << QStringList{"a\tb", " "} << Rows{} << 2;
    // Breaks inside quotes come back as written, without being turned into one kind, so a cell
    // keeps its CR, LF or CR LF.
    QTest::newRow("line breaks inside quotes belong to the field")
        << QByteArray("h\r\n\"l1\r\nl2\"\r\n\"x\ny\"\r\n\"p\rq\"\r\n")
        << QStringList{"h"} << Rows{{"l1\r\nl2"}, {"x\ny"}, {"p\rq"}} << 1;
    QTest::newRow("empty line inside quotes is kept")
        << QByteArray("h\r\n\"a\r\n\r\nb\"\r\n")
        << QStringList{"h"} << Rows{{"a\r\n\r\nb"}} << 1;
    // The two quotes make the difference: the cell is empty, but the line is not, so it is kept as
    // a row.
    QTest::newRow("quoted empty field is a row, not an empty line")
        << QByteArray("h\r\n\"\"\r\n")
        << QStringList{"h"} << Rows{{""}} << 1;
    // The third line has four cells, so the width is 4 and the header and the shorter rows are
    // filled up with empty cells. The leading tab of the last line makes its first cell empty.
    QTest::newRow("ragged rows take the longest line's width")
        << QByteArray("h1\th2\r\na\r\nb\tc\td\te\r\n\tf\r\n")
        << QStringList{"h1", "h2", "", ""}
        << Rows{{"a", "", "", ""}, {"b", "c", "d", "e"}, {"", "f", "", ""}} << 4;
    QTest::newRow("tab at line end opens an empty field")
        << QByteArray("a\t\r\n")
        << QStringList{"a", ""} << Rows{} << 2;
    QTest::newRow("quote inside an unquoted field is literal")
        << QByteArray("ab\"c\td\"\r\n")
        << QStringList{"ab\"c", "d\""} << Rows{} << 2;
    // In the second line the doubled quote gives one quote, the quote after r closes the field,
    // and s"t is then added literally: q"rs"t.
    QTest::newRow("text after closing quote is appended")
        << QByteArray("\"ab\"cd\tx\r\n\"q\"\"r\"s\"t\r\n")
        << QStringList{"abcd", "x"} << Rows{{"q\"rs\"t", ""}} << 2;
    // The open quote swallows the breaks and the tab after it, so the line with c and d becomes
    // part of the cell instead of a row. The header is padded to the two columns of that row.
    QTest::newRow("unterminated quote runs to end of file")
        << QByteArray("h\r\na\t\"b\r\nc\td\r\n")
        << QStringList{"h", ""} << Rows{{"a", "b\r\nc\td\r\n"}} << 2;
    QTest::newRow("empty input")
        << QByteArray() << QStringList{} << Rows{} << 0;
    QTest::newRow("only BOM and line breaks")
        << QByteArray("\xEF\xBB\xBF\r\n\n") << QStringList{} << Rows{} << 0;
}

void TestGridFile::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, header);
    QFETCH(Rows, rows);
    QFETCH(int, columnCount);

    const GridData grid = parseGridFile(bytes);
    QCOMPARE(grid.header, header);
    QCOMPARE(grid.rows, rows);
    QCOMPARE(grid.columnCount(), columnCount);
}

void TestGridFile::roundTrip_data()
{
    // There is no column count here because roundTrip() takes it from the header. The rows must be
    // as wide as the header, since padding would make them differ from what was put in.
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("names with spaces, CR LF and quotes")
        << QStringList{"Name", "Comment", "Id"}
        << Rows{{"engine speed", "line 1\r\nline 2", "0x281"},
                {"say \"hi\"", "\"", " "},
                {"", "tab\there", QStringLiteral(u"Grüße €")},
                {"lone\rcr", "lf\nonly", "end\r\n"}};
    QTest::newRow("single column")
        << QStringList{"only"} << Rows{{"a b"}, {"\"q\""}, {"x"}};
}

void TestGridFile::roundTrip()
{
    QFETCH(QStringList, header);
    QFETCH(Rows, rows);

    const GridData grid = parseGridFile(serializeGridFile(header, rows, int(header.size())));
    QCOMPARE(grid.header, header);
    QCOMPARE(grid.rows, rows);
    QCOMPARE(grid.columnCount(), int(header.size()));
}

void TestGridFile::saveAndLoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("grid.vmf");
    const QStringList header{"Name", "Value"};
    // The second row is one cell short on purpose: it is padded to the width of 2 on the way
    // through the file and comes back with an empty second cell.
    const Rows rows{{"with space", "x\r\ny"}, {"plain"}};

    saveGridFile(path, header, rows, 2);
    const GridData grid = loadGridFile(path);
    QCOMPARE(grid.header, header);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    QCOMPARE(grid.rows, (Rows{{"with space", "x\r\ny"}, {"plain", ""}}));

    // A missing file has to be reported by an exception, so that it can't be mistaken for an empty
    // grid.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, loadGridFile(dir.filePath("missing.vmf")));
}

// A QCoreApplication is enough here, so the test runs without a display. The .moc file is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestGridFile)
#include "tst_gridfile.moc"
