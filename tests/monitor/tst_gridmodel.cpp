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
    QTest::newRow("the titles row counts") << QStringList() << QStringList() << QStringList{"ID=0", "id=0"};
    QTest::newRow("first of equal keys") << QStringList{"a", "b", "A"} << QStringList() << QStringList{"a=1", "b=2"};
    QTest::newRow("renaming the first hands the key to the next")
        << QStringList{"a", "b", "A"} << QStringList{"set:1:c"} << QStringList{"a=3", "c=1", "b=2"};
    QTest::newRow("renaming a later duplicate keeps the first")
        << QStringList{"a", "b", "A"} << QStringList{"set:3:d"} << QStringList{"a=1", "d=3"};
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
    grid.setGrid({"A", "B"}, {{"1"}}, 2);
    QCOMPARE(grid.columnCount(), 14);
    QCOMPARE(grid.header().size(), 14);
    QCOMPARE(grid.rows().constFirst().size(), 14);
    grid.setCell(1, 13, QStringLiteral("note"));
    QCOMPARE(grid.cell(1, 13), QStringLiteral("note"));
    grid.setGrid(QStringList(16), {}, 16);
    QCOMPARE(grid.columnCount(), 16);
}

QTEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
