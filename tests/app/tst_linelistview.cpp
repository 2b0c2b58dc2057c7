// LineListView over a small list model in a shown window, driven by QTest
// mouse and key events: geometry, selection, navigation, scrolling, model
// changes, signals and painting.
#include "linelistview.h"
#include "imagecompare.h"
#include "stylepictures.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <algorithm>

namespace {

// Each text carries the row number it had when it was made, so a test can still recognise a row
// after insertions have moved it. A count of 0 gives an empty list.
QStringList numbered(int count, const QString& prefix = QStringLiteral("line "))
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

// Rows arrive with their text, as in the application's list model (a
// QStringListModel inserts empty rows and fills them in afterwards).
class TextModel : public QAbstractListModel
{
public:
    // The list is flat, so a valid parent, which would be one of the rows, has no children.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_lines.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // checkIndex turns away invalid indexes and rows past the end, so the at() below stays
        // within m_lines.
        if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return QVariant();
        return m_lines.at(index.row());
    }
    void setLines(const QStringList& lines)
    {
        // A reset tells the view that every earlier index is void, so selection and current row do
        // not survive setLines, unlike insert and remove.
        beginResetModel();
        m_lines = lines;
        endResetModel();
    }
    void insert(int row, const QStringList& lines)
    {
        // The last row announced is inclusive: two lines inserted at row 4 are announced as rows 4
        // to 5. An empty list would announce a last row before the first, so callers pass at least
        // one line.
        beginInsertRows(QModelIndex(), row, row + int(lines.size()) - 1);
        for (int i = 0; i < lines.size(); ++i)
            m_lines.insert(row + i, lines.at(i));
        endInsertRows();
    }
    void append(const QString& line) { insert(int(m_lines.size()), {line}); }
    void remove(int row, int count)
    {
        // The range is inclusive here too: row 495 with count 30 announces rows 495 to 524. The
        // count must be at least 1 and the rows must exist.
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        m_lines.remove(row, count);
        endRemoveRows();
    }
    // Replaces the text of an existing row and announces that row alone. The row count stays the
    // same, so a view learns of a new width only through dataChanged.
    void setText(int row, const QString& text)
    {
        m_lines[row] = text;
        emit dataChanged(index(row), index(row), {Qt::DisplayRole});
    }

private:
    QStringList m_lines;
};

// Counts the events of the given types an object receives.
class EventCount : public QObject
{
public:
    // Counting starts with construction, so a test creates the counter after its setup to leave
    // the setup's events out. The watched object must still exist at that moment.
    EventCount(QObject* watched, QList<QEvent::Type> types) : m_types(std::move(types))
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The event is counted before the watched object handles it, and returning false lets it
        // go on, so counting does not change what the object does.
        count += m_types.contains(event->type()) ? 1 : 0;
        return false;
    }

private:
    QList<QEvent::Type> m_types;
};

// Has one more row to give, once asked.
class FetchingModel : public TextModel
{
public:
    // Says yes for the root alone, and only until the one extra row has been handed over.
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !fetched; }
    void fetchMore(const QModelIndex&) override
    {
        // The flag is set before the row is appended: the append emits the insertion signals, and
        // a view that asks canFetchMore in answer to them must already be told no, or it could
        // fetch again.
        fetched = true;
        append(QStringLiteral("fetched"));
    }
    // Public so that a test can hold fetching back by setting it, and allow it again by clearing
    // it.
    bool fetched = false;
};

// Exposes the offset the view uses for its geometry.
class ProbedView : public LineListView
{
public:
    using LineListView::verticalOffset;
};

// A model and a shown view for one test. A test first waits in exposed() and then calls settle()
// where it needs the scroll bar's range to be current; the constructor does neither.
struct Rig
{
    explicit Rig(int rows, QAbstractItemView::SelectionMode mode = QAbstractItemView::ExtendedSelection)
    {
        model.setLines(numbered(rows));
        view.setModel(&model);
        view.setSelectionMode(mode);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The size matters to the tests: eight rows must fit with some room below them, while a
        // hundred or more must need scrolling.
        view.resize(320, 240);
        view.show();
        view.activateWindow();
        view.setFocus();
    }
    // Returns false if the window does not appear within Qt's default time, so the result belongs
    // in a QVERIFY.
    bool exposed() { return QTest::qWaitForWindowExposed(&view); }
    // Runs the queued scroll-range update (one event-loop pass).
    void settle() { QCoreApplication::processEvents(); }
    QModelIndex index(int row) const { return model.index(row); }
    // The point is in viewport coordinates at the present scroll position, so it goes stale as
    // soon as the view scrolls.
    QPoint centreOf(int row) const { return view.visualRect(model.index(row)).center(); }
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        // The row is brought into view first, because the click is sent to a point in the
        // viewport. centreOf must therefore be evaluated after this call.
        view.scrollTo(index(row));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, centreOf(row));
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& i : view.selectionModel()->selectedRows())
            rows << i.row();
        // The selection model gives no promise of row order, for instance after Ctrl-clicks, so
        // the rows are sorted before they are compared with a list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Gives -1 when there is no current index.
    int currentRow() const { return view.selectionModel()->currentIndex().row(); }
    int expectedVerticalMaximum() const
    {
        // The scroll bar counts pixels, not rows: 100 rows of 17 pixels in a viewport 238 high
        // give 1700 - 238 = 1462. Rows that all fit give 0 rather than a negative maximum.
        return std::max(0, model.rowCount() * view.rowHeight() - view.viewport()->height());
    }
    bool rowFullyVisible(int row) const
    {
        // QRect::bottom() is the last pixel inside the rectangle, so a row touching the lower edge
        // has a bottom of height - 1 and still counts as fully visible. The horizontal position
        // plays no part.
        const QRect rect = view.visualRect(index(row));
        return rect.top() >= 0 && rect.bottom() < view.viewport()->height();
    }

    // The model is declared before the view, so it is built first and destroyed last, and the view
    // does not outlive the rows it shows.
    TextModel model;
    ProbedView view;
};

// Both ends are included, so range(3, 6) has four rows. With first above last the result is empty,
// so callers put the ends in order.
QList<int> range(int first, int last)
{
    QList<int> rows;
    for (int r = first; r <= last; ++r)
        rows << r;
    return rows;
}

} // namespace

// The class has no data members, so nothing carries over from one test to the next. Qt Test runs a
// test function once for each row that the slot of the same name with _data supplies.
class TestLineListView : public QObject
{
    Q_OBJECT
private slots:
    void geometryRoundTrip_data();
    void geometryRoundTrip();
    void rowHeightFollowsFont_data();
    void rowHeightFollowsFont();
    void mouseSelection_data();
    void mouseSelection();
    void keyboardNavigation_data();
    void keyboardNavigation();
    void scrollToHints_data();
    void scrollToHints();
    void insertionsKeepSelection_data();
    void insertionsKeepSelection();
    void scrollToNewestWhileAppending();
    void removalAndReset_data();
    void removalAndReset();
    void horizontalRangeFollowsLongestRow_data();
    void horizontalRangeFollowsLongestRow();
    void clickSignals_data();
    void clickSignals();
    void paintsSelectionAndText();
    void scrollBarsDrawnAsTheStyleDraws();
    void hiddenListCatchesUpWhenShown_data();
    void hiddenListCatchesUpWhenShown();
    void newRowsNeedNoTimerOfTheView_data();
    void newRowsNeedNoTimerOfTheView();
};

void TestLineListView::geometryRoundTrip_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("probe");
    // Scroll bar value as topRow * rowHeight + extraPixels; topRow -1: the end.
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("extraPixels");

    QTest::newRow("first row") << 1000 << 0 << 0 << 0;
    QTest::newRow("second row") << 1000 << 1 << 0 << 0;
    QTest::newRow("middle row at the top") << 1000 << 500 << 500 << 0;
    // Row 500 loses its top 7 pixels, so row 501 starts at the row height minus 7. This catches
    // geometry that rounds the offset to whole rows.
    QTest::newRow("middle row, scrolled by part of a row") << 1000 << 501 << 500 << 7;
    QTest::newRow("last row, scrolled to the end") << 1000 << 999 << -1 << 0;
    QTest::newRow("only row") << 1 << 0 << 0 << 0;
    // Offsets run into the millions of pixels here, 17,000,000 at 17 pixels a row, which would
    // show a loss of precision or a narrow type in the row arithmetic.
    QTest::newRow("last of a million") << 1000000 << 999999 << -1 << 0;
}

void TestLineListView::geometryRoundTrip()
{
    QFETCH(int, rows);
    QFETCH(int, probe);
    QFETCH(int, topRow);
    QFETCH(int, extraPixels);
    Rig rig(rows);
    QVERIFY(rig.exposed());
    // The range update is queued, so the scroll bar's maximum cannot be trusted before this pass.
    // A stale, smaller maximum would also clamp the setValue below.
    rig.settle();
    const int h = rig.view.rowHeight();
    QScrollBar* bar = rig.view.verticalScrollBar();
    QCOMPARE(bar->maximum(), rig.expectedVerticalMaximum());
    bar->setValue(topRow < 0 ? bar->maximum() : topRow * h + extraPixels);
    QCOMPARE(rig.view.verticalOffset(), bar->value());

    const QRect rect = rig.view.visualRect(rig.index(probe));
    QCOMPARE(rect.top(), probe * h - bar->value());
    QCOMPARE(rect.height(), h);
    QCOMPARE(rect.left(), 0);
    // A row reaches at least across the viewport, however short its text, so a click to the right
    // of the text still hits it.
    QVERIFY(rect.width() >= rig.view.viewport()->width());
    QVERIFY(rig.view.viewport()->rect().intersects(rect));

    // The rectangle's top, centre and bottom map back to the row, the pixels
    // just outside it to the neighbouring rows.
    const int x = rig.view.viewport()->width() / 2;
    QCOMPARE(rig.view.indexAt(QPoint(x, rect.top())).row(), probe);
    QCOMPARE(rig.view.indexAt(rect.center()).row(), probe);
    QCOMPARE(rig.view.indexAt(QPoint(x, rect.bottom())).row(), probe);
    // Below the last row there is no row, which is expected as -1. For other rows the next one
    // must answer, even where the point lies just outside the viewport.
    const QModelIndex below = rig.view.indexAt(QPoint(x, rect.bottom() + 1));
    QCOMPARE(below.isValid() ? below.row() : -1, probe + 1 < rows ? probe + 1 : -1);
    // For row 0, probe - 1 is itself -1, the value for no row. With row 500 at the top the point
    // has y = -1, and row 499 is still expected: indexAt is not cut off at the viewport's upper
    // edge.
    const QModelIndex above = rig.view.indexAt(QPoint(x, rect.top() - 1));
    QCOMPARE(above.isValid() ? above.row() : -1, probe - 1);
    QVERIFY(!rig.view.indexAt(QPoint(-1, rect.center().y())).isValid());
}

void TestLineListView::rowHeightFollowsFont_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("small") << 9;
    QTest::newRow("list face") << 14;
    QTest::newRow("large") << 30;
}

void TestLineListView::rowHeightFollowsFont()
{
    QFETCH(int, pixelSize);
    Rig rig(100);
    QVERIFY(rig.exposed());
    QFont font = rig.view.font();
    font.setPixelSize(pixelSize);
    // Bold as well as resized, so that the view must measure the font it was given and not merely
    // scale an earlier height.
    font.setBold(true);
    rig.view.setFont(font);
    rig.settle();

    const int lineHeight = QFontMetrics(font).height();
    // A row is one to four pixels higher than the font's line: for a line height of 17, heights
    // from 18 to 21 pass.
    QVERIFY2(rig.view.rowHeight() > lineHeight && rig.view.rowHeight() <= lineHeight + 4,
             qPrintable(QString::number(rig.view.rowHeight())));
    // Neighbouring rows lie exactly one row height apart, so the positions follow the new font too
    // and leave no gaps or overlaps.
    QCOMPARE(rig.view.visualRect(rig.index(1)).top() - rig.view.visualRect(rig.index(0)).top(), rig.view.rowHeight());
    QCOMPARE(rig.view.verticalScrollBar()->maximum(), rig.expectedVerticalMaximum());
}

void TestLineListView::mouseSelection_data()
{
    QTest::addColumn<QAbstractItemView::SelectionMode>("mode");
    // Clicks in order: a row number, prefixed with s (Shift) or c (Ctrl);
    // "none" clicks below the last row.
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");

    const auto extended = QAbstractItemView::ExtendedSelection;
    const auto single = QAbstractItemView::SingleSelection;
    QTest::newRow("extended: click") << extended << "3" << QList<int>{3} << 3;
    QTest::newRow("extended: second click replaces") << extended << "3 5" << QList<int>{5} << 5;
    QTest::newRow("extended: shift-click extends down") << extended << "3 s6" << range(3, 6) << 6;
    QTest::newRow("extended: shift-click extends up") << extended << "6 s2" << range(2, 6) << 2;
    // The anchor stays at row 3 through both Shift-clicks, so the second one shrinks the range
    // from 3 to 6 down to 3 to 4.
    QTest::newRow("extended: shift-click moves the far end") << extended << "3 s6 s4" << range(3, 4) << 4;
    QTest::newRow("extended: ctrl-click adds") << extended << "2 c5" << QList<int>{2, 5} << 5;
    // Ctrl-clicking a selected row deselects it but still makes it current, which is why the
    // current row, 2, is not among the selected ones.
    QTest::newRow("extended: ctrl-click removes") << extended << "2 c5 c2" << QList<int>{5} << 2;
    // The Ctrl-click moves the anchor to row 4. The Shift-click then selects 4 to 6 and leaves row
    // 1, chosen before the anchor moved, as it was.
    QTest::newRow("extended: shift after ctrl extends from it") << extended << "1 c4 s6" << QList<int>{1, 4, 5, 6}
                                                                 << 6;
    // Clicking empty space clears the selection but leaves the current row where it was.
    QTest::newRow("extended: click below the rows clears") << extended << "3 none" << QList<int>{} << 3;
    QTest::newRow("single: click") << single << "3" << QList<int>{3} << 3;
    QTest::newRow("single: second click replaces") << single << "3 6" << QList<int>{6} << 6;
    // In single selection Shift does not extend: the clicked row replaces the earlier one.
    QTest::newRow("single: shift-click selects one") << single << "3 s6" << QList<int>{6} << 6;
    QTest::newRow("single: ctrl-click deselects") << single << "3 c3" << QList<int>{} << 3;
}

void TestLineListView::mouseSelection()
{
    QFETCH(QAbstractItemView::SelectionMode, mode);
    QFETCH(QString, clicks);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    Rig rig(8, mode);
    QVERIFY(rig.exposed());
    rig.settle();
    // The "none" click lands 3 pixels below row 7. That is inside the viewport only if all eight
    // rows fit with a little to spare, so a font too large for the window fails here and not later
    // with a puzzling selection.
    QVERIFY(rig.view.visualRect(rig.index(7)).bottom() < rig.view.viewport()->height() - 5);

    for (const QString& click : clicks.split(QLatin1Char(' '))) {
        if (click == QLatin1String("none")) {
            const QPoint below(10, rig.view.visualRect(rig.index(7)).bottom() + 3);
            QVERIFY(!rig.view.indexAt(below).isValid());
            QTest::mouseClick(rig.view.viewport(), Qt::LeftButton, {}, below);
            continue;
        }
        Qt::KeyboardModifiers modifiers;
        // "s6" becomes Shift and row 6, "c5" becomes Ctrl and row 5, and a bare number keeps no
        // modifier. The letter is cut off below only when one was found, so toInt sees digits
        // alone.
        QString number = click;
        if (click.startsWith(QLatin1Char('s')))
            modifiers = Qt::ShiftModifier;
        else if (click.startsWith(QLatin1Char('c')))
            modifiers = Qt::ControlModifier;
        if (modifiers != Qt::NoModifier)
            number.remove(0, 1);
        rig.click(number.toInt(), modifiers);
    }
    QCOMPARE(rig.selectedRows(), selected);
    QCOMPARE(rig.currentRow(), current);
}

void TestLineListView::keyboardNavigation_data()
{
    QTest::addColumn<int>("start");
    // Keys in order; "S+" holds Shift.
    QTest::addColumn<QString>("keys");
    // Expected current row: base + pages * (rows shown - 1).
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("pages");
    // Selection: the range from start to current, or the current row alone.
    QTest::addColumn<bool>("extends");

    QTest::newRow("Down") << 10 << "Down" << 11 << 0 << false;
    QTest::newRow("Up") << 10 << "Up" << 9 << 0 << false;
    QTest::newRow("Down at the last row stays") << 999 << "Down" << 999 << 0 << false;
    QTest::newRow("Up at the first row stays") << 0 << "Up" << 0 << 0 << false;
    QTest::newRow("PageDown") << 10 << "PageDown" << 10 << 1 << false;
    QTest::newRow("PageDown twice") << 10 << "PageDown PageDown" << 10 << 2 << false;
    // The two pages cancel out, so the expected row is the start again whatever the page size.
    QTest::newRow("PageDown then PageUp") << 10 << "PageDown PageUp" << 10 << 0 << false;
    // Where a move is stopped by the end of the list, pages is 0 and base is the end row itself,
    // since the page formula would go past it.
    QTest::newRow("PageUp near the top stops at the first row") << 3 << "PageUp" << 0 << 0 << false;
    QTest::newRow("PageDown near the end stops at the last row") << 995 << "PageDown" << 999 << 0 << false;
    QTest::newRow("End") << 10 << "End" << 999 << 0 << false;
    QTest::newRow("Home") << 500 << "Home" << 0 << 0 << false;
    QTest::newRow("End then Up") << 10 << "End Up" << 998 << 0 << false;
    QTest::newRow("Shift+Down extends") << 10 << "S+Down S+Down S+Down" << 13 << 0 << true;
    QTest::newRow("Shift+Up extends upwards") << 10 << "S+Up S+Up" << 8 << 0 << true;
    QTest::newRow("Shift+End extends to the last row") << 10 << "S+End" << 999 << 0 << true;
    QTest::newRow("Shift+PageDown extends a page") << 10 << "S+PageDown" << 10 << 1 << true;
}

void TestLineListView::keyboardNavigation()
{
    QFETCH(int, start);
    QFETCH(QString, keys);
    QFETCH(int, base);
    QFETCH(int, pages);
    QFETCH(bool, extends);
    Rig rig(1000);
    QVERIFY(rig.exposed());
    rig.settle();
    // The click sets the current row and also the anchor from which the Shift keys extend.
    rig.click(start);
    QCOMPARE(rig.currentRow(), start);

    const QHash<QString, Qt::Key> names{{QStringLiteral("Down"), Qt::Key_Down},
                                        {QStringLiteral("Up"), Qt::Key_Up},
                                        {QStringLiteral("PageDown"), Qt::Key_PageDown},
                                        {QStringLiteral("PageUp"), Qt::Key_PageUp},
                                        {QStringLiteral("Home"), Qt::Key_Home},
                                        {QStringLiteral("End"), Qt::Key_End}};
    // Taken by value because the "S+" prefix is cut off the copy: "S+Down" becomes Shift and
    // "Down".
    for (QString key : keys.split(QLatin1Char(' '))) {
        Qt::KeyboardModifiers modifiers;
        if (key.startsWith(QLatin1String("S+"))) {
            modifiers = Qt::ShiftModifier;
            key.remove(0, 2);
        }
        // A misspelt key name in the table stops the test here; names.value would otherwise
        // quietly return a default key.
        QVERIFY2(names.contains(key), qPrintable(key));
        // Keys go to the view, which has the focus, while mouse events go to its viewport.
        QTest::keyClick(&rig.view, names.value(key), modifiers);
    }

    // Rows cut off at the bottom do not count. A viewport 238 high with rows of 17 shows 14, so
    // one page moves 13 rows, from 10 to 23, and keeps one row of the previous page in sight.
    const int shown = rig.view.viewport()->height() / rig.view.rowHeight();
    const int expected = base + pages * (shown - 1);
    QCOMPARE(rig.currentRow(), expected);
    // Moving up puts the current row before the start, so the ends are ordered first: from 10 with
    // two Shift+Up the range is 8 to 10.
    QCOMPARE(rig.selectedRows(), extends ? range(std::min(start, expected), std::max(start, expected))
                                         : QList<int>{expected});
    // The view follows the current row, before and after the scroll bar catches up.
    QVERIFY(rig.rowFullyVisible(expected));
    rig.settle();
    QCOMPARE(rig.view.verticalOffset(), rig.view.verticalScrollBar()->value());
    QVERIFY(rig.rowFullyVisible(expected));
}

namespace {
// Where the target row is expected to stand in the viewport after the scroll. Unchanged compares
// with the position it had before.
enum class Place { Top, Bottom, Centre, Unchanged };
}
// The macro has to stand outside any namespace and after the enum, so the unnamed namespace is
// closed before it. It lets the enum be stored in a QVariant, which the test table's column needs.
Q_DECLARE_METATYPE(Place)

void TestLineListView::scrollToHints_data()
{
    QTest::addColumn<int>("startTopRow");
    QTest::addColumn<int>("target");
    QTest::addColumn<QAbstractItemView::ScrollHint>("hint");
    QTest::addColumn<Place>("place");

    using V = QAbstractItemView;
    // EnsureVisible scrolls by the least distance: a row below the view stops at the lower edge, a
    // row above it at the upper edge in the next case.
    QTest::newRow("ensure visible, below the view") << 0 << 500 << V::EnsureVisible << Place::Bottom;
    QTest::newRow("ensure visible, above the view") << 600 << 500 << V::EnsureVisible << Place::Top;
    QTest::newRow("ensure visible, already visible") << 0 << 2 << V::EnsureVisible << Place::Unchanged;
    QTest::newRow("at top") << 0 << 500 << V::PositionAtTop << Place::Top;
    QTest::newRow("at top, back to the first row") << 500 << 0 << V::PositionAtTop << Place::Top;
    QTest::newRow("at bottom") << 0 << 500 << V::PositionAtBottom << Place::Bottom;
    QTest::newRow("at centre") << 0 << 500 << V::PositionAtCenter << Place::Centre;
    // Putting row 999 at the top would scroll past the end. The offset is held at the maximum, so
    // the row ends up at the bottom; the next case is the mirror image at the first row.
    QTest::newRow("at top, last row ends at the bottom") << 0 << 999 << V::PositionAtTop << Place::Bottom;
    QTest::newRow("at bottom, first row stays at the top") << 500 << 0 << V::PositionAtBottom << Place::Top;
}

void TestLineListView::scrollToHints()
{
    QFETCH(int, startTopRow);
    QFETCH(int, target);
    QFETCH(QAbstractItemView::ScrollHint, hint);
    QFETCH(Place, place);
    Rig rig(1000);
    QVERIFY(rig.exposed());
    rig.settle();
    const int h = rig.view.rowHeight();
    const int height = rig.view.viewport()->height();
    rig.view.verticalScrollBar()->setValue(startTopRow * h);
    // Read after the scroll bar was set and before scrollTo, so it is the position that
    // Place::Unchanged must preserve.
    const int before = rig.view.visualRect(rig.index(target)).top();

    rig.view.scrollTo(rig.index(target), hint);
    // Checked as the view answers at once, then once the scroll bar has moved.
    for (int pass = 0; pass < 2; ++pass) {
        const QRect rect = rig.view.visualRect(rig.index(target));
        QVERIFY(rig.rowFullyVisible(target));
        switch (place) {
        case Place::Top:
            QCOMPARE(rect.top(), 0);
            break;
        case Place::Bottom:
            // QRect::bottom() is inclusive, so a row flush with the lower edge ends at height - 1.
            QCOMPARE(rect.bottom(), height - 1);
            break;
        case Place::Centre:
            // The division drops half a pixel: with a height of 238 and rows of 17, 221 / 2 places
            // the row at 110.
            QCOMPARE(rect.top(), (height - h) / 2);
            break;
        case Place::Unchanged:
            QCOMPARE(rect.top(), before);
            break;
        }
        QCOMPARE(rig.view.indexAt(rect.center()).row(), target);
        // The queued scroll-range update runs here, at the end of each pass. The first pass thus
        // sees the view before its scroll bar has caught up and the second sees it afterwards.
        rig.settle();
        QCOMPARE(rig.view.verticalOffset(), rig.view.verticalScrollBar()->value());
    }
}

void TestLineListView::insertionsKeepSelection_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("count");
    QTest::newRow("appended") << 100 << 50;
    QTest::newRow("prepended") << 0 << 10;
    // Row 3 stays and row 5 becomes row 7, so the selection has to be split around the new rows
    // without taking them in.
    QTest::newRow("between the selected rows") << 4 << 2;
    QTest::newRow("many prepended") << 0 << 20000;
}

void TestLineListView::insertionsKeepSelection()
{
    QFETCH(int, at);
    QFETCH(int, count);
    Rig rig(100);
    QVERIFY(rig.exposed());
    rig.click(3);
    rig.click(5, Qt::ControlModifier);

    rig.model.insert(at, numbered(count, QStringLiteral("new ")));

    QStringList texts;
    for (int row : rig.selectedRows())
        texts << rig.model.index(row).data().toString();
    QCOMPARE(texts, (QStringList{QStringLiteral("line 3"), QStringLiteral("line 5")}));
    QCOMPARE(rig.view.currentIndex().data().toString(), QStringLiteral("line 5"));
    rig.settle();
    QCOMPARE(rig.view.verticalScrollBar()->maximum(), rig.expectedVerticalMaximum());
}

void TestLineListView::scrollToNewestWhileAppending()
{
    Rig rig(0);
    QVERIFY(rig.exposed());
    for (int i = 0; i < 500; ++i) {
        // The count before the append is the number of the row about to be added.
        const int row = rig.model.rowCount();
        rig.model.append(QStringLiteral("line %1").arg(row));
        const QModelIndex last = rig.index(row);
        rig.view.selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
        rig.view.scrollTo(last);
        // The event loop runs only on every fiftieth row, so in between the scroll bar's range is
        // up to 49 rows out of date. scrollTo must still bring the newest row fully into view.
        if (i % 50 == 0)
            rig.settle();
        QVERIFY(rig.rowFullyVisible(row));
    }
    rig.settle();
    QCOMPARE(rig.selectedRows(), QList<int>{499});
    QCOMPARE(rig.view.verticalScrollBar()->maximum(), rig.expectedVerticalMaximum());
    // The bar must stand at its very end, not merely close enough for the last row to be visible.
    QCOMPARE(rig.view.verticalScrollBar()->value(), rig.view.verticalScrollBar()->maximum());
    QCOMPARE(rig.view.visualRect(rig.index(499)).bottom(), rig.view.viewport()->height() - 1);
}

void TestLineListView::removalAndReset_data()
{
    QTest::addColumn<int>("topRow");
    // "remove FIRST COUNT" or "reset COUNT".
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rowsAfter");

    QTest::newRow("rows above the view removed") << 500 << "remove 0 100" << 900;
    // Rows 495 to 524 go, which takes away the row at the top of the view and the clicked row 502
    // with it.
    QTest::newRow("the visible rows removed") << 500 << "remove 495 30" << 970;
    // The offset lies far beyond the 400 rows that remain, so the view has to pull it back.
    QTest::newRow("the end removed while scrolled there") << 990 << "remove 400 600" << 400;
    QTest::newRow("every row removed") << 500 << "remove 0 1000" << 0;
    QTest::newRow("reset to fewer rows than fit") << 500 << "reset 5" << 5;
    QTest::newRow("reset to no rows") << 500 << "reset 0" << 0;
    QTest::newRow("reset to more rows") << 500 << "reset 5000" << 5000;
}

void TestLineListView::removalAndReset()
{
    QFETCH(int, topRow);
    QFETCH(QString, change);
    QFETCH(int, rowsAfter);
    Rig rig(1000);
    QVERIFY(rig.exposed());
    rig.settle();
    // A value past the end is held at the maximum, so a topRow of 990 simply means scrolled to the
    // end when fewer rows than that fit below it.
    rig.view.verticalScrollBar()->setValue(topRow * rig.view.rowHeight());
    // Leaves a current and selected row near the top of the view, so the change also has to cope
    // with a selection.
    rig.click(topRow + 2);

    const QStringList words = change.split(QLatin1Char(' '));
    if (words[0] == QLatin1String("remove"))
        rig.model.remove(words[1].toInt(), words[2].toInt());
    else
        rig.model.setLines(numbered(words[1].toInt(), QStringLiteral("reset ")));
    QCOMPARE(rig.model.rowCount(), rowsAfter);

    // The view answers for the new rows before the scroll bar catches up.
    const int offset = rig.view.verticalOffset();
    // An offset kept from the longer list would leave the viewport past the last row. It must
    // already fit the new row count, although the scroll bar has not been updated yet.
    QVERIFY(offset >= 0 && offset <= rig.expectedVerticalMaximum());
    rig.settle();
    QCOMPARE(rig.view.verticalScrollBar()->maximum(), rig.expectedVerticalMaximum());
    QCOMPARE(rig.view.verticalOffset(), rig.view.verticalScrollBar()->value());
    const QModelIndex top = rig.view.indexAt(QPoint(5, 0));
    // Once the offset is in range, a row lies at the top edge exactly when there are rows at all.
    QCOMPARE(top.isValid(), rowsAfter > 0);
    if (top.isValid())
        QCOMPARE(rig.view.visualRect(top).top(), top.row() * rig.view.rowHeight() - rig.view.verticalOffset());
    // With no rows the remembered width must go too, or the list would still scroll sideways over
    // nothing.
    if (rowsAfter == 0) {
        QCOMPARE(rig.view.contentWidth(), 0);
        QCOMPARE(rig.view.horizontalScrollBar()->maximum(), 0);
    }
    // Where the rows now end inside the viewport, nothing is painted below them.
    const int end = rowsAfter * rig.view.rowHeight() - rig.view.verticalOffset();
    // end is the first pixel below the last row: five rows of 17 at offset 0 give 85, and the
    // samples start at 86. When the rows fill the viewport there is nothing to sample.
    if (end < rig.view.viewport()->height() - 2) {
        const QImage image = rig.view.viewport()->grab().toImage();
        const QColor base = rig.view.palette().color(QPalette::Base);
        // Every seventh pixel row is enough to meet any leftover row, as rows are higher than
        // that. The point is multiplied by the device pixel ratio because the image is in device
        // pixels.
        for (int y = std::max(end, 0) + 1; y < rig.view.viewport()->height(); y += 7)
            QCOMPARE(image.pixelColor(QPoint(20, y) * image.devicePixelRatio()), base);
    }
}

void TestLineListView::horizontalRangeFollowsLongestRow_data()
{
    QTest::addColumn<QStringList>("initial");
    // "append", "edit" (the first rows' texts), "reset" (with the rows below) or "clear".
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("rows");
    // The text that should decide the width after the change; empty means that no rows are left.
    QTest::addColumn<QString>("longest");

    const QString wide = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 ") + QString(40, QLatin1Char('X'));
    // Begins with the same text as wide, so it is certain to be the longer of the two in any
    // ordinary font.
    const QString wider = wide + QStringLiteral(" and more");
    QTest::newRow("no rows") << QStringList{} << "append" << QStringList{} << QString();
    QTest::newRow("short rows") << QStringList{"a", "bcd", "ef"} << "append" << QStringList{} << "bcd";
    QTest::newRow("longest first") << QStringList{wide, "a"} << "append" << QStringList{"b"} << wide;
    QTest::newRow("longest appended") << QStringList{"a", "b"} << "append" << QStringList{"c", wide, "d"} << wide;
    QTest::newRow("a longer one appended") << QStringList{wide} << "append" << QStringList{wider} << wider;
    // A shorter newcomer must not lower the width that an earlier row has set.
    QTest::newRow("a shorter one appended") << QStringList{wider} << "append" << QStringList{wide} << wider;
    QTest::newRow("a row edited to the longest") << QStringList{"a", "b"} << "edit" << QStringList{"c", wide} << wide;
    // Here the width has to shrink: the longest row of the old list no longer counts after a
    // reset.
    QTest::newRow("reset to shorter rows") << QStringList{wider} << "reset" << QStringList{"abc", "de"} << "abc";
    QTest::newRow("reset to longer rows") << QStringList{"a"} << "reset" << QStringList{"b", wide} << wide;
    QTest::newRow("cleared") << QStringList{wide, "a"} << "clear" << QStringList{} << QString();
}

void TestLineListView::horizontalRangeFollowsLongestRow()
{
    QFETCH(QStringList, initial);
    QFETCH(QString, change);
    QFETCH(QStringList, rows);
    QFETCH(QString, longest);
    Rig rig(0);
    rig.model.setLines(initial);
    QVERIFY(rig.exposed());
    if (change == QLatin1String("append")) {
        for (const QString& text : rows)
            rig.model.append(text);
    } else if (change == QLatin1String("edit")) {
        for (int row = 0; row < rows.size(); ++row)
            rig.model.setText(row, rows.at(row));
    } else if (change == QLatin1String("reset")) {
        rig.model.setLines(rows);
    } else {
        // "clear" removes the rows instead of resetting the model, so it exercises the view's
        // handling of removals down to nothing.
        rig.model.remove(0, rig.model.rowCount());
    }
    rig.settle();

    // The same width as a view holding the longest row alone.
    TextModel alone;
    alone.setLines(longest.isEmpty() ? QStringList{} : QStringList{longest});
    LineListView reference;
    // The width depends on the font, so the reference view must measure with the same one. It is
    // never shown; its contentWidth is asked for directly.
    reference.setFont(rig.view.font());
    reference.setModel(&alone);
    QCOMPARE(rig.view.contentWidth(), reference.contentWidth());
    // Comparing two views would miss an error common to both, so the width is also held against
    // the font's own measure of the text.
    QVERIFY(rig.view.contentWidth() >= rig.view.fontMetrics().horizontalAdvance(longest));
    const int viewportWidth = rig.view.viewport()->width();
    QCOMPARE(rig.view.horizontalScrollBar()->maximum(), std::max(0, rig.view.contentWidth() - viewportWidth));

    if (rig.model.rowCount() > 0) {
        const QModelIndex first = rig.index(0);
        // A row is as wide as the larger of viewport and content, so the highlight and the
        // clickable area reach the far end of a long row.
        QCOMPARE(rig.view.visualRect(first).width(), std::max(viewportWidth, rig.view.contentWidth()));
        if (rig.view.horizontalScrollBar()->maximum() > 0) {
            rig.view.horizontalScrollBar()->setValue(30);
            // Scrolling right by 30 moves the row's left edge to -30. The point at x = 5 then lies
            // 35 pixels into the row and must still find it.
            QCOMPARE(rig.view.visualRect(first).left(), -30);
            QCOMPARE(rig.view.indexAt(QPoint(5, rig.view.visualRect(first).center().y())), first);
        }
    }
}

void TestLineListView::clickSignals_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("first row") << 0;
    QTest::newRow("middle row") << 500;
    QTest::newRow("last row") << 999;
}

void TestLineListView::clickSignals()
{
    QFETCH(int, row);
    Rig rig(1000);
    QVERIFY(rig.exposed());
    rig.settle();
    rig.view.scrollTo(rig.index(row));
    // The scroll bar settles before the point is computed, since both clicks below reuse it and a
    // later shift would put them on another row.
    rig.settle();
    const QPoint at = rig.centreOf(row);

    QSignalSpy pressed(&rig.view, &QAbstractItemView::pressed);
    QSignalSpy clicked(&rig.view, &QAbstractItemView::clicked);
    QSignalSpy doubleClicked(&rig.view, &QAbstractItemView::doubleClicked);
    QSignalSpy activated(&rig.view, &QAbstractItemView::activated);

    QTest::mouseClick(rig.view.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).value<QModelIndex>(), rig.index(row));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<QModelIndex>(), rig.index(row));
    QCOMPARE(doubleClicked.count(), 0);

    QTest::mouseDClick(rig.view.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(doubleClicked.at(0).at(0).value<QModelIndex>(), rig.index(row));
    // Activation comes with the double click unless the style activates on one click.
    const bool singleClickActivates =
        rig.view.style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, &rig.view);
    QVERIFY(!activated.isEmpty());
    QCOMPARE(activated.last().at(0).value<QModelIndex>(), rig.index(row));
    // A style that activates on one click already sent the signal for the single click above, so
    // the exact count holds only for the others.
    if (!singleClickActivates)
        QCOMPARE(activated.count(), 1);

}

void TestLineListView::paintsSelectionAndText()
{
    Rig rig(4);
    QPalette palette = rig.view.palette();
    // A colour with a clear blue lead, so that text can be told from the base and from a default
    // black or grey.
    palette.setColor(QPalette::Text, QColor(0, 0, 128));
    rig.view.setPalette(palette);
    QVERIFY(rig.exposed());
    // Row 1 selected but not current: the current row also gets a focus tint.
    rig.click(1);
    rig.click(3, Qt::ControlModifier);
    rig.settle();
    QCOMPARE(rig.selectedRows(), (QList<int>{1, 3}));

    const QImage image = rig.view.viewport()->grab().toImage();
    // The image has the viewport's size in device pixels. The pixel helper below takes widget
    // coordinates and scales them: at a ratio of 2, (10, 20) reads (20, 40).
    QCOMPARE(image.size(), rig.view.viewport()->size() * image.devicePixelRatio());
    const auto pixel = [&](int x, int y) {
        return image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
    };
    const QColor base = rig.view.palette().color(QPalette::Base);
    const int right = rig.view.viewport()->width() - 3;

    // Past the text, a selected row shows the highlight and the others the base.
    const QColor selected = pixel(right, rig.centreOf(1).y());
    const QPalette& colours = rig.view.palette();
    // Whether the window is active depends on the window system, so the highlight of either colour
    // group is accepted.
    QVERIFY2(selected == colours.color(QPalette::Active, QPalette::Highlight)
                 || selected == colours.color(QPalette::Inactive, QPalette::Highlight),
             qPrintable(selected.name()));
    // If the palette's highlight equalled its base, the comparison above would prove nothing.
    QVERIFY(selected != base);
    QCOMPARE(pixel(right, rig.centreOf(2).y()), base);
    QCOMPARE(pixel(right, rig.view.visualRect(rig.index(3)).bottom() + 4), base);

    // An unselected row's text is drawn in the navy text colour.
    const QRect text = rig.view.visualRect(rig.index(2)).intersected(QRect(0, 0, 80, 1000));
    bool navy = false;
    for (int y = text.top(); y <= text.bottom() && !navy; ++y) {
        for (int x = text.left(); x <= text.right() && !navy; ++x) {
            const QColor c = pixel(x, y);
            // Smoothed glyph edges are blends, so the exact colour is not required. Navy half
            // mixed with white is about (128, 128, 192), a blue lead of 64, which passes; black,
            // white and grey have no lead.
            navy = c.blue() - c.red() > 40 && c.blue() - c.green() > 40;
        }
    }
    QVERIFY(navy);
}

QTEST_MAIN(TestLineListView)
#include "tst_linelistview.moc"

void TestLineListView::scrollBarsDrawnAsTheStyleDraws()
{
    // The list's bars are drawn from kept pictures: after every change of
    // range, position, size or state each must still look exactly as the
    // style draws it, a picture taken for an earlier look never reused.
    struct Step
    {
        const char* what;
        int maximum;
        int value;
        QSize size;
        bool enabled;
    };
    // The same two bars go through the steps in order, so each look follows a different one. "back
    // to the start" repeats the first look after three others, and "disabled" changes the state
    // alone.
    const Step steps[] = {
        {"start", 1000, 0, {14, 300}, true},          {"longer range", 5000, 0, {14, 300}, true},
        {"moved", 5000, 2500, {14, 300}, true},       {"at the end", 5000, 5000, {14, 300}, true},
        {"back to the start", 1000, 0, {14, 300}, true}, {"no range", 0, 0, {14, 300}, true},
        {"taller", 1000, 0, {14, 400}, true},         {"disabled", 1000, 0, {14, 400}, false},
    };
    for (Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        QScrollBar pictured(orientation);
        QScrollBar drawn(orientation);
        // Only this bar uses the kept pictures; the other is painted by the style each time and
        // serves as the reference.
        StylePictures::applyTo(&pictured);
        for (const Step& step : steps) {
            // Sizes are written for a vertical bar, so 14 by 300 becomes 300 by 14 for the
            // horizontal one.
            const QSize size = orientation == Qt::Vertical ? step.size : step.size.transposed();
            for (QScrollBar* bar : {&pictured, &drawn}) {
                bar->resize(size);
                bar->setPageStep(200);
                bar->setRange(0, step.maximum);
                bar->setValue(step.value);
                bar->setEnabled(step.enabled);
            }
            const int worst = worstChannelDifference(pictured.grab().toImage(), drawn.grab().toImage());
            // A negative result is no difference at all and would slip under the upper limit
            // below, so it is ruled out first.
            QVERIFY2(worst >= 0, step.what);
            QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1: off by %2").arg(QLatin1String(step.what)).arg(worst)));
        }
    }
}

void TestLineListView::newRowsNeedNoTimerOfTheView_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("canFetchMore");

    QTest::newRow("shown") << true << false;
    QTest::newRow("hidden") << false << false;
    QTest::newRow("shown, model fetches more") << true << true;
    QTest::newRow("hidden, model fetches more") << false << true;
}

void TestLineListView::newRowsNeedNoTimerOfTheView()
{
    // A busy bus adds lines with every read: each batch should cost the
    // event loop no pass of the view's own, unless the model has more rows
    // to fetch.
    QFETCH(bool, shown);
    QFETCH(bool, canFetchMore);
    TextModel plain;
    FetchingModel fetching;
    // Both models exist in every case and the reference picks the one in use, so setting
    // fetching.fetched has no effect on the cases with the plain model.
    TextModel& model = canFetchMore ? fetching : plain;
    fetching.fetched = true;  // nothing to fetch while the view is set up
    LineListView view;
    view.setModel(&model);
    view.resize(320, 240);
    if (shown) {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Lets timers and queued work left from setting up and showing the view run out before the
    // counting starts.
    QTest::qWait(50);

    // Only timer events delivered to the view itself are counted, not those of its viewport or
    // scroll bars.
    EventCount timers(&view, {QEvent::Timer});
    // From here on the fetching model has a row to offer, so the first batch can set off a fetch.
    fetching.fetched = false;
    for (int batch = 0; batch < 3; ++batch) {
        // Few enough that the newest row stays in view, where a view fetches.
        for (int i = 0; i < 2; ++i)
            model.append(QStringLiteral("line %1").arg(model.rowCount()));
        // Two passes, so that work which the first one queues or starts is delivered, and counted,
        // in the second.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // With rows to fetch, a timer of the view is allowed but the fetch must have happened, hidden
    // or not. Without them the view must not have received a single timer event.
    if (canFetchMore)
        QVERIFY(fetching.fetched);
    else
        QCOMPARE(timers.count, 0);
    // Saving the timer must not cost correctness: the range has to match the six appended rows,
    // and the fetched one where there is one.
    QCOMPARE(view.verticalScrollBar()->maximum(),
             std::max(0, model.rowCount() * view.rowHeight() - view.viewport()->height()));
}

void TestLineListView::hiddenListCatchesUpWhenShown_data()
{
    QTest::addColumn<bool>("followNewest");
    QTest::addColumn<bool>("shownBefore");

    QTest::newRow("list grows") << false << false;
    QTest::newRow("list grows and follows its newest line") << true << false;
    QTest::newRow("shown before, grows") << false << true;
    QTest::newRow("shown before, follows its newest line") << true << true;
}

void TestLineListView::hiddenListCatchesUpWhenShown()
{
    // A list on a page not shown takes its lines without laying out its
    // scroll area for each batch, and is up to date once its page is shown.
    QFETCH(bool, followNewest);
    QFETCH(bool, shownBefore);
    QStackedWidget pages;
    auto* other = new QWidget;
    TextModel model;
    auto* view = new LineListView;
    view->setModel(&model);
    // The stack takes ownership of both pages, and the first page added becomes the current one,
    // so the list starts out hidden.
    pages.addWidget(other);
    pages.addWidget(view);
    pages.resize(320, 240);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    // Showing the list once gives it a finished layout and then hides it again. A list that has
    // never been shown has no such layout, so the two start from different states.
    if (shownBefore) {
        pages.setCurrentWidget(view);
        QTest::qWait(20);
        pages.setCurrentWidget(other);
    }

    // Queued calls, layout requests and timers are the ways the view could put off work to the
    // event loop. Counting starts after the page changes above, so their events are left out.
    EventCount posted(view, {QEvent::MetaCall, QEvent::LayoutRequest, QEvent::Timer});
    for (int batch = 0; batch < 5; ++batch) {
        for (int i = 0; i < 40; ++i)
            model.append(QStringLiteral("line %1").arg(model.rowCount()));
        // The request to follow is made while the list is hidden, so the view has to remember it
        // until its page is shown.
        if (followNewest)
            view->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QCOMPARE(posted.count, 0);

    // Up to date from the moment it is shown, before it is first painted.
    pages.setCurrentWidget(view);
    QScrollBar* bar = view->verticalScrollBar();
    // The first pass runs straight after the page change, with no event loop in between; the
    // second checks that the later layout and painting leave the same values.
    for (const bool settled : {false, true}) {
        if (settled) {
            QTest::qWait(50);
            QVERIFY(bar->isVisible());
        }
        // There is no lower limit of 0 here because the 200 rows are far higher than the window.
        QCOMPARE(bar->maximum(), model.rowCount() * view->rowHeight() - view->viewport()->height());
        QCOMPARE(bar->value(), followNewest ? bar->maximum() : 0);
        const QRect last = view->visualRect(model.index(model.rowCount() - 1));
        // The newest row must be fully in view when following and must not be when the list stayed
        // at its top, so one comparison covers both cases.
        QCOMPARE(followNewest, last.bottom() < view->viewport()->height() && last.top() >= 0);
    }
}
