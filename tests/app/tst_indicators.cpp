// The indicator tick and the UI refresh: the connection mark, the spinner,
// the tab captions, the greyed filter group, and the menu items the refresh
// keeps (left alone while it is stopped after Disconnect).
#include "floodsource.h"
#include "imagecompare.h"
#include "linelistmodel.h"
#include "listclicks.h"
#include "marktabs.h"
#include "protocol.h"
#include "reception.h"
#include "seriallink.h"
#include "windowrig.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QPaintEvent>

#include <functional>
#include <memory>
#include <vector>

class TestIndicators : public QObject
{
    Q_OBJECT
private slots:
    void startCaptions();
    void spinnerTurnsOnePlacePerTick();
    void togglesInTheCaptions_data();
    void togglesInTheCaptions();
    void menuItemsAcrossDisconnect();
    void marksKeepTheTabsInPlace();
    void tabsDrawnAsTheStockBarDraws_data();
    void tabsDrawnAsTheStockBarDraws();
    void newCaptionReachesTheScreen_data();
    void newCaptionReachesTheScreen();
    void changesReachTheScreen_data();
    void changesReachTheScreen();
    void twoChangesAfterAQuietSpellShowAtOnce();
    void markTurnsWhileLinesArrive_data();
    void markTurnsWhileLinesArrive();
};

namespace {

bool looksAlike(const QImage& shown, const QImage& drawn)
{
    const int worst = worstChannelDifference(shown, drawn);
    return worst >= 0 && worst <= 16;
}

const QString A = QStringLiteral("0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");

QString caption(TForm1& form, QWidget* page)
{
    return control<QTabWidget>(form, "PageControl1")->tabText(control<QTabWidget>(form, "PageControl1")->indexOf(page));
}

// The window shown with its timers stopped: every change is the test's.
struct QuietWindow
{
    QuietWindow()
    {
        control<QTimer>(form, "Timer2")->stop();
        control<QTimer>(form, "Timer")->stop();
        form.show();
    }
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form{folder.path(), &dialogs};
};

void select(QAbstractItemView* view, int row)
{
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

} // namespace

void TestIndicators::startCaptions()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    QVERIFY(control<QTimer>(form, "Timer2")->isActive());
    QCOMPARE(control<QTimer>(form, "Timer2")->interval(), 200);
    QTRY_COMPARE(caption(form, control<QWidget>(form, "connection")), QStringLiteral("Connection ❌"));
    QCOMPARE(control<QLabel>(form, "Label5")->text(), QStringLiteral("❌"));
    QCOMPARE(caption(form, control<QWidget>(form, "messagelisttab")), QStringLiteral("Message List"));
    QCOMPARE(caption(form, control<QWidget>(form, "valuesmonitortab")), QStringLiteral("Values Monitor"));
    QVERIFY(control<QWidget>(form, "readingstatus")->isHidden());
}

void TestIndicators::spinnerTurnsOnePlacePerTick()
{
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    control<QTimer>(form, "Timer2")->stop();  // the test takes the ticks
    control<QPushButton>(form, "listen")->click();
    QStringList seen;
    for (int tick = 0; tick < 6; ++tick) {
        if (tick > 0)
            control<Reception>(form, "reception")->Timer2Timer();
        QVERIFY(receiveLine(form, A + QString::number(tick)));
        seen << caption(form, control<QWidget>(form, "messagelisttab"));
    }
    QCOMPARE(seen, (QStringList{"Message List ", "Message List ◐", "Message List ◓", "Message List ◑",
                                "Message List ◒", "Message List ◐"}));
    // A line shown once makes the green dot stay.
    QVERIFY(!control<QWidget>(form, "readingstatus")->isHidden());
    control<QPushButton>(form, "listen")->click();
    control<Reception>(form, "reception")->Timer2Timer();
    QCOMPARE(caption(form, control<QWidget>(form, "messagelisttab")), QStringLiteral("Message List"));
    QVERIFY(!control<QWidget>(form, "readingstatus")->isHidden());
}

void TestIndicators::togglesInTheCaptions_data()
{
    QTest::addColumn<bool>("listen");
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<bool>("monitorPage");
    QTest::addColumn<QString>("messageCaption");
    QTest::addColumn<QString>("monitorCaption");

    QTest::newRow("neither") << false << false << false << "Message List" << "Values Monitor";
    QTest::newRow("Listen") << true << false << false << "Message List ○" << "Values Monitor";
    QTest::newRow("the monitor's Listen, on its page")
        << false << true << true << "Message List" << "Values Monitor ○";
    QTest::newRow("both") << true << true << false << "Message List ○" << "Values Monitor ○";
}

void TestIndicators::togglesInTheCaptions()
{
    QFETCH(bool, listen);
    QFETCH(bool, monitor);
    QFETCH(bool, monitorPage);
    QFETCH(QString, messageCaption);
    QFETCH(QString, monitorCaption);

    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    form.show();
    control<QTimer>(form, "Timer2")->stop();
    control<QPushButton>(form, "listen")->setChecked(listen);
    control<QPushButton>(form, "valuemonitoron")->setChecked(monitor);
    control<QTabWidget>(form, "PageControl1")->setCurrentWidget(monitorPage ? control<QWidget>(form, "valuesmonitortab") : control<QWidget>(form, "messagelisttab"));
    control<Reception>(form, "reception")->Timer2Timer();
    QCOMPARE(caption(form, control<QWidget>(form, "messagelisttab")), messageCaption);
    QCOMPARE(caption(form, control<QWidget>(form, "valuesmonitortab")), monitorCaption);
    QCOMPARE(control<QGroupBox>(form, "GroupBox2")->isEnabled(), !monitorPage);
    QCOMPARE(caption(form, control<QWidget>(form, "connection")), QStringLiteral("Connection ❌"));
}

void TestIndicators::menuItemsAcrossDisconnect()
{
    WindowRig rig;
    TForm1& form = *rig.form;
    QVERIFY(rig.ready());
    QTRY_COMPARE(caption(form, control<QWidget>(form, "connection")), QStringLiteral("Connection ○"));
    QCOMPARE(control<QLabel>(form, "Label5")->text(), QStringLiteral("○"));

    listModel(form, "idlist")->append(QStringLiteral("0x281"));
    listModel(form, "filters")->append(A);
    listModel(form, "prmsgs")->append(A);
    select(control<QAbstractItemView>(form, "idlist"), 0);
    select(control<QAbstractItemView>(form, "filters"), 0);
    select(control<QAbstractItemView>(form, "prmsgs"), 0);
    QAction* const items[] = {control<QAction>(form, "delid"), control<QAction>(form, "delselmsg"), control<QAction>(form, "delprtmsg")};
    // The refresh runs once a second after Connect.
    QTRY_VERIFY_WITH_TIMEOUT(control<QAction>(form, "delid")->isEnabled() && control<QAction>(form, "delselmsg")->isEnabled() && control<QAction>(form, "delprtmsg")->isEnabled(),
                             2500);

    rig.click(control<QPushButton>(form, "dsc"));
    QVERIFY(!control<QTimer>(form, "Timer")->isActive());
    listModel(form, "idlist")->clear();
    listModel(form, "filters")->clear();
    listModel(form, "prmsgs")->clear();
    control<QCheckBox>(form, "addids")->setChecked(false);  // the menu mark no longer follows the box
    QTest::qWait(1200);
    for (QAction* item : items)
        QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    QVERIFY(control<QAction>(form, "autoaddids")->isChecked());
    // The item still sets its own mark when clicked.
    control<QAction>(form, "autoaddids")->trigger();
    QVERIFY(control<QCheckBox>(form, "addids")->isChecked());
    QVERIFY(control<QAction>(form, "autoaddids")->isChecked());
    control<QCheckBox>(form, "addids")->setChecked(false);

    // The next Connect starts the refresh again.
    rig.dialogs.shown.clear();
    QVERIFY(rig.connectAndWait());
    QTRY_VERIFY_WITH_TIMEOUT(!control<QAction>(form, "delid")->isEnabled() && !control<QAction>(form, "delselmsg")->isEnabled() && !control<QAction>(form, "delprtmsg")->isEnabled()
                                 && !control<QAction>(form, "autoaddids")->isChecked(),
                             2500);
}

void TestIndicators::changesReachTheScreen_data()
{
    QTest::addColumn<int>("spacingMs");  // between changes; 0: a single change

    // Repaints are spaced: a change right after one waits, and must still be
    // painted when nothing else wakes the program; a stream of changes
    // quicker than the spacing must not hold the repaints off.
    QTest::newRow("one change right after a repaint") << 0;
    QTest::newRow("a change every 5 ms") << 5;
    QTest::newRow("a change every 30 ms") << 30;
}

void TestIndicators::changesReachTheScreen()
{
    QFETCH(int, spacingMs);
    QuietWindow window;
    TForm1& form = window.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLabel* status = control<QLabel>(form, "Statusbar");
    auto onScreen = [&] { return shownOnScreen(status); };

    status->setText(QStringLiteral("before"));
    QTRY_VERIFY(shownAsDrawnNow(status));
    const QImage before = onScreen();
    if (spacingMs == 0) {
        // Paint something else, then change at once, and only wait.
        control<QLabel>(form, "cell")->setText(QStringLiteral("5"));
        form.repaint();
        status->setText(QStringLiteral("after"));
        QTRY_VERIFY(shownAsDrawnNow(status));
        return;
    }
    int n = 0;
    QTimer stream;
    QObject::connect(&stream, &QTimer::timeout, status, [&] { status->setText(QString::number(++n)); });
    stream.start(spacingMs);
    QTRY_VERIFY(onScreen() != before);
    QVERIFY(stream.isActive());
    stream.stop();
    QTRY_VERIFY(shownAsDrawnNow(status));
}

void TestIndicators::twoChangesAfterAQuietSpellShowAtOnce()
{
    // A repaint of its own (a cursor's blink) just before a read's changes
    // must not hold the read's repaint off: after a quiet spell two come at
    // once.
    QuietWindow window;
    TForm1& form = window.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(200);
    for (const QString& text : {QStringLiteral("first"), QStringLiteral("second")}) {
        control<QLabel>(form, "Statusbar")->setText(text);
        QCoreApplication::sendPostedEvents();
        QVERIFY2(shownAsDrawnNow(control<QLabel>(form, "Statusbar")), qPrintable(text));
    }
}

void TestIndicators::tabsDrawnAsTheStockBarDraws_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("disabled");  // a tab shown disabled, -1 for none
    QTest::addColumn<bool>("base");     // the bar draws its base line

    QTest::newRow("first tab current") << 0 << -1 << true;
    QTest::newRow("a middle tab current") << 2 << -1 << true;
    QTest::newRow("last tab current, no base") << 3 << -1 << false;
    QTest::newRow("a disabled tab") << 1 << 2 << true;
}

void TestIndicators::tabsDrawnAsTheStockBarDraws()
{
    // The marked bar paints only the tabs a repaint reaches, but the whole
    // bar looks as Qt's own bar with the same tabs.
    QFETCH(int, current);
    QFETCH(int, disabled);
    QFETCH(bool, base);
    QWidget window;
    window.resize(520, 80);
    auto* marked = new MarkTabBar(&window);
    auto* stock = new QTabBar(&window);
    stock->setUsesScrollButtons(false);
    for (QTabBar* bar : {static_cast<QTabBar*>(marked), stock}) {
        for (const char* text : {"Connection", "Message List", "Values Monitor", "Run List"})
            bar->addTab(QString::fromUtf8(text));
        bar->setDrawBase(base);
        bar->setCurrentIndex(current);
        if (disabled >= 0)
            bar->setTabEnabled(disabled, false);
        bar->resize(500, 26);
    }
    stock->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(worstChannelDifference(marked->grab().toImage(), stock->grab().toImage()), 0);
    // A repaint of one tab leaves the bar as a whole repaint draws it.
    marked->update(marked->tabRect(current == 0 ? 1 : 0));
    QTest::qWait(50);
    QCOMPARE(worstChannelDifference(shownOnScreen(marked), stock->grab().toImage()), 0);
}

void TestIndicators::newCaptionReachesTheScreen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("tabsMove");

    // Tabs 0 to 2 carry marks; tab 3 does not.
    QTest::newRow("mark on a tab") << 500 << 0 << 1 << "Message List ◐" << false;
    QTest::newRow("mark on the current tab") << 500 << 1 << 1 << "Message List ◓" << false;
    QTest::newRow("mark beside the current tab") << 500 << 1 << 2 << "Values Monitor ◑" << false;
    QTest::newRow("mark on the first tab") << 500 << 0 << 0 << "Connection ❌" << false;
    QTest::newRow("longer caption moves the tabs after it") << 500 << 0 << 2 << "Values Monitor and more ◐" << true;
    QTest::newRow("too narrow, mark on a shown tab") << 260 << 3 << 2 << "Values Monitor ◒" << false;
    QTest::newRow("too narrow, longer caption") << 260 << 3 << 3 << "Run List at last" << true;
}

void TestIndicators::newCaptionReachesTheScreen()
{
    // A new mark repaints its tab alone; whatever the caption did to the
    // bar, the screen must show the bar as it is drawn now.
    QFETCH(int, width);
    QFETCH(int, current);
    QFETCH(int, tab);
    QFETCH(QString, caption);
    QFETCH(bool, tabsMove);
    QWidget window;
    window.resize(width, 40);
    auto* bar = new MarkTabBar(&window);
    for (const char* text : {"Connection ○", "Message List ○", "Values Monitor ○", "Run List"})
        bar->addTab(QString::fromUtf8(text));
    for (int i : {0, 1, 2})
        bar->setMarked(i);
    bar->resize(width, 26);
    bar->setCurrentIndex(current);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(shownAsDrawnNow(bar));
    QList<QRect> before;
    for (int i = 0; i < bar->count(); ++i)
        before << bar->tabRect(i);

    QRegion painted;
    struct : QObject
    {
        QRegion* painted = nullptr;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                *painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } collect;
    collect.painted = &painted;
    bar->installEventFilter(&collect);
    bar->setCaption(tab, caption);
    QCOMPARE(bar->tabText(tab), caption);
    QTRY_VERIFY(!painted.isEmpty());
    QTest::qWait(50);
    // The check draws the bar once more: its paint is not the caption's.
    bar->removeEventFilter(&collect);
    QVERIFY(shownAsDrawnNow(bar));
    bool moved = false;
    for (int i = 0; i < bar->count(); ++i)
        moved |= bar->tabRect(i) != before.at(i);
    QCOMPARE(moved, tabsMove);
    if (tabsMove) {
        QCOMPARE(painted, QRegion(bar->rect()));
    } else {
        const int m = MarkTabBar::kTabMargin;
        QVERIFY2(bar->tabRect(tab).adjusted(-m, -m, m, m).contains(painted.boundingRect()),
                 "more than the changed tab was repainted");
    }
}

void TestIndicators::markTurnsWhileLinesArrive_data()
{
    QTest::addColumn<int>("rate");  // frame lines a second through the adapter, 0: as fast as read

    QTest::newRow("1 line/s") << 1;
    QTest::newRow("10 lines/s") << 10;
    QTest::newRow("50 lines/s") << 50;
    QTest::newRow("flood") << 0;
}

void TestIndicators::markTurnsWhileLinesArrive()
{
    // While lines keep arriving the activity mark and the Message List's
    // caption turn, in their text and on the screen, most of the time,
    // however fast they come; the Connection tab keeps the port's mark. When
    // they stop they settle on their resting marks.
    QFETCH(int, rate);
    WindowRig rig;
    TForm1& form = *rig.form;
    rig.adapter.setTrafficSource(std::make_unique<FloodSource>());
    rig.adapter.setPacing(rate == 0 ? Pacer::Mode::Unpaced : Pacer::Mode::FramesPerSecond, rate);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLabel* mark = control<QLabel>(form, "Label5");

    // The mark as each glyph draws it over the page, taken before anything
    // moves it.
    const QStringList glyphs{"◐", "◓", "◑", "◒"};
    QList<QImage> drawn;
    auto drawnNow = [mark] { return mark->parentWidget()->grab(mark->geometry()).toImage(); };
    for (const QString& glyph : glyphs) {
        mark->setText(glyph);
        drawn << drawnNow().convertToFormat(QImage::Format_RGB32);
    }
    mark->setText(QStringLiteral("❌"));

    QAbstractButton* listen = control<QAbstractButton>(form, "listen");
    if (!listen->isChecked())
        listen->click();
    QWidget* messageList = control<QWidget>(form, "messagelisttab");

    // Connected: the frames start once the speed is set.
    QVERIFY(rig.ready());
    const qint64 handshakeLines = control<SerialLink>(form, "Serial")->linesRead();
    QTRY_VERIFY_WITH_TIMEOUT(control<SerialLink>(form, "Serial")->linesRead() > handshakeLines, 3000);
    QTest::qWait(300);

    int samples = 0, inText = 0, onScreen = 0, inCaption = 0;
    QStringList connectionCaptions;
    QTimer sampler;
    // Not a divisor of the tick, so that the samples fall all over it.
    sampler.setInterval(23);
    QObject::connect(&sampler, &QTimer::timeout, &form, [&] {
        ++samples;
        inText += glyphs.contains(mark->text());
        const QImage shown = shownOnScreen(mark);
        // The screen may blend a large glyph's edges a shade differently
        // from a fresh drawing; another glyph differs by whole halves.
        for (const QImage& glyph : drawn)
            onScreen += looksAlike(shown, glyph);
        const QString list = caption(form, messageList);
        inCaption += list.startsWith(QLatin1String("Message List ")) && glyphs.contains(list.right(1));
        const QString connection = caption(form, control<QWidget>(form, "connection"));
        if (!connectionCaptions.contains(connection))
            connectionCaptions << connection;
    });
    sampler.start();
    QTest::qWait(3000);
    sampler.stop();
    const QString counts = QStringLiteral("%1 of %2 samples in the text, %3 on the screen, %4 in the caption")
                               .arg(inText).arg(samples).arg(onScreen).arg(inCaption);
    QVERIFY2(samples >= 40, qPrintable(counts));
    QVERIFY2(inText * 4 >= samples * 3, qPrintable(counts));
    QVERIFY2(onScreen * 4 >= samples * 3, qPrintable(counts));
    QVERIFY2(inCaption * 4 >= samples * 3, qPrintable(counts));
    QCOMPARE(connectionCaptions, QStringList{"Connection ○"});

    rig.adapter.stopTraffic();
    QTRY_COMPARE_WITH_TIMEOUT(mark->text(), QStringLiteral("○"), 3000);
    QTRY_VERIFY(looksAlike(shownOnScreen(mark), drawnNow()));
    QTRY_COMPARE(caption(form, messageList), QStringLiteral("Message List ○"));
}

QTEST_MAIN(TestIndicators)
#include "tst_indicators.moc"

void TestIndicators::marksKeepTheTabsInPlace()
{
    // The marks change many times a second: a tab that grew or shrank by a
    // pixel with them would make the whole row of tabs jitter.
    TestProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form(folder.path(), &dialogs);
    control<QTimer>(form, "Timer2")->stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTabBar* bar = control<QTabWidget>(form, "PageControl1")->tabBar();
    auto rects = [bar] {
        QList<QRect> all;
        for (int i = 0; i < bar->count(); ++i)
            all << bar->tabRect(i);
        return all;
    };
    const struct
    {
        QWidget* page;
        QString prefix;
    } marked[] = {{control<QWidget>(form, "connection"), "Connection"}, {control<QWidget>(form, "messagelisttab"), "Message List"},
                  {control<QWidget>(form, "valuesmonitortab"), "Values Monitor"}};
    const QStringList tails{" ○", " ❌", " ◐", " ◓", " ◑", " ◒", " ", ""};
    for (const auto& tab : marked)
        bar->setTabText(control<QTabWidget>(form, "PageControl1")->indexOf(tab.page), tab.prefix + tails.first());
    QCoreApplication::processEvents();
    const QList<QRect> first = rects();
    for (const auto& tab : marked) {
        for (const QString& tail : tails) {
            bar->setTabText(control<QTabWidget>(form, "PageControl1")->indexOf(tab.page), tab.prefix + tail);
            QCoreApplication::processEvents();
            QVERIFY2(rects() == first, qPrintable(tab.prefix + tail));
        }
    }
}

