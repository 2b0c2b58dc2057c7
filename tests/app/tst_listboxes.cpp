// The window's list boxes as a user meets them: the message list following
// the newest line of a busy bus (on its page or another), the keys that move
// through it, and a selected ID that stays selected while sorted entries are
// received before it, and their navy text reading on a light and a dark
// base. Lines come from the virtual adapter over a real pty.
#include "floodsource.h"
#include "imagecompare.h"
#include "linelistmodel.h"
#include "listclicks.h"
#include "timecolumn.h"
#include "windowrig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

class TestListBoxes : public QObject
{
    Q_OBJECT
private slots:
    void newestInView_data();
    void newestInView();
    void keysMoveThroughMessages_data();
    void keysMoveThroughMessages();
    void selectedIdKeptWhileSortedEntriesArrive();
    void screenShowsTheRows_data();
    void screenShowsTheRows();
    void searchNarrowsWhatIsShown();
    void timeSinceConnect();
    void navyTextReads_data();
    void navyTextReads();
};

namespace {

QAbstractItemView* view(TForm1& form, const char* name)
{
    return control<QAbstractItemView>(form, QLatin1String(name));
}

bool fullyVisible(QAbstractItemView* list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return rect.isValid() && list->viewport()->rect().contains(rect);
}

// A window without an adapter, showing the Message List page.
struct MessagePage
{
    MessagePage()
    {
        control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "messagelisttab"));
        form.show();
    }
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form{folder.path(), &dialogs};
};

QList<int> selectedRows(QAbstractItemView* list)
{
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The contrast of two colours by WCAG 2's relative luminance.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Sets the application's palette and puts the one before back at the end.
struct ApplicationPalette
{
    explicit ApplicationPalette(const QPalette& palette) { QApplication::setPalette(palette); }
    ~ApplicationPalette() { QApplication::setPalette(before); }
    const QPalette before = QApplication::palette();
};

} // namespace

void TestListBoxes::newestInView_data()
{
    QTest::addColumn<bool>("follow");    // "Scroll to newest"
    QTest::addColumn<bool>("onItsPage"); // the Message List page shown while lines arrive

    QTest::newRow("following, shown") << true << true;
    QTest::newRow("following, on another page, then shown") << true << false;
    QTest::newRow("not following: the first line stays in view") << false << true;
}

void TestListBoxes::newestInView()
{
    QFETCH(bool, follow);
    QFETCH(bool, onItsPage);
    const int lines = 3000;
    WindowRig rig;
    rig.adapter.setTrafficSource(std::make_unique<FloodSource>());
    rig.adapter.setTrafficStart(VirtualAdapter::TrafficStart::Immediately);
    rig.adapter.setPacing(Pacer::Mode::Unpaced);
    rig.adapter.setTrafficLimit(lines);
    auto* pages = control<QTabWidget>(*rig.form, "PageControl1");
    QWidget* messagePage = control<QWidget>(*rig.form, "messagelisttab");
    pages->setCurrentWidget(onItsPage ? messagePage : control<QWidget>(*rig.form, "valuesmonitortab"));
    control<QPushButton>(*rig.form, "listen")->setChecked(true);
    if (follow)
        control<QAction>(*rig.form, "scrollcheck")->trigger();
    QVERIFY(rig.openSilently());
    QTRY_COMPARE_WITH_TIMEOUT(listModel(*rig.form, "prmsgs")->count(), lines, 30000);
    pages->setCurrentWidget(messagePage);
    QTest::qWait(50);

    QAbstractItemView* list = view(*rig.form, "prmsgs");
    if (follow) {
        QCOMPARE(list->selectionModel()->currentIndex().row(), lines - 1);
        QCOMPARE(selectedRows(list), QList<int>{lines - 1});
        QVERIFY(fullyVisible(list, lines - 1));
    } else {
        QVERIFY(!list->selectionModel()->currentIndex().isValid());
        QVERIFY(fullyVisible(list, 0));
        QVERIFY(!fullyVisible(list, lines - 1));
    }
}

void TestListBoxes::keysMoveThroughMessages_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("selected");

    const int last = 199;
    QTest::newRow("Down") << 10 << QList<int>{Qt::Key_Down} << Qt::KeyboardModifiers() << 11 << QList<int>{11};
    QTest::newRow("Up") << 10 << QList<int>{Qt::Key_Up} << Qt::KeyboardModifiers() << 9 << QList<int>{9};
    QTest::newRow("Up at the first stays") << 0 << QList<int>{Qt::Key_Up} << Qt::KeyboardModifiers() << 0
                                           << QList<int>{0};
    QTest::newRow("End") << 10 << QList<int>{Qt::Key_End} << Qt::KeyboardModifiers() << last << QList<int>{last};
    QTest::newRow("End then Home") << 10 << QList<int>{Qt::Key_End, Qt::Key_Home} << Qt::KeyboardModifiers() << 0
                                   << QList<int>{0};
    QTest::newRow("Shift+Down twice extends") << 10 << QList<int>{Qt::Key_Down, Qt::Key_Down}
                                              << Qt::KeyboardModifiers(Qt::ShiftModifier) << 12
                                              << QList<int>{10, 11, 12};
}

void TestListBoxes::keysMoveThroughMessages()
{
    QFETCH(int, start);
    QFETCH(QList<int>, keys);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, current);
    QFETCH(QList<int>, selected);
    MessagePage page;
    QVERIFY(QTest::qWaitForWindowExposed(&page.form));
    TForm1& form = page.form;
    LineListModel* messages = listModel(form, "prmsgs");
    for (int i = 0; i < 200; ++i)
        messages->append(QStringLiteral("0x") + QString::number(0x100 + i, 16).toUpper() + QStringLiteral(" 1 0x01"));
    QAbstractItemView* list = view(form, "prmsgs");
    clickRow(list, start);
    QCOMPARE(list->selectionModel()->currentIndex().row(), start);

    for (int key : keys)
        QTest::keyClick(list, Qt::Key(key), modifiers);

    QCOMPARE(list->selectionModel()->currentIndex().row(), current);
    QCOMPARE(selectedRows(list), selected);
    QVERIFY(fullyVisible(list, current));
    // A move with the keys is a selection by the user: the line goes to the
    // composer as a click would put it there.
    if (selected.size() == 1)
        QCOMPARE(control<QLineEdit>(form, "newcommand")->text(), messages->text(current));
}

void TestListBoxes::selectedIdKeptWhileSortedEntriesArrive()
{
    WindowRig rig;
    control<QPushButton>(*rig.form, "listen")->setChecked(true);
    QVERIFY(rig.openSilently());
    control<QAction>(*rig.form, "sortids")->trigger();
    LineListModel* ids = listModel(*rig.form, "idlist");
    ids->append(QStringLiteral("0x300"));
    ids->append(QStringLiteral("0x500"));
    QAbstractItemView* list = view(*rig.form, "idlist");
    clickRow(list, 0);
    QCOMPARE(list->selectionModel()->currentIndex().data().toString(), QStringLiteral("0x300"));

    rig.sendLines({QStringLiteral("0x100 1 0x01"), QStringLiteral("0x400 1 0x02"), QStringLiteral("0x200 1 0x03")});
    QTRY_COMPARE(ids->lines(), (QStringList{"0x100", "0x200", "0x300", "0x400", "0x500"}));

    QCOMPARE(list->selectionModel()->currentIndex().data().toString(), QStringLiteral("0x300"));
    QCOMPARE(selectedRows(list), QList<int>{2});
}

void TestListBoxes::screenShowsTheRows_data()
{
    // Steps, each followed by the event loop: "add:N" appends N entries
    // ("sorted" turns the list's sorted mode on first), "remove:N" deletes
    // entry N, "end" scrolls to the last entry with the bar, "both" adds in
    // one go an entry that sorts first and one that sorts last, "down" scrolls
    // one row down with the bar.
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("entries added in view") << QStringList{"add:3", "add:3"};
    QTest::newRow("entries added below the view") << QStringList{"add:40", "add:40"};
    QTest::newRow("entries added below the view, then scrolled to")
        << QStringList{"add:40", "add:40", "end"};
    QTest::newRow("entries added one by one below the view")
        << QStringList{"add:30", "add:1", "add:1", "add:1", "add:1", "add:1", "add:1"};
    QTest::newRow("scrolled a row at a time while entries arrive")
        << QStringList{"add:60", "down", "down", "add:1", "down", "add:1"};
    QTest::newRow("an entry removed") << QStringList{"add:10", "remove:2"};
    QTest::newRow("sorted entries placed above") << QStringList{"add:40", "sorted", "add:5"};
    QTest::newRow("sorted entries placed above and below at once") << QStringList{"add:40", "sorted", "both"};
}

void TestListBoxes::screenShowsTheRows()
{
    // Whatever the list left out of its repaints, the screen shows what a
    // repaint of the whole list draws.
    QFETCH(QStringList, steps);
    MessagePage page;
    QVERIFY(QTest::qWaitForWindowExposed(&page.form));
    TForm1& form = page.form;
    LineListModel* messages = listModel(form, "prmsgs");
    QAbstractItemView* list = view(form, "prmsgs");
    int added = 0;
    for (const QString& step : steps) {
        const int n = step.section(QLatin1Char(':'), 1).toInt();
        if (step.startsWith(QLatin1String("add:"))) {
            for (int i = 0; i < n; ++i, ++added)
                messages->append(QStringLiteral("0x%1 1 0x01").arg(900 - added));
        } else if (step.startsWith(QLatin1String("remove:"))) {
            messages->removeAt(n);
        } else if (step == QLatin1String("sorted")) {
            messages->setSorted(true);
        } else if (step == QLatin1String("both")) {
            messages->append(QStringLiteral("0x000 1 0x01"));
            messages->append(QStringLiteral("0xFFF 1 0x01"));
        } else if (step == QLatin1String("down")) {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 1);
        } else if (step == QLatin1String("end")) {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        }
        QTest::qWait(20);
    }
    const QImage shown = settledOnScreen(list);
    QCOMPARE(worstChannelDifference(shown, list->grab().toImage()), 0);
}

void TestListBoxes::searchNarrowsWhatIsShown()
{
    WindowRig rig;
    control<QPushButton>(*rig.form, "listen")->setChecked(true);
    QVERIFY(rig.openSilently());
    auto* pages = control<QTabWidget>(*rig.form, "PageControl1");
    pages->setCurrentWidget(control<QWidget>(*rig.form, "messagelisttab"));
    const QStringList first{"0x2A0 1 0x01", "0x100 1 0x02", "0x2A1 1 0x03", "0x300 1 0x2A"};
    rig.sendLines(first);
    LineListModel* messages = listModel(*rig.form, "prmsgs");
    QTRY_COMPARE(messages->count(), 4);
    const QString counters = control<QLabel>(*rig.form, "Statusbar")->text();

    // Any letter case, anywhere in the line.
    QTest::keyClicks(control<QLineEdit>(*rig.form, "msgsearch"), QStringLiteral("x2a"));
    QAbstractItemView* found = view(*rig.form, "prmsgsfound");
    QAbstractItemView* all = view(*rig.form, "prmsgs");
    auto shownTexts = [found] {
        QStringList texts;
        for (int row = 0; row < found->model()->rowCount(); ++row)
            texts << found->model()->index(row, 0).data().toString();
        return texts;
    };
    QVERIFY(found->isVisible());
    QVERIFY(!all->isVisible());
    QCOMPARE(shownTexts(), (QStringList{"0x2A0 1 0x01", "0x2A1 1 0x03", "0x300 1 0x2A"}));
    QCOMPARE(messages->lines(), first);
    QCOMPARE(control<QLabel>(*rig.form, "Statusbar")->text(), counters);

    // Lines received while searching join what is shown when they match.
    rig.sendLines({QStringLiteral("0x2A2 1 0x04"), QStringLiteral("0x400 1 0x05")});
    QTRY_COMPARE(messages->count(), 6);
    QCOMPARE(shownTexts(), (QStringList{"0x2A0 1 0x01", "0x2A1 1 0x03", "0x300 1 0x2A", "0x2A2 1 0x04"}));

    // Picking a found line picks it in the list, as a click there would.
    clickRow(found, 1);
    QCOMPARE(control<QLineEdit>(*rig.form, "newcommand")->text(), QStringLiteral("0x2A1 1 0x03"));
    QCOMPARE(all->selectionModel()->currentIndex().row(), 2);

    control<QLineEdit>(*rig.form, "msgsearch")->clear();
    QVERIFY(!found->isVisible());
    QVERIFY(all->isVisible());
    QCOMPARE(messages->count(), 6);
    QCOMPARE(all->model()->rowCount(), 6);
}

void TestListBoxes::timeSinceConnect()
{
    WindowRig rig;
    control<QPushButton>(*rig.form, "listen")->setChecked(true);
    LineListModel* messages = listModel(*rig.form, "prmsgs");
    QElapsedTimer sinceConnect;
    sinceConnect.start();
    QVERIFY(rig.ready());
    // Connect empties the list; the lines after it carry their time.
    QTest::qWait(300);
    rig.sendLines({QStringLiteral("0x281 1 0x01")});
    QTRY_COMPARE(messages->count(), 1);
    const QModelIndex line = messages->index(0);
    const int ms = line.data(LineListModel::TimeRole).toInt();
    QVERIFY2(ms >= 300 && ms <= sinceConnect.elapsed(), qPrintable(QString::number(ms)));
    QCOMPARE(TimeColumn::timeText(line).trimmed().remove(QChar(0x2007)), QString::number(ms / 1000.0, 'f', 3));

    // An entry the list was given from a file has no time to show.
    messages->setLines({QStringLiteral("0x100 1 0x02")});
    QVERIFY(!messages->index(0).data(LineListModel::TimeRole).isValid());
    QVERIFY(TimeColumn::timeText(messages->index(0)).remove(QChar(0x2007)).isEmpty());

    // The column is the view's alone: shown and hidden, the list's text stays.
    control<QTabWidget>(*rig.form, "PageControl1")->setCurrentWidget(control<QWidget>(*rig.form, "messagelisttab"));
    rig.sendLines({QStringLiteral("0x282 1 0x03")});
    QTRY_COMPARE(messages->count(), 2);
    QAbstractItemView* list = view(*rig.form, "prmsgs");
    QTest::qWait(20);
    const QImage without = list->grab().toImage();
    control<QCheckBox>(*rig.form, "showtime")->setChecked(true);
    QVERIFY(list->grab().toImage() != without);
    QCOMPARE(messages->lines(), (QStringList{"0x100 1 0x02", "0x282 1 0x03"}));
    control<QCheckBox>(*rig.form, "showtime")->setChecked(false);
    QCOMPARE(list->grab().toImage(), without);
}

void TestListBoxes::navyTextReads_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<bool>("navy");  // navy as designed; else a colour that reads

    QTest::newRow("white") << QColor(Qt::white) << true;
    QTest::newRow("light grey") << QColor(240, 240, 240) << true;
    QTest::newRow("near black") << QColor(30, 30, 30) << false;
    QTest::newRow("dark grey") << QColor(53, 53, 53) << false;
    QTest::newRow("mid grey") << QColor(100, 100, 100) << false;
}

// The lists' and the composer's navy text against their base, when the
// desktop's palette changes while the window is open, and back again.
void TestListBoxes::navyTextReads()
{
    QFETCH(QColor, base);
    QFETCH(bool, navy);

    MessagePage page;
    // A field marked as one the adapter would not read carries a style sheet.
    control<QLineEdit>(page.form, "hexmsg2")->setText(QStringLiteral("x"));
    QStringList names{"idlist", "idlistfilter", "filters", "prmsgs", "idmsg", "lenbytes", "newcommand", "Memo1",
                      "codegenerator"};
    for (int k = 1; k <= 8; ++k)
        names << QStringLiteral("hexmsg%1").arg(k);
    const QColor designed(0, 0, 128);
    const auto check = [&](const QColor& expectedBase, bool expectNavy) {
        // The change reaches the window's widgets together, in a pass of the event loop.
        QTRY_COMPARE(control<QWidget>(page.form, "idlist")->palette().color(QPalette::Base), expectedBase);
        for (const QString& name : names) {
            const QPalette palette = control<QWidget>(page.form, name)->palette();
            const QColor text = palette.color(QPalette::Text);
            // Qt leaves a widget with a style sheet its base as it was.
            if (name != QLatin1String("hexmsg2"))
                QCOMPARE(palette.color(QPalette::Base), expectedBase);
            if (expectNavy)
                QCOMPARE(text, designed);
            const double ratio = contrast(text, palette.color(QPalette::Base));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                                  .arg(name, text.name(), palette.color(QPalette::Base).name())
                                                  .arg(ratio)));
        }
    };
    const QColor light = control<QWidget>(page.form, "idlist")->palette().color(QPalette::Base);
    check(light, true);
    if (QTest::currentTestFailed())
        return;

    QPalette changed = QApplication::palette();
    changed.setColor(QPalette::Base, base);
    changed.setColor(QPalette::Window, base);
    changed.setColor(QPalette::Text, navy ? QColor(Qt::black) : QColor(230, 230, 230));
    changed.setColor(QPalette::WindowText, navy ? QColor(Qt::black) : QColor(230, 230, 230));
    {
        const ApplicationPalette applied(changed);
        check(base, navy);
        if (QTest::currentTestFailed())
            return;
    }
    check(light, true);
}

QTEST_MAIN(TestListBoxes)
#include "tst_listboxes.moc"
