/*
 * Checks GridModel: finding a row by the text in its first column, keeping a minimum width, and
 * comparing a run of cells with one line of text. Grid rows count the titles as row 0, so data
 * starts at row 1, and findRow() answers in these numbers or with -1. The look-up test fills a
 * grid, changes it through short step texts and then asks for rows, so an index that falls behind
 * an insert, edit or sort gives a wrong row.
 */
#include "gridmodel.h"

#include <QAbstractItemModelTester>
#include <QTest>

class TestGridModel : public QObject
{
    Q_OBJECT
private slots:
    void findRow_data();
    void findRow();
    void alwaysFourteenColumns();
    void cellsReadAs_data();
    void cellsReadAs();
};

namespace {

QStringList rowWith(const QString& key)
{
    QStringList r(14);
    r[0] = key;
    return r;
}

// Steps: "top:ID" inserts a row on top and writes ID into it, "set:ROW:ID"
// rewrites column 0 of a grid row, "sort" sorts by column 0.
void apply(GridModel& grid, const QString& step)
{
    const QStringList p = step.split(QLatin1Char(':'));
    if (p.at(0) == QLatin1String("top")) {
        // The new row lands at grid row 1, right below the titles, so that is the row the next
        // line has to write to.
        grid.insertTopRow();
        grid.editRow(1, [&](QStringList& row) { row[0] = p.at(1); });
    } else if (p.at(0) == QLatin1String("set")) {
        grid.editRow(p.at(1).toInt(), [&](QStringList& row) { row[0] = p.at(2); });
    } else if (p.at(0) == QLatin1String("sort")) {
        grid.sortRows(0);
    }
}

} // namespace

void TestGridModel::findRow_data()
{
    QTest::addColumn<QStringList>("rows");   // initial data rows (column 0)
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lookups"); // "text=row"

    QTest::newRow("new rows go on top") << QStringList() << QStringList{"top:0x100", "top:0x200", "top:0x300"}
                                        << QStringList{"0x300=1", "0x200=2", "0x100=3", "0x400=-1"};
    QTest::newRow("letter case does not matter")
        << QStringList() << QStringList{"top:0x7B0"} << QStringList{"0x7b0=1", "0X7B0=1"};
    // "Ä" and "ä" are the same letter, but "A" is another one: folding case does not strip the
    // umlaut.
    QTest::newRow("other letters fold too")
        << QStringList{"Äb", "0xc1"} << QStringList() << QStringList{"äB=1", "ÄB=1", "Ab=-1", "0XC1=2", "0xC1=2"};
    // Whole texts are compared, so neither the shorter "I" nor the longer "IDs" finds the title
    // "ID".
    QTest::newRow("the titles row counts")
        << QStringList() << QStringList() << QStringList{"ID=0", "id=0", "IDs=-1", "I=-1"};
    QTest::newRow("first of equal keys") << QStringList{"a", "b", "A"} << QStringList() << QStringList{"a=1", "b=2"};
    // After the step the rows read c, b, A. "a" must now lead to row 3, so the later holders of a
    // key may not be forgotten while the first one has it.
    QTest::newRow("renaming the first hands the key to the next")
        << QStringList{"a", "b", "A"} << QStringList{"set:1:c"} << QStringList{"a=3", "c=1", "b=2"};
    QTest::newRow("renaming a later duplicate keeps the first")
        << QStringList{"a", "b", "A"} << QStringList{"set:3:d"} << QStringList{"a=1", "d=3"};
    // "y" is now in rows 1 and 3, and the upper one wins although it got the key later; no row
    // holds "x" any more.
    QTest::newRow("a key moved above its first row takes over")
        << QStringList{"x", "b", "y"} << QStringList{"set:1:y"} << QStringList{"y=1", "x=-1"};
    QTest::newRow("sorting moves the index with the rows")
        << QStringList{"0x300", "0x100", "0x200"} << QStringList{"sort"}
        << QStringList{"0x100=1", "0x200=2", "0x300=3"};
    QTest::newRow("inserting on top shifts older rows")
        << QStringList{"0x300", "0x100"} << QStringList{"top:0x050"}
        << QStringList{"0x050=1", "0x300=2", "0x100=3"};
}

void TestGridModel::findRow()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lookups);

    GridModel grid;
    // The tester watches the model's signals from before the first setGrid() on and reports broken
    // item model rules as test failures, so the fill and the steps are checked too.
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<QStringList> data;
    for (const QString& key : rows)
        data << rowWith(key);
    QStringList header(14);
    header[0] = QStringLiteral("ID");
    grid.setGrid(header, data, 14);
    for (const QString& step : steps)
        apply(grid, step);
    for (const QString& lookup : lookups) {
        const QStringList p = lookup.split(QLatin1Char('='));
        QCOMPARE(grid.findRow(p.at(0)), p.at(1).toInt());
    }
}

void TestGridModel::alwaysFourteenColumns()
{
    GridModel grid;
    // Two titles, one cell and a width of 2 go in. The header and the row must come out padded to
    // fourteen, which is what makes column 13 writable below.
    grid.setGrid({"A", "B"}, {{"1"}}, 2);
    QCOMPARE(grid.columnCount(), 14);
    QCOMPARE(grid.header().size(), 14);
    QCOMPARE(grid.rows().constFirst().size(), 14);
    grid.setCell(1, 13, QStringLiteral("note"));
    QCOMPARE(grid.cell(1, 13), QStringLiteral("note"));
    // Fourteen is the minimum, not a fixed width: sixteen columns stay sixteen.
    grid.setGrid(QStringList(16), {}, 16);
    QCOMPARE(grid.columnCount(), 16);
}


void TestGridModel::cellsReadAs_data()
{
    QTest::addColumn<QStringList>("cells"); // columns 0.. of grid row 1; "~" stands for a tab
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");

    // The rows follow one reading: the cells of the range are joined with a blank between
    // neighbours, the result is trimmed at both ends, and the text must then match it exactly.
    const QStringList full{"0x1A4", "8", "0x00", "0x01", "0x02", "0x03", "0x04", "0x05", "0x06", "0x07"};
    const QStringList two{"0x039", "2", "0x00", "0x0C"};
    QTest::newRow("all ten cells") << full << "0x1A4 8 0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07" << true;
    QTest::newRow("one byte differs") << full << "0x1A4 8 0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x08" << false;
    QTest::newRow("text beyond the last cell")
        << full << "0x1A4 8 0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08" << false;
    QTest::newRow("letter case counts") << full << "0x1a4 8 0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07" << false;
    // Four cells are filled; the empty ones up to column 9 add blanks at the end, which the
    // trimming removes.
    QTest::newRow("empty cells at the end are trimmed") << two << "0x039 2 0x00 0x0C" << true;
    QTest::newRow("text longer than the row") << two << "0x039 2 0x00 0x0C 0x01" << false;
    QTest::newRow("text shorter than the row") << two << "0x039 2 0x00" << false;
    QTest::newRow("text cut inside a cell") << two << "0x039 2 0x00 0x0" << false;
    // The trimming applies to the cells and not to the text, so a blank at its end is a
    // difference.
    QTest::newRow("text ending in a blank") << two << "0x039 2 0x00 0x0C " << false;
    QTest::newRow("empty cells at the start are trimmed") << QStringList{"", "", "8", "0x00"} << "8 0x00" << true;
    // The blanks before and after the empty cell meet, which gives two in a row.
    QTest::newRow("an empty cell inside leaves two spaces")
        << QStringList{"0x100", "", "0x01"} << "0x100  0x01" << true;
    QTest::newRow("two spaces are not one") << QStringList{"0x100", "", "0x01"} << "0x100 0x01" << false;
    QTest::newRow("blanks at the ends of cells") << QStringList{"~ 0x100", "1", "0x01~"} << "0x100 1 0x01" << true;
    // The tab ends its cell but lies inside the joined line, where trimming does not reach it.
    QTest::newRow("blanks inside are kept") << QStringList{"0x100~", "1"} << "0x100~ 1" << true;
    QTest::newRow("blank cells read as nothing") << QStringList{" ", "~"} << "" << true;
    QTest::newRow("nothing is not a cell") << QStringList{"", "0x01"} << "" << false;
    QTest::newRow("a blank cell is not a text") << QStringList{" "} << "x" << false;
}

void TestGridModel::cellsReadAs()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, text);
    QFETCH(bool, reads);

    QStringList row(14);
    for (int c = 0; c < cells.size(); ++c)
        row[c] = QString(cells.at(c)).replace(QLatin1Char('~'), QLatin1Char('\t'));
    text.replace(QLatin1Char('~'), QLatin1Char('\t'));
    GridModel grid;
    grid.setGrid(QStringList(14), {row}, 14);
    // Columns 0 to 9 are both included: the tenth cell of "full" sits in column 9.
    QCOMPARE(grid.cellsReadAs(1, 0, 9, text), reads);
    // Rows that do not exist read as nothing.
    QCOMPARE(grid.cellsReadAs(2, 0, 9, text), text.isEmpty());
    QCOMPARE(grid.cellsReadAs(-1, 0, 9, text), text.isEmpty());
}

QTEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
