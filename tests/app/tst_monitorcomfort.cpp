// The value monitor page from the keyboard and at the window sizes users
// have: F2 and Enter open a cell's name or note box, Shift+F10 and the Menu
// key open the titles' menu, and the figures stay row for row beside the grid
// without hiding its first bytes. Frames come from the virtual adapter.
#include "gridmodel.h"
#include "monitorviews.h"
#include "windowrig.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

namespace {

const QString A = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
const char* const kFigureActions[] = {"framesColumn", "rateColumn", "periodColumn", "sinceColumn"};

// The window connected to the adapter, listening on the value monitor page.
struct MonitorRig : WindowRig
{
    bool listen(QSize size = QSize(TForm1::kDesignWidth, TForm1::kDesignHeight))
    {
        form->resize(size);
        control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(control<QWidget>(*form, "valuesmonitortab"));
        if (!ready())
            return false;
        click(control<QPushButton>(*form, "valuemonitoron"));
        return true;
    }
    // Frames of `count` identifiers, waited for until the grid has them all.
    bool receive(int count)
    {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("0x%1 2 0x01 0x02")
                         .arg(0x100 + i, 3, 16, QLatin1Char('0'))
                         .toUpper()
                         .replace("0X", "0x");
        sendLines(lines);
        return QTest::qWaitFor([&] { return gridModel(*form)->gridRowCount() == count + 1; }, 5000);
    }
    void showFigures()
    {
        for (const char* name : kFigureActions)
            if (!control<QAction>(*form, name)->isChecked())
                control<QAction>(*form, name)->trigger();
    }
    QTableView* grid() const { return control<QTableView>(*form, "StringGrid1"); }
    QTableView* figures() const { return control<QTableView>(*form, "idFigures"); }
};

QRect globalRect(QTableView* view, int row, int column)
{
    const QRect rect = view->visualRect(view->model()->index(row, column));
    return QRect(view->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

QRect globalViewport(QTableView* view)
{
    return QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
}

// How the grid's and the figures' rows stand apart at the current scroll
// position, empty when the topmost and the bottommost rows shown by the
// grid are beside their figures at the same height and wholly inside both.
QString rowsApart(QTableView* grid, QTableView* figures)
{
    const int top = grid->rowAt(0);
    const int bottom = grid->rowAt(grid->viewport()->height() - 1) < 0 ? grid->model()->rowCount() - 1
                                                                       : grid->rowAt(grid->viewport()->height() - 1);
    if (top < 0)
        return QStringLiteral("no rows shown");
    for (int row : {top, bottom}) {
        const QRect inGrid = globalRect(grid, row, GridModel::kIdColumn);
        const QRect inFigures = globalRect(figures, row, FiguresModel::Frames);
        if (inGrid.top() != inFigures.top() || inGrid.height() != inFigures.height())
            return QStringLiteral("row %1: grid %2+%3, figures %4+%5")
                .arg(row)
                .arg(inGrid.top())
                .arg(inGrid.height())
                .arg(inFigures.top())
                .arg(inFigures.height());
        // A row cut by the top or the bottom edge is cut alike in both.
        const bool gridWhole = globalViewport(grid).contains(inGrid);
        const bool figuresWhole = globalViewport(figures).contains(inFigures);
        if (gridWhole != figuresWhole)
            return QStringLiteral("row %1 whole in the grid: %2, in the figures: %3")
                .arg(row)
                .arg(gridWhole)
                .arg(figuresWhole);
    }
    return QString();
}

// Lets the views lay out what changed: they do so in passes of the event loop.
void settle()
{
    QTest::qWait(200);
}

}  // namespace

class TestMonitorComfort : public QObject
{
    Q_OBJECT
private slots:
    void keysOpenTheCellsBox_data();
    void keysOpenTheCellsBox();
    void keysOpenTheTitlesMenu_data();
    void keysOpenTheTitlesMenu();
    void figuresRowForRow_data();
    void figuresRowForRow();
    void gridKeepsItsFirstBytesBesideTheFigures();
};

void TestMonitorComfort::keysOpenTheCellsBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("dialog");  // caption, line break, prompt; empty: no box
    QTest::addColumn<QString>("cell");    // after the answer "typed"
    QTest::addColumn<QString>("file");    // written; empty: none

    const QString name = QStringLiteral("Change the name of the ID\nPlease select simple name for this ID 0x281");
    const QString note1 = QStringLiteral("Change Note 1\nEnter simple note for this ID: 0x281");
    const QString note2 = QStringLiteral("Change Note 2\nEnter note for the full message: ") + A;
    const int none = Qt::NoModifier;
    const int keypad = Qt::KeypadModifier;
    const struct
    {
        const char* name;
        int key;
        int modifiers;
    } keys[] = {{"F2", Qt::Key_F2, none}, {"Return", Qt::Key_Return, none}, {"keypad Enter", Qt::Key_Enter, keypad}};
    for (const auto& k : keys) {
        QTest::addRow("%s on Name", k.name) << k.key << k.modifiers << int(GridModel::kNameColumn) << name << "typed"
                                            << "ids/0x281.id";
        QTest::addRow("%s on Note 1", k.name)
            << k.key << k.modifiers << int(GridModel::kNote1Column) << note1 << "typed"
            << "notes/0x281note1.id";
        // Named by the row's frame, as after a double click's first click.
        QTest::addRow("%s on Note 2", k.name)
            << k.key << k.modifiers << int(GridModel::kNote2Column) << note2 << "typed"
            << "notes/" + A + "note2.id";
        QTest::addRow("%s on a byte", k.name) << k.key << k.modifiers << GridModel::byteColumn(3) << ""
                                              << "0x03"
                                              << "";
        QTest::addRow("%s on the ID", k.name) << k.key << k.modifiers << int(GridModel::kIdColumn) << ""
                                              << "0x281"
                                              << "";
    }
    QTest::newRow("Ctrl+Return on Name") << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                         << int(GridModel::kNameColumn) << ""
                                         << ""
                                         << "";
}

void TestMonitorComfort::keysOpenTheCellsBox()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, column);
    QFETCH(QString, dialog);
    QFETCH(QString, cell);
    QFETCH(QString, file);

    MonitorRig rig;
    QVERIFY(rig.listen());
    rig.sendLines({A});
    QTRY_COMPARE(gridModel(*rig.form)->gridRowCount(), 2);
    // Moved there by keys, not by a click: the command line holds nothing of the row.
    QTableView* grid = rig.grid();
    grid->setFocus();
    grid->selectionModel()->setCurrentIndex(grid->model()->index(0, column), QItemSelectionModel::ClearAndSelect);
    auto* command = control<QLineEdit>(*rig.form, "newcommand");
    const QString commandBefore = command->text();
    QVERIFY(commandBefore != A);
    rig.dialogs.inputAnswers = {QStringLiteral("typed")};

    QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(rig.dialogs.texts(QStringLiteral("input")), dialog.isEmpty() ? QStringList() : QStringList{dialog});
    QCOMPARE(gridModel(*rig.form)->cell(1, column), cell);
    const QStringList written = QDir(rig.folder.file(QStringLiteral("ids"))).entryList(QDir::Files) +
                                QDir(rig.folder.file(QStringLiteral("notes"))).entryList(QDir::Files);
    if (file.isEmpty()) {
        QCOMPARE(written, QStringList());
        QCOMPARE(command->text(), commandBefore);
    } else {
        QCOMPARE(written.size(), 1);
        QCOMPARE(rig.folder.read(file), QByteArray("typed\r\n"));
    }
    QVERIFY(rig.dialogs.errors().isEmpty());
}

void TestMonitorComfort::keysOpenTheTitlesMenu_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    for (const char* view : {"StringGrid1", "idFigures"}) {
        QTest::addRow("Shift+F10 on %s", view) << view << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::addRow("Menu key on %s", view) << view << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
}

void TestMonitorComfort::keysOpenTheTitlesMenu()
{
    QFETCH(QString, view);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    MonitorRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.receive(3));
    // The figures shown, their period column off.
    rig.showFigures();
    control<QAction>(*rig.form, "periodColumn")->trigger();
    auto* target = control<QTableView>(*rig.form, view);
    QVERIFY(target->isVisible());
    QTableView* grid = rig.grid();
    grid->selectionModel()->setCurrentIndex(grid->model()->index(1, 3), QItemSelectionModel::ClearAndSelect);
    target->setFocus();
    const QList<QAction*> titlesMenu = grid->horizontalHeader()->actions();

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions(), titlesMenu);
    QCOMPARE(menu->actions(), rig.figures()->horizontalHeader()->actions());
    // Ready for the keys: the first entry is active, Down and Up move, Enter picks.
    QCOMPARE(menu->activeAction(), titlesMenu.constFirst());
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Up);
    QCOMPARE(menu->activeAction(), control<QAction>(*rig.form, "rateColumn"));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(!control<QAction>(*rig.form, "rateColumn")->isChecked());
    QVERIFY(rig.figures()->isColumnHidden(FiguresModel::Rate));
    QVERIFY(!rig.figures()->isColumnHidden(FiguresModel::Frames));

    // Escape closes it and changes nothing.
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(control<QAction>(*rig.form, "framesColumn")->isChecked());
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void TestMonitorComfort::figuresRowForRow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("autoSize");

    QTest::newRow("1920x1000 after Auto Size") << QSize(1920, 1000) << true;
    QTest::newRow("1024x768 after Auto Size") << QSize(1024, 768) << true;
    // The grid at its designed column widths scrolls sideways, the figures do not.
    QTest::newRow("1920x1000 as designed") << QSize(1920, 1000) << false;
    QTest::newRow("1024x768 as designed") << QSize(1024, 768) << false;
}

void TestMonitorComfort::figuresRowForRow()
{
    QFETCH(QSize, window);
    QFETCH(bool, autoSize);

    MonitorRig rig;
    QVERIFY(rig.listen(window));
    rig.showFigures();
    QVERIFY(rig.receive(80));
    if (autoSize)
        rig.click(control<QPushButton>(*rig.form, "sizeauto"));
    QTableView* grid = rig.grid();
    QTableView* figures = rig.figures();
    QScrollBar* bar = grid->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);

    // Each check once the views have laid out what changed: a view left
    // behind for good fails it, one on its way does not pass it.
    for (const int part : {0, 1, 2}) {
        bar->setValue(bar->maximum() * part / 3);
        settle();
        QCOMPARE(figures->viewport()->height(), grid->viewport()->height());
        QCOMPARE(rowsApart(grid, figures), QString());
    }
    // At the end: the last row and its figures, wholly in view.
    grid->scrollToBottom();
    settle();
    QCOMPARE(rowsApart(grid, figures), QString());
    const int last = grid->model()->rowCount() - 1;
    const QRect inGrid = globalRect(grid, last, GridModel::kIdColumn);
    const QRect inFigures = globalRect(figures, last, FiguresModel::Frames);
    QCOMPARE(inGrid.top(), inFigures.top());
    QVERIFY2(globalViewport(grid).contains(inGrid), qPrintable(QStringLiteral("grid row at %1").arg(inGrid.top())));
    QVERIFY2(globalViewport(figures).contains(inFigures),
             qPrintable(QStringLiteral("figures row at %1").arg(inFigures.top())));
}

// At 1024 x 768 the figures leave the grid its identifier, length and first
// four bytes; every figure can still be scrolled into view.
void TestMonitorComfort::gridKeepsItsFirstBytesBesideTheFigures()
{
    MonitorRig rig;
    QVERIFY(rig.listen(QSize(1024, 768)));
    rig.showFigures();
    rig.sendLines({A, QStringLiteral("0x7DF 8 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF")});
    QTRY_COMPARE(gridModel(*rig.form)->gridRowCount(), 3);
    QTableView* figures = rig.figures();
    QTRY_VERIFY(!figures->model()->index(0, FiguresModel::Frames).data().toString().isEmpty());
    rig.click(control<QPushButton>(*rig.form, "sizeauto"));
    settle();
    QTableView* grid = rig.grid();

    const auto wholeIn = [](QTableView* view, int column) {
        const int left = view->columnViewportPosition(column);
        return left >= 0 && left + view->columnWidth(column) <= view->viewport()->width();
    };
    for (int column : {int(GridModel::kIdColumn), int(GridModel::kLengthColumn), GridModel::byteColumn(1),
                       GridModel::byteColumn(2), GridModel::byteColumn(3), GridModel::byteColumn(4)})
        QVERIFY2(wholeIn(grid, column), qPrintable(QStringLiteral("column %1 at %2 + %3 in %4")
                                                       .arg(column)
                                                       .arg(grid->columnViewportPosition(column))
                                                       .arg(grid->columnWidth(column))
                                                       .arg(grid->viewport()->width())));
    // Scrolled through sideways, the figures show each of their columns whole.
    QVERIFY(figures->isVisible());
    QScrollBar* sideways = figures->horizontalScrollBar();
    if (sideways->maximum() > 0)
        QVERIFY(sideways->isVisible());
    for (int c = 0; c < FiguresModel::ColumnCount; ++c) {
        figures->scrollTo(figures->model()->index(0, c));
        settle();
        QVERIFY2(wholeIn(figures, c), qPrintable(QStringLiteral("figures column %1").arg(c)));
    }
}

QTEST_MAIN(TestMonitorComfort)
#include "tst_monitorcomfort.moc"
