// The value monitor page: row click, annotation dialogs and files, sorting,
// Auto Size and Clear All with its archive; links, FIFOs and other things
// that are no note files among the names and notes.
#include "annotationstore.h"
#include "filesizelimit.h"
#include "gridfile.h"
#include "gridmodel.h"
#include "linelistmodel.h"
#include "programfolder.h"
#include "scripteddialogs.h"
#include "tform1.h"
#include "hostileentry.h"
#include "seriallink.h"
#include "watchdog.h"
#include "windowrig.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <thread>

namespace {

// A frame with all eight bytes, which fills the ten frame cells of a row. It also serves as part
// of a file name, since note 2 is filed under the whole frame.
const QString A = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");

// Builds a grid row of 14 cells: identifier, length, eight bytes, marker (column 10), name (11),
// note 1 (12) and note 2 (13).
QStringList row(const QString& frame, const QString& name = QString(), const QString& note1 = QString(),
                const QString& note2 = QString())
{
    QStringList cells = frame.split(QLatin1Char(' '));
    // Pads short frames so that the later columns keep their places: "0x3A0 2 0x10 0x20" gives
    // four cells and gets six empty ones.
    cells.resize(10);
    cells << QStringLiteral(" ") << name << note1 << note2;
    return cells;
}

// The main window on a temporary program folder, with the value monitor page in front and no
// adapter behind it; rows are put straight into the grid. Tests that need traffic use WindowRig
// instead.
struct Page
{
    // Qt's own dialogs instead of scripted answers when `real` is given.
    explicit Page(int parts = TestProgramFolder::Everything, Dialogs* real = nullptr) : folder(parts)
    {
        form = std::make_unique<TForm1>(folder.path(), real ? real : &dialogs);
        // Forgets dialogs shown while the window was being built, so a test counts only those it
        // causes itself.
        dialogs.shown.clear();
        form->show();
        // The page must be the current one, since the tests below click into its cells.
        control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(control<QWidget>(*form, "valuesmonitortab"));
    }
    void setRows(const QList<QStringList>& rows)
    {
        // Keeps the titles and replaces only the rows below them.
        gridModel(*form)->setGrid(gridModel(*form)->header(), rows, 14);
    }
    // Grid rows count the titles row as 0, as cell() does, while the model's indexes start at the
    // first data row: grid row 1 is index row 0.
    QPoint cellCentre(int gridRow, int column)
    {
        const QModelIndex index = gridModel(*form)->index(gridRow - 1, column);
        // Scrolls first, because the rectangle is relative to the viewport and a cell out of view
        // would give a point that cannot be clicked.
        control<QTableView>(*form, "StringGrid1")->scrollTo(index);
        return control<QTableView>(*form, "StringGrid1")->visualRect(index).center();
    }
    void clickCell(int gridRow, int column)
    {
        QTest::mouseClick(control<QTableView>(*form, "StringGrid1")->viewport(), Qt::LeftButton, {}, cellCentre(gridRow, column));
    }
    // A click comes before the double click, as with a real mouse, so the row click's work runs
    // first. Both use one point, computed once.
    void doubleClickCell(int gridRow, int column)
    {
        const QPoint at = cellCentre(gridRow, column);
        QTest::mouseClick(control<QTableView>(*form, "StringGrid1")->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(control<QTableView>(*form, "StringGrid1")->viewport(), Qt::LeftButton, {}, at);
    }
    // Sorted by name, which for names starting with the date and time is also the order in time.
    QStringList archives() const
    {
        return QDir(folder.file(QStringLiteral("templates")))
            .entryList({QStringLiteral("*temp.vmf")}, QDir::Files, QDir::Name);
    }

    // Declared before the window, and so destroyed after it: the window is given the folder's path
    // and a pointer to the dialogs.
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

} // namespace

class TestValueMonitor : public QObject
{
    Q_OBJECT
private slots:
    void rowClickLoadsComposerAndSelectsId();
    void shortRowClick();
    void doubleClick_data();
    void doubleClick();
    void annotationDialogShowsItsTitle_data();
    void annotationDialogShowsItsTitle();
    void changedCellSizedAsAutoSize_data();
    void changedCellSizedAsAutoSize();
    void annotationWriteFailures_data();
    void annotationWriteFailures();
    void sort_data();
    void sort();
    void autoSize();
    void clearAllArchivesAndReloads();
    void clearAllTwiceInOneSecondKeepsBoth();
    void clearAllFailures();
    void fullDiskKeepsOldFiles();
    void entriesThatAreNoFiles_data();
    void entriesThatAreNoFiles();
    void noWriteThroughLinks_data();
    void noWriteThroughLinks();
    void fifoRenamedOverNoteDuringFlood();
};

// One click on a row has to do several things: put the frame into the command line, fill the
// composer in decimal, select the identifier in the list and show its name in the group's title.
void TestValueMonitor::rowClickLoadsComposerAndSelectsId()
{
    Page page;
    page.folder.write(QStringLiteral("ids/0x281.id"), "Engine speed\r\n");
    page.setRows({row(QStringLiteral("0x3A0 2 0x10 0x20")), row(A, QStringLiteral("Engine speed\r\n"))});
    listModel(*page.form, "idlist")->append(QStringLiteral("0x100"));
    listModel(*page.form, "idlist")->append(QStringLiteral("0x281"));

    // Grid row 2 is the second data row, the one with frame A.
    page.clickCell(2, 4);
    QCOMPARE(control<QLineEdit>(*page.form, "newcommand")->text(), A);
    // 0x281 is 641, padded to four digits; the bytes are padded to three, so 0x08 becomes "008".
    QCOMPARE(control<QLineEdit>(*page.form, "idmsg")->text(), QStringLiteral("0641"));
    QCOMPARE(control<QLineEdit>(*page.form, "hexmsg8")->text(), QStringLiteral("008"));
    const QModelIndexList selected = control<QAbstractItemView>(*page.form, "idlist")->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    // Row 1 of the list is the second entry, 0x281. Entry 0x100 before it shows that the match
    // goes by text and not by position.
    QCOMPARE(selected.constFirst().row(), 1);
    // The stored name ends in a line break, which must not get into the title.
    QCOMPARE(control<QGroupBox>(*page.form, "GroupBox1")->title(), QStringLiteral("ID: Engine speed"));
    QVERIFY(page.dialogs.shown.isEmpty());
}

// A frame of two bytes: the composer's remaining fields must read 000, and with no such identifier
// in the list nothing gets selected.
void TestValueMonitor::shortRowClick()
{
    Page page;
    page.setRows({row(QStringLiteral("0x3A0 2 0x10 0x20"))});
    page.clickCell(1, 0);
    // Ten cells joined by spaces: the empty byte cells leave spaces behind.
    QCOMPARE(control<QLineEdit>(*page.form, "newcommand")->text(), QStringLiteral("0x3A0 2 0x10 0x20      "));
    QCOMPARE(control<QLineEdit>(*page.form, "idmsg")->text(), QStringLiteral("0928"));
    QCOMPARE(control<QLineEdit>(*page.form, "hexmsg2")->text(), QStringLiteral("032"));
    QCOMPARE(control<QLineEdit>(*page.form, "hexmsg3")->text(), QStringLiteral("000"));
    QCOMPARE(control<QAbstractItemView>(*page.form, "idlist")->selectionModel()->selectedRows().size(), 0);
}

// The cases cover the three columns that open a dialog and two that do not. Together they pin down
// which file is written and with which line endings.
void TestValueMonitor::doubleClick_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("answers");  // empty: cancel
    QTest::addColumn<QString>("dialog");        // caption, line break, prompt; empty: no dialog
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("name") << 11 << QStringList{"Engine speed"}
                          << "Change the name of the ID\nPlease select simple name for this ID 0x281"
                          << "Engine speed" << "ids/0x281.id" << QByteArray("Engine speed\r\n");
    // Cancelling is no way back here: the cell becomes empty and an empty file is still made.
    QTest::newRow("cancelled name still writes the file")
        << 11 << QStringList() << "Change the name of the ID\nPlease select simple name for this ID 0x281" << ""
        << "ids/0x281.id" << QByteArray("");
    QTest::newRow("note 1") << 12 << QStringList{"rpm / 4"}
                            << "Change Note 1\nEnter simple note for this ID: 0x281" << "rpm / 4"
                            << "notes/0x281note1.id" << QByteArray("rpm / 4\r\n");
    // The cell keeps the plain line break, while the file gets a carriage return before it and a
    // line ending after the last line.
    QTest::newRow("note 2 is named by the whole frame")
        << 13 << QStringList{"idle\nwarm"} << "Change Note 2\nEnter note for the full message: " + A << "idle\nwarm"
        << "notes/" + A + "note2.id" << QByteArray("idle\r\nwarm\r\n");
    // Column 5 holds the fourth byte, as the bytes start at column 2.
    QTest::newRow("data column: no dialog") << 5 << QStringList{"x"} << "" << "0x04" << "" << QByteArray();
    QTest::newRow("marker column: no dialog") << 10 << QStringList{"x"} << "" << " " << "" << QByteArray();
}

void TestValueMonitor::doubleClick()
{
    QFETCH(int, column);
    QFETCH(QStringList, answers);
    QFETCH(QString, dialog);
    QFETCH(QString, cell);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);

    Page page;
    page.setRows({row(A)});
    // Must be set before the double click, since the dialog is opened and answered within it.
    page.dialogs.inputAnswers = answers;
    page.doubleClickCell(1, column);

    QCOMPARE(page.dialogs.texts(QStringLiteral("input")), dialog.isEmpty() ? QStringList() : QStringList{dialog});
    QCOMPARE(gridModel(*page.form)->cell(1, column), cell);
    // Both folders are listed, so a file written into the wrong one or a second file beside the
    // right one is found.
    const QStringList written = QDir(page.folder.file(QStringLiteral("ids"))).entryList(QDir::Files)
                                + QDir(page.folder.file(QStringLiteral("notes"))).entryList(QDir::Files);
    if (file.isEmpty()) {
        QVERIFY(written.isEmpty());
    } else {
        QCOMPARE(written.size(), 1);
        QVERIFY(QFile::exists(page.folder.file(file)));
        QCOMPARE(page.folder.read(file), bytes);
    }
    QVERIFY(page.dialogs.errors().isEmpty());
}

void TestValueMonitor::annotationDialogShowsItsTitle_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("caption");

    // These captions are also the texts whose widths are measured, so a renamed dialog needs its
    // new title here.
    QTest::newRow("name") << 11 << "Change the name of the ID";
    QTest::newRow("note 1") << 12 << "Change Note 1";
    QTest::newRow("note 2") << 13 << "Change Note 2";
}

// Qt's input box, opened by a double click: wide enough for its title in the
// title bar's font beside the bar's icon and buttons, and for its prompt.
void TestValueMonitor::annotationDialogShowsItsTitle()
{
    QFETCH(int, column);
    QFETCH(QString, caption);

    // Declared before the page, so that it outlives the window that uses it.
    QtDialogs qtDialogs;
    Page page(TestProgramFolder::Everything, &qtDialogs);
    page.setRows({row(A)});
    QString title;
    QString prompt;
    QFont font;
    int width = 0;
    QTimer poll;
    poll.setInterval(10);
    // The double click does not return while the box is open, so a timer running in the box's own
    // event loop has to read its values and close it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // Waits until the box is shown, since its width is not settled before that.
        if (!box || !box->isVisible())
            return;
        poll.stop();
        title = box->windowTitle();
        prompt = box->labelText();
        font = box->font();
        width = box->width();
        // Without this the modal box would stay open and the test would hang in the double click.
        box->reject();
    });
    poll.start();
    page.doubleClickCell(1, column);

    // If no box came up, the title is still empty and the test fails here.
    QCOMPARE(title, caption);
    // The window icon and three buttons take at least a line height square each.
    const QFontMetrics titleFont(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const int forTitle = titleFont.horizontalAdvance(caption) + 4 * titleFont.height();
    QVERIFY2(width >= forTitle, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(forTitle)));
    QVERIFY(width >= QFontMetrics(font).horizontalAdvance(prompt));
}

void TestValueMonitor::changedCellSizedAsAutoSize_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("name") << 11;
    QTest::newRow("note 1") << 12;
    QTest::newRow("note 2") << 13;
}

// An edited cell must widen its column to exactly the width that Auto Size would choose.
void TestValueMonitor::changedCellSizedAsAutoSize()
{
    QFETCH(int, column);

    Page page;
    page.setRows({row(A, QStringLiteral("Wheel"), QStringLiteral("a"), QStringLiteral("b"))});
    // Sizes the column to the short texts first, so that there is a width to grow from.
    control<QPushButton>(*page.form, "sizeauto")->click();
    const int before = control<QTableView>(*page.form, "StringGrid1")->columnWidth(column);
    page.dialogs.inputAnswers = {QStringLiteral("Wheel speed front left, in 1/100 km/h")};
    page.doubleClickCell(1, column);
    const int edited = control<QTableView>(*page.form, "StringGrid1")->columnWidth(column);
    QVERIFY2(edited > before, qPrintable(QStringLiteral("%1 <= %2").arg(edited).arg(before)));
    // Pressed again with the new text in place: the column must not move by a single pixel.
    control<QPushButton>(*page.form, "sizeauto")->click();
    QCOMPARE(edited, control<QTableView>(*page.form, "StringGrid1")->columnWidth(column));
}

// Two ways for writing a name to fail: the folder for it is missing, or the identifier contains a
// slash and would turn the file name into a path.
void TestValueMonitor::annotationWriteFailures_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("error");

    QTest::newRow("no ids folder") << (TestProgramFolder::Everything & ~TestProgramFolder::Ids) << "0x281"
                                   << "Unable to create file";
    QTest::newRow("name that would leave the folder") << int(TestProgramFolder::Everything) << "0x/.."
                                                      << "Refusing file name";
}

void TestValueMonitor::annotationWriteFailures()
{
    QFETCH(int, parts);
    QFETCH(QString, id);
    QFETCH(QString, error);

    Page page(parts);
    QStringList cells = row(A);
    cells[0] = id;
    page.setRows({cells});
    page.dialogs.inputAnswers = {QStringLiteral("Engine speed")};
    page.doubleClickCell(1, 11);
    QCOMPARE(page.dialogs.errors().size(), 1);
    QVERIFY2(page.dialogs.errors().constFirst().startsWith(error), qPrintable(page.dialogs.errors().constFirst()));
    // The grid takes the new name although it could not be stored; only the error box tells the
    // user so.
    QCOMPARE(gridModel(*page.form)->cell(1, 11), QStringLiteral("Engine speed"));
    // Neither a folder inside ids nor a file above it may come from the slash and dots in the
    // identifier.
    QVERIFY(!QFile::exists(page.folder.file(QStringLiteral("ids/0x"))));
    QVERIFY(!QFile::exists(page.folder.file(QStringLiteral("..id"))));
}

void TestValueMonitor::sort_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("sorted");  // lower-cased, since equal keys may come in any order

    // Compared as texts, "0x0FF" comes before "0x100". The two spellings of 0x7B0 count as equal.
    QTest::newRow("by ID: texts, not numbers") << "Button4" << QStringList{"0x7B0", "0x100", "0x0FF", "0x7b0"}
                                               << QStringList{"0x0ff", "0x100", "0x7b0", "0x7b0"};
    // Case is ignored, so "A" comes before "b", and a text comes before a longer one that starts
    // with it: "a" before "a long".
    QTest::newRow("by name: empty first, digits before letters, no case")
        << "Button12" << QStringList{"b", "", "A", "1x", "a long"}
        << QStringList{"", "1x", "a", "a long", "b"};
    // In UTF-8 the letter Ö takes bytes above those of the plain letters, so it lands behind Z,
    // not near O as in a dictionary.
    QTest::newRow("UTF-8 byte order") << "Button12" << QStringList{"Ölpumpe", "Zylinder", "Abgas"}
                                      << QStringList{"abgas", "zylinder", "ölpumpe"};
    // With no data rows the click must simply leave everything as it is.
    QTest::newRow("only the titles row") << "Button4" << QStringList() << QStringList();
}

// Sorts by one column and checks besides the order that the other cells of a row have moved with
// it.
void TestValueMonitor::sort()
{
    QFETCH(QString, button);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, sorted);

    Page page;
    const int column = button == QLatin1String("Button4") ? 0 : 11;
    QList<QStringList> rows;
    for (int i = 0; i < keys.size(); ++i) {
        QStringList r = row(A, QStringLiteral("name"));
        r[column] = keys.at(i);
        // Note 1 carries the row's original position. If a sorted row shows 2 here, its key must
        // be keys.at(2), with the spelling unchanged.
        r[12] = QString::number(i);  // whole rows move
        rows << r;
    }
    page.setRows(rows);
    const QStringList header = gridModel(*page.form)->header();
    page.form->findChild<QPushButton*>(button)->click();

    QCOMPARE(gridModel(*page.form)->header(), header);
    QStringList got;
    // Starts at 1 to pass over the titles row, whose place is checked separately above.
    for (int r = 1; r < gridModel(*page.form)->gridRowCount(); ++r) {
        got << gridModel(*page.form)->cell(r, column).toLower();
        const int original = gridModel(*page.form)->cell(r, 12).toInt();
        QCOMPARE(gridModel(*page.form)->cell(r, column), keys.at(original));
    }
    QCOMPARE(got, sorted);
}

void TestValueMonitor::autoSize()
{
    Page page;
    const QString longName = QStringLiteral("A rather long name for an identifier");
    page.setRows({row(A, longName)});
    // Far too narrow on purpose, so that the width measured afterwards can only come from the
    // button.
    control<QTableView>(*page.form, "StringGrid1")->setColumnWidth(11, 20);
    control<QPushButton>(*page.form, "sizeauto")->click();
    const int needed = control<QTableView>(*page.form, "StringGrid1")->fontMetrics().horizontalAdvance(longName);
    QVERIFY2(control<QTableView>(*page.form, "StringGrid1")->columnWidth(11) >= needed, qPrintable(QString::number(needed)));
    // Column 0 holds short identifiers, so here the title can decide the width; it has a font of
    // its own, hence the header's metrics.
    const int header = control<QTableView>(*page.form, "StringGrid1")->horizontalHeader()->fontMetrics().horizontalAdvance(
        gridModel(*page.form)->header().at(0));
    QVERIFY(control<QTableView>(*page.form, "StringGrid1")->columnWidth(0) >= header);
}

// The grid is emptied and what it held is kept in an archive file, which is loaded again and must
// match cell for cell.
void TestValueMonitor::clearAllArchivesAndReloads()
{
    Page page;
    // Quotes, a tab, a line break, a blank and empty cells: the texts that a file with separated
    // cells could most easily garble.
    const QList<QStringList> rows{row(A, QStringLiteral("Engine speed\r\n"), QStringLiteral("say \"hi\""),
                                      QStringLiteral("idle\twarm")),
                                  row(QStringLiteral("0x3A0 2 0x10 0x20"), QStringLiteral("two words"))};
    page.setRows(rows);
    const QStringList header = gridModel(*page.form)->header();
    control<QPushButton>(*page.form, "Button6")->click();

    // One grid row means that just the titles are left.
    QCOMPARE(gridModel(*page.form)->gridRowCount(), 1);
    QCOMPARE(gridModel(*page.form)->header(), header);
    const QStringList archives = page.archives();
    QCOMPARE(archives.size(), 1);
    // Fourteen digits for date and time, without separators, before the fixed ending.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{14}temp\\.vmf$")).match(archives.constFirst()).hasMatch());
    const GridData archived = loadGridFile(page.folder.file(QStringLiteral("templates/") + archives.constFirst()));
    QCOMPARE(archived.header, header);
    QCOMPARE(archived.rows, rows);
    QVERIFY(page.dialogs.shown.isEmpty());
}

// Archive names are only as fine as a second, so a second click within it must find another name
// and not overwrite the first archive.
void TestValueMonitor::clearAllTwiceInOneSecondKeepsBoth()
{
    Page page;
    page.setRows({row(A)});
    // Twice within one second, unless the clock turns over in between.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QDateTime start = QDateTime::currentDateTime();
        // Filled again for each attempt, because the clicks of the attempt before have emptied the
        // grid.
        page.setRows({row(A)});
        // Archives of an earlier attempt are removed, so that the count below is that of the last
        // attempt alone.
        for (const QString& name : page.archives())
            QFile::remove(page.folder.file(QStringLiteral("templates/") + name));
        control<QPushButton>(*page.form, "Button6")->click();
        control<QPushButton>(*page.form, "Button6")->click();
        // Both clicks fell into one second, which is the case wanted; otherwise it is tried again,
        // three times at most.
        if (start.toSecsSinceEpoch() == QDateTime::currentDateTime().toSecsSinceEpoch())
            break;
    }
    const QStringList archives = page.archives();
    QCOMPARE(archives.size(), 2);
    QVERIFY(archives.at(1).endsWith(QLatin1String("temp.vmf")));
    QVERIFY(archives.at(0) < archives.at(1));
    // The first keeps the grid's data; the second holds the emptied grid.
    QCOMPARE(loadGridFile(page.folder.file(QStringLiteral("templates/") + archives.at(0))).rows.size(), 1);
    QCOMPARE(loadGridFile(page.folder.file(QStringLiteral("templates/") + archives.at(1))).rows.size(), 0);
}

// Whichever step fails, the grid must keep its rows: one data row plus the titles makes two.
void TestValueMonitor::clearAllFailures()
{
    {
        Page page;
        page.setRows({row(A)});
        // Without the folder no archive can be written, so clearing must stop before the data is
        // lost.
        QDir(page.folder.file(QStringLiteral("templates"))).removeRecursively();
        control<QPushButton>(*page.form, "Button6")->click();
        QCOMPARE(page.dialogs.errors().size(), 1);
        QVERIFY(page.dialogs.errors().constFirst().startsWith(QLatin1String("Unable to create file")));
        QCOMPARE(gridModel(*page.form)->gridRowCount(), 2);
    }
    {
        Page page;
        page.setRows({row(A)});
        // Here the archive is written first and the template for the empty grid is missing
        // afterwards, so one archive exists although the grid was not cleared.
        QFile::remove(page.folder.file(QStringLiteral("templates/empty.vmf")));
        control<QPushButton>(*page.form, "Button6")->click();
        QCOMPARE(page.dialogs.errors().size(), 1);
        QVERIFY(page.dialogs.errors().constFirst().startsWith(QLatin1String("Unable to open file")));
        QCOMPARE(page.archives().size(), 1);
        QCOMPARE(gridModel(*page.form)->gridRowCount(), 2);
    }
}

void TestValueMonitor::fullDiskKeepsOldFiles()
{
    // A write that fails part way, as on a full disk: the error box, and the
    // file that was there before as it was, with nothing half-written.
    Page page;
    page.folder.write(QStringLiteral("ids/0x281.id"), "Old name\r\n");
    page.setRows({row(A)});
    // 8192 characters are twice what the limit below allows, so the write breaks off part way.
    page.dialogs.inputAnswers = {QString(8192, QLatin1Char('n'))};
    {
        // The limit lives only inside the braces, around the one action that is to fail; the
        // checks afterwards run without it.
        const FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        page.doubleClickCell(1, 11);
    }
    QCOMPARE(page.dialogs.errors().size(), 1);
    QVERIFY2(page.dialogs.errors().constFirst().startsWith(QLatin1String("Unable to create file")),
             qPrintable(page.dialogs.errors().constFirst()));
    QCOMPARE(page.folder.read(QStringLiteral("ids/0x281.id")), QByteArray("Old name\r\n"));
    // Hidden files are listed as well, so a temporary file left beside the old one would be
    // noticed.
    QCOMPARE(QDir(page.folder.file(QStringLiteral("ids"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"0x281.id"});

    page.dialogs.shown.clear();
    {
        // 16 bytes are too few even for the titles row, so the archive cannot be completed.
        const FileSizeLimit limit(16);
        QVERIFY(limit.ok());
        control<QPushButton>(*page.form, "Button6")->click();
    }
    QCOMPARE(page.dialogs.errors().size(), 1);
    QVERIFY(page.archives().isEmpty());
    QCOMPARE(QDir(page.folder.file(QStringLiteral("templates"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"empty.vmf"});
    // Nothing was archived, so nothing may be cleared.
    QCOMPARE(gridModel(*page.form)->gridRowCount(), 2);
}

namespace {
// A two-byte frame for the tests with real traffic; its note 2 file is named by exactly this text.
const QString F = QStringLiteral("0x281 2 0x01 0x02");

// The same frame again and again, as fast as the program reads.
class RepeatSource : public TrafficSource
{
public:
    // Does not run dry by itself: the test that uses it has to stop the traffic.
    bool next(QByteArray& line) override
    {
        line = F.toLatin1();
        return true;
    }
};
} // namespace

// Entries that are links, pipes, folders or too large, placed where a name or note is looked up.
// Each case gives the cell expected and the notice for the status line.
void TestValueMonitor::entriesThatAreNoFiles_data()
{
    QTest::addColumn<QString>("entry");  // in the program folder
    QTest::addColumn<QString>("kind");   // see makeHostileEntry
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("notice");  // what the status line says before the counters; empty: nothing

    const QString note1 = QStringLiteral("notes/0x281note1.id");
    const QString aLink = QStringLiteral("Ignored %1: a link, not a regular file");
    QTest::newRow("link to a FIFO") << note1 << "fifo link" << 12 << "" << aLink.arg(note1);
    QTest::newRow("link to /dev/zero") << note1 << "zero link" << 12 << "" << aLink.arg(note1);
    QTest::newRow("dangling link") << "ids/0x281.id" << "dangling link" << 11 << "" << aLink.arg("ids/0x281.id");
    QTest::newRow("link to a file outside") << "ids/0x281.id" << "outside link" << 11 << ""
                                            << aLink.arg("ids/0x281.id");
    QTest::newRow("FIFO") << note1 << "fifo" << 12 << "" << "Ignored " + note1 + ": a FIFO, not a regular file";
    QTest::newRow("folder named like a note")
        << note1 << "folder" << 12 << "" << "Ignored " + note1 + ": a folder, not a regular file";
    QTest::newRow("note 2 as a link to a FIFO")
        << "notes/" + F + "note2.id" << "fifo link" << 13 << "" << aLink.arg("notes/" + F + "note2.id");
    // The file is cut, not refused: the cell holds its first 1024 * 1024 = 1048576 characters.
    QTest::newRow("file over 1 MiB: its first 1 MiB")
        << note1 << "big" << 12 << QString(1024 * 1024, QLatin1Char('n'))
        << "Read only the first 1 MiB of " + note1;
    // The rule is about the entries and not the folder: the notes folder itself may be a link, and
    // then files are read through it without a notice.
    QTest::newRow("notes folder kept elsewhere") << "notes" << "folder link" << 12 << "kept elsewhere\r\n" << "";
}

void TestValueMonitor::entriesThatAreNoFiles()
{
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(int, column);
    QFETCH(QString, cell);
    QFETCH(QString, notice);

    WindowRig rig;
    QTemporaryDir outside;
    // Made before connecting, so it is in place when the first frame has its name and notes looked
    // up.
    QVERIFY(makeHostileEntry(kind, rig.folder.file(entry), outside.path()));
    QVERIFY(rig.ready());
    // Listens before any frame is sent; a notice given earlier than that would be missed in the
    // count.
    QSignalSpy notices(control<AnnotationStore>(*rig.form, "annotations"), SIGNAL(notice(QString)));
    rig.click(control<QPushButton>(*rig.form, "valuemonitoron"));
    {
        // The line after it is handled too: the window goes on.
        const Watchdog watchdog(QTest::currentDataTag());
        rig.sendLines({F, QStringLiteral("0x300 1 0xAA")});
        // Grid row 0 is the titles row, so a row that was found has a number above 0.
        QTRY_VERIFY_WITH_TIMEOUT(gridModel(*rig.form)->findRow(QStringLiteral("0x300")) > 0, 5000);
    }
    const int row = gridModel(*rig.form)->findRow(QStringLiteral("0x281"));
    QVERIFY(row > 0);
    QCOMPARE(gridModel(*rig.form)->cell(row, column), cell);
    // Said once, and still there after the counters were rewritten.
    const QString counters = QStringLiteral("MSGs: 0 IDs: 2 Filters: 0");
    if (notice.isEmpty()) {
        QCOMPARE(notices.count(), 0);
        QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), counters);
    } else {
        // Exactly one notice, which stays in front of the counters, three blanks apart.
        QCOMPARE(notices.count(), 1);
        QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), notice + QStringLiteral("   ") + counters);
    }
    QVERIFY(rig.dialogs.errors().isEmpty());
    // The file outside keeps its nine bytes.
    QCOMPARE(QFile(outside.filePath(QStringLiteral("outside.txt"))).size(), 9);
}

// The same kinds of entries, now in the way of a note being written. The last column is the
// wording used in the error box.
void TestValueMonitor::noWriteThroughLinks_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("what");  // as the error box names it; empty: written

    QTest::newRow("name, link to a file outside") << "ids/0x281.id" << "outside link" << 11 << "a link";
    QTest::newRow("name, dangling link") << "ids/0x281.id" << "dangling link" << 11 << "a link";
    QTest::newRow("note 1, link to a file outside") << "notes/0x281note1.id" << "outside link" << 12 << "a link";
    QTest::newRow("note 1, link to a FIFO") << "notes/0x281note1.id" << "fifo link" << 12 << "a link";
    QTest::newRow("note 2, link to a file outside") << "notes/" + A + "note2.id" << "outside link" << 13 << "a link";
    QTest::newRow("note 1, a folder") << "notes/0x281note1.id" << "folder" << 12 << "a folder";
    QTest::newRow("note 1, a FIFO") << "notes/0x281note1.id" << "fifo" << 12 << "a FIFO";
    // As when reading, a link in place of the whole folder is accepted.
    QTest::newRow("notes folder kept elsewhere") << "notes" << "folder link" << 12 << "";
}

// An edit must not reach through a link or replace something that is no file. The cell changes
// either way, and the error box names what was in the way.
void TestValueMonitor::noWriteThroughLinks()
{
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(int, column);
    QFETCH(QString, what);

    Page page;
    QTemporaryDir outside;
    QVERIFY(makeHostileEntry(kind, page.folder.file(entry), outside.path()));
    page.setRows({row(A)});
    page.dialogs.inputAnswers = {QStringLiteral("New text")};
    {
        // Opening a FIFO for writing can block as well, and the double click would then not
        // return.
        const Watchdog watchdog(QTest::currentDataTag());
        page.doubleClickCell(1, column);
    }
    QCOMPARE(gridModel(*page.form)->cell(1, column), QStringLiteral("New text"));

    if (what.isEmpty()) {
        QVERIFY(page.dialogs.errors().isEmpty());
        QCOMPARE(page.folder.read(QStringLiteral("notes/0x281note1.id")), QByteArray("New text\r\n"));
        // The folder must still be the link it was, not a new folder put in its place.
        QVERIFY(QFileInfo(page.folder.file(QStringLiteral("notes"))).isSymLink());
        return;
    }
    const QString path = QFileInfo(page.folder.file(entry)).absoluteFilePath();
    QCOMPARE(page.dialogs.errors(),
             QStringList{QStringLiteral("Refusing to write \"%1\": it is %2, not a regular file").arg(path, what)});
    // Nothing outside changed or made, and nothing left behind inside.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             kind == QLatin1String("fifo link") ? QStringList({"fifo", "outside.txt"}) : QStringList{"outside.txt"});
    QCOMPARE(QFile(outside.filePath(QStringLiteral("outside.txt"))).size(), 9);
    const QFileInfo info(page.folder.file(entry));
    // The entry alone is left in its folder, so neither a temporary file nor a second note was
    // made.
    QCOMPARE(QDir(info.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{info.fileName()});
    // The entry is still of its own kind: a refused write must not have turned a link into a file.
    QCOMPARE(info.isSymLink(), what == QLatin1String("a link"));
}

void TestValueMonitor::fifoRenamedOverNoteDuringFlood()
{
    // A note file replaced by a FIFO while its frame floods in: lines that
    // were already waiting are handled before the folder's change is.
    WindowRig rig;
    const QString note = QStringLiteral("notes/") + F + QStringLiteral("note2.id");
    rig.folder.write(note, "idle\r\n");
    const QByteArray fifo = QFile::encodeName(rig.folder.file(QStringLiteral("fifo")));
    // Made inside the program folder, so that the rename below stays within one file system and
    // replaces the note in one step.
    QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
    // Source, start and pacing are set before the connection is opened, because the flood begins
    // with it.
    rig.adapter.setTrafficSource(std::make_unique<RepeatSource>());
    rig.adapter.setTrafficStart(VirtualAdapter::TrafficStart::Immediately);
    rig.adapter.setPacing(Pacer::Mode::Unpaced);
    rig.click(control<QPushButton>(*rig.form, "valuemonitoron"));
    QSignalSpy notices(control<AnnotationStore>(*rig.form, "annotations"), SIGNAL(notice(QString)));
    QVERIFY(rig.openSilently());
    // No current row in the grid: note 2 is looked up for every frame.
    QTRY_COMPARE(gridModel(*rig.form)->cell(1, 13), QStringLiteral("idle\r\n"));

    {
        const Watchdog watchdog("FIFO renamed over a note");
        // From another thread, so that it lands while the window is busy
        // with the flood.
        std::thread renamer([&] {
            // A short delay, so that the rename falls into the wait below, while frames are being
            // handled.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ::rename(fifo.constData(), QFile::encodeName(rig.folder.file(note)).constData());
        });
        const qint64 before = control<SerialLink>(*rig.form, "Serial")->linesRead();
        QTest::qWait(100);
        // A thread object still joinable when destroyed ends the program, so it is joined before
        // the first check that can leave the function.
        renamer.join();
        // Another 5000 lines must get through: a read stuck on the FIFO would stop the count and
        // trip the watchdog.
        QTRY_VERIFY_WITH_TIMEOUT(control<SerialLink>(*rig.form, "Serial")->linesRead() > before + 5000, 20000);
    }
    // Stopped before the checks, so that they look at a window no longer under the flood.
    rig.adapter.stopTraffic();
    QCOMPARE(gridModel(*rig.form)->cell(1, 13), QString());
    // One notice although the note is looked up for every frame; otherwise the flood would bring
    // thousands.
    QCOMPARE(notices.count(), 1);
    // Only the beginning is compared, as the number of messages behind it differs from run to run.
    QVERIFY2(control<QLabel>(*rig.form, "Statusbar")->text().startsWith(QStringLiteral("Ignored ") + note
                                                    + QStringLiteral(": a FIFO, not a regular file   MSGs: ")),
             qPrintable(control<QLabel>(*rig.form, "Statusbar")->text()));
    QVERIFY(rig.dialogs.errors().isEmpty());
}

QTEST_MAIN(TestValueMonitor)
#include "tst_valuemonitor.moc"
