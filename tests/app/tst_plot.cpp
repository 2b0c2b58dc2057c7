// The value monitor's plot as a widget fed by a FrameAnalysis: which lines
// and legend entries it shows, its axes and their ticks, the values under
// the mouse, zooming and panning, signals on axes of their own, and its
// colours in a light and a dark palette.
#include "frameanalysis.h"
#include "plotpanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>

namespace {

// Fixed clock in milliseconds shared by the tests. A frame stamped kNow - 3000 lies at -3 on the
// time axis, which counts seconds back from the moment given to refresh(), so no result depends on
// how fast a test runs.
constexpr qint64 kNow = 500000;

// A panel of its own size on the screen, over frames stamped before kNow.
struct PlotRig
{
    // The panel is really shown, because isVisible() on its children stays false while their
    // window is hidden, and many checks ask for that.
    explicit PlotRig(QSize size = QSize(800, 320))
    {
        panel.resize(size);
        panel.show();
    }
    // A frame line msBefore kNow.
    void add(qint64 msBefore, const QString& line) { analysis.add(line, kNow - msBefore); }
    // add() feeds only the analysis, so tests add their frames first and then call this. Passing a
    // later nowMs plays the passing of time without waiting for it.
    void show(const QString& id, qint64 nowMs = kNow)
    {
        panel.setIdentifier(id);
        panel.refresh(nowMs);
        settle();
    }
    // The chart lays itself out and fits its ticks to the room in events.
    static void settle()
    {
        // Handling one round of events can post new ones, such as a layout request after a resize,
        // so a single pass could leave the geometry half done.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The panel is not asked for its chart: a series knows the chart it was added to, and byte
    // series 0 is there for any identifier.
    QChart* chart() const { return panel.byteSeries(0)->chart(); }
    QChartView* view() const { return panel.findChild<QChartView*>(QStringLiteral("plotView")); }
    QScrollArea* legend() const { return panel.findChild<QScrollArea*>(QStringLiteral("plotLegend")); }
    QLabel* readout() const { return panel.findChild<QLabel*>(QStringLiteral("plotReadout")); }
    QComboBox* word() const { return panel.findChild<QComboBox*>(QStringLiteral("plotWord")); }
    // Where the view shows the moment t (seconds on the time axis), halfway up.
    QPoint at(double t) const
    {
        // The share of the time range that lies left of t becomes the same share of the plot's
        // width: with -30..0 shown, t = -15 lands in the middle. The axis is read at each call, so
        // after a zoom the same t gives another pixel.
        const QRectF area = chart()->plotArea();
        auto* time = panel.timeAxis();
        const qreal x = area.left() + (t - time->min()) / (time->max() - time->min()) * area.width();
        // The result is in the viewport's coordinates, which is why the mouse and wheel events go
        // to view()->viewport() and not to the view.
        return view()->mapFromScene(chart()->mapToScene(QPointF(x, area.center().y())));
    }
    void wheel(QPoint pos, int delta)
    {
        // The delta goes in as the angle, with no pixel delta: 120 is one notch of an ordinary
        // wheel, positive when turned away from the user.
        QWheelEvent event(pos, view()->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view()->viewport(), &event);
        settle();
    }
    // Row 0 is the time and the rows after it are the values. A hidden readout gives an empty
    // list, so old text left in the label does not count as shown.
    QStringList readoutRows() const { return readout()->isVisible() ? readout()->text().split('\n') : QStringList(); }

    // Declared before the panel, which takes its address; members are destroyed in reverse order,
    // so the panel goes before the analysis it points to.
    FrameAnalysis analysis;
    PlotPanel panel{&analysis};
};

QValueAxis* valueAxis(QAbstractSeries* series)
{
    // A series is attached to the time axis too, so the orientation picks the right one. The
    // result is null when there is no vertical axis or it is not a QValueAxis.
    for (QAbstractAxis* axis : series->attachedAxes())
        if (axis->orientation() == Qt::Vertical)
            return qobject_cast<QValueAxis*>(axis);
    return nullptr;
}

// 1, 2 or 5 times a power of ten.
bool isRoundStep(double step)
{
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(step > 0))
        return false;
    // Strips the power of ten: 0.05 has the logarithm -1.3, rounded down to -2, and 0.05 / 0.01
    // leaves 5. The 1e-9 keeps a logarithm that comes out just under a whole number from being
    // rounded down one too far, which would leave 10 in place of 1. A step of 25 leaves 2.5 and
    // fails.
    const double m = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    return std::abs(m - 1) < 1e-9 || std::abs(m - 2) < 1e-9 || std::abs(m - 5) < 1e-9;
}

// The values a dynamic-tick axis labels: the multiples of its interval from
// its anchor that lie in its range.
QList<double> tickValues(const QValueAxis* axis)
{
    QList<double> out;
    if (axis->tickType() != QValueAxis::TicksDynamic || !(axis->tickInterval() > 0))
        return out;
    const double step = axis->tickInterval();
    // k counts intervals from the anchor. For -10..100 with anchor 0 and interval 20 it starts at
    // 0 and yields 0, 20, up to 100. The small tolerances keep a tick that lies exactly on an end
    // of the range, and multiplying by k avoids the error that repeated adding would build up.
    for (double k = std::ceil((axis->min() - axis->tickAnchor()) / step - 1e-9);
         axis->tickAnchor() + k * step <= axis->max() + 1e-9 * step; ++k)
        out << axis->tickAnchor() + k * step;
    return out;
}

QString describe(const QValueAxis* axis)
{
    return QStringLiteral("range %1..%2, anchor %3, interval %4, type %5")
        .arg(axis->min())
        .arg(axis->max())
        .arg(axis->tickAnchor())
        .arg(axis->tickInterval())
        .arg(int(axis->tickType()));
}

// The axis holds [lo, hi] with a little room, and labels round values.
void checkFitted(const QValueAxis* axis, double lo, double hi, bool integer)
{
    // A failed check in this helper returns from the helper alone: the test is marked as failed,
    // but its caller runs on. A null axis has to stop here, before describe() reads it.
    QVERIFY(axis);
    const QString what = describe(axis);
    QVERIFY2(axis->min() <= lo && axis->max() >= hi, qPrintable(what));
    // The room allowed is a quarter of the span plus a fixed part. For bytes 0..255 the axis may
    // be 321.75 wide. Flat data has no span, so the fixed part alone counts: 3 for bytes, 0.63 for
    // a constant 2.1. The 1e-9 matters when hi is 0.
    QVERIFY2(axis->max() - axis->min() <= (hi - lo) * 1.25 + (integer ? 3 : std::abs(hi) * 0.3 + 1e-9),
             qPrintable(what));
    QVERIFY2(isRoundStep(axis->tickInterval()), qPrintable(what));
    const QList<double> ticks = tickValues(axis);
    QVERIFY2(ticks.size() >= 2 && ticks.size() <= 16, qPrintable(what));
    for (const double tick : ticks) {
        // Each label must be a multiple of the interval counted from zero, so the anchor has to be
        // round as well: interval 5 from anchor 3 would label 3, 8, 13, and 3 / 5 = 0.6 fails.
        const double steps = tick / axis->tickInterval();
        QVERIFY2(std::abs(steps - std::round(steps)) < 1e-6, qPrintable(what));
        // Bytes are whole numbers, so an interval such as 0.5, though round, is refused for them.
        if (integer)
            QVERIFY2(std::abs(tick - std::round(tick)) < 1e-9, qPrintable(what));
    }
}

// The numbers behind the entries, in the order offered: -1 for no 16-bit value, otherwise twice
// the pair's index from 0, plus 0 or 1 for the byte order.
QList<int> wordChoices(const QComboBox* word)
{
    QList<int> out;
    for (int i = 0; i < word->count(); ++i)
        out << word->itemData(i).toInt();
    return out;
}

PlotPanel::PlotSignal scaled(const QString& name, const QString& unit, int byte, double factor, double offset = 0)
{
    // The lambda copies byte, factor and offset, so the signal can be kept after this function has
    // returned.
    return {name, unit, [=](const FrameAnalysis::Sample& s) -> std::optional<double> {
                // Bit k of present says whether the frame carried byte k, counted from 0.
                // Returning nothing makes the line skip that frame; a plain 0 would draw a value
                // the frame never had.
                if (!(s.present & (1u << byte)))
                    return std::nullopt;
                // With factor 1 and offset -40, a byte 0x50 = 80 becomes 40.
                return s.bytes[byte] * factor + offset;
            }};
}

// The application's palette for as long as it lives.
struct AppPalette
{
    // The old palette is copied in the initialiser, before the body replaces it. The destructor
    // puts it back even when a failed check leaves the test early, so later tests do not inherit
    // the colours.
    explicit AppPalette(const QPalette& palette) : saved(QApplication::palette()) { QApplication::setPalette(palette); }
    ~AppPalette() { QApplication::setPalette(saved); }
    QPalette saved;
};

int lightness(const QColor& c)
{
    return c.lightness();
}

}  // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row, its
// columns fetched by name. Every test builds a PlotRig of its own, so zoom, hidden lines and
// frames do not carry over to the next.
class TestPlot : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheBytesItHas_data();
    void onlyTheBytesItHas();
    void legendReachableWhenLow();
    void valueAxesFittedAndRound_data();
    void valueAxesFittedAndRound();
    void timeTicksRound_data();
    void timeTicksRound();
    void valuesUnderTheMouse();
    void zoomPanAndFollowAgain();
    void signalsOnAxesOfTheirUnits();
    void readableInThePalette_data();
    void readableInThePalette();
};

void TestPlot::onlyTheBytesItHas_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QList<int>>("pairs");  // first bytes (1-based) of the 16-bit choices offered
    QTest::newRow("two bytes") << QStringList{"0x281 2 0x01 0x02", "0x281 2 0x03 0x04"} << 2 << QList<int>{1};
    QTest::newRow("eight bytes") << QStringList{"0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08"} << 8
                                 << QList<int>{1, 2, 3, 4, 5, 6, 7};
    // The longest frame decides: one of length 1 followed by one of length 3 gives three lines and
    // the pairs starting at bytes 1 and 2.
    QTest::newRow("length grows") << QStringList{"0x281 1 0x01", "0x281 3 0x01 0x02 0x03"} << 3 << QList<int>{1, 2};
    QTest::newRow("one byte") << QStringList{"0x281 1 0x01"} << 1 << QList<int>{};
    QTest::newRow("no frames") << QStringList{} << 0 << QList<int>{};
}

void TestPlot::onlyTheBytesItHas()
{
    QFETCH(QStringList, lines);
    QFETCH(int, bytes);
    QFETCH(QList<int>, pairs);
    PlotRig rig;
    // First an identifier with all eight, its bytes 1-2 chosen as a 16-bit value.
    rig.add(3000, QStringLiteral("0x100 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08"));
    // Lowered before each use, so the lines are stamped 1900, 1800 and so on before kNow: oldest
    // first, and later than the frame of 0x100.
    qint64 before = 2000;
    for (const QString& line : lines)
        rig.add(before -= 100, line);
    rig.show(QStringLiteral("0x100"));
    rig.word()->setCurrentIndex(rig.word()->findData(1));  // little-endian
    QCOMPARE(rig.word()->currentData().toInt(), 1);

    // Switching on the same panel is the point: lines, entries and the chosen pair left from 0x100
    // must give way where 0x281 lacks the bytes.
    rig.show(QStringLiteral("0x281"));
    for (int k = 0; k < FrameAnalysis::kBytes; ++k) {
        QLineSeries* series = rig.panel.byteSeries(k);
        QCOMPARE(series->isVisible(), k < bytes);
        QCOMPARE(rig.panel.legendEntry(series)->isVisibleTo(&rig.panel), k < bytes);
    }
    // "None" comes first, then two choices per pair: first byte 1 gives 0 and 1, first byte 7
    // gives 12 and 13. The comparison covers the order too.
    QList<int> offered{-1};
    for (const int first : pairs)
        offered << (first - 1) * 2 << (first - 1) * 2 + 1;
    QCOMPARE(wordChoices(rig.word()), offered);
    // The chosen pair stays chosen where the identifier has it.
    const bool kept = pairs.contains(1);
    QCOMPARE(rig.word()->currentData().toInt(), kept ? 1 : -1);
    QCOMPARE(rig.panel.wordSeries()->isVisible(), kept);
    QCOMPARE(rig.panel.legendEntry(rig.panel.wordSeries())->isVisibleTo(&rig.panel), kept);
}

void TestPlot::legendReachableWhenLow()
{
    PlotRig rig(QSize(700, 150));
    for (int i = 0; i < 5; ++i)
        rig.add(1000 * i,
                QStringLiteral("0x281 8 0x10 0x20 0x30 0x40 0x50 0x60 0x70 0x%1").arg(i, 2, 16, QLatin1Char('0')));
    rig.panel.setSignals({scaled(QStringLiteral("Pressure"), QStringLiteral("kPa"), 0, 0.5),
                          scaled(QStringLiteral("Temperature"), QStringLiteral("degC"), 1, 1, -40),
                          scaled(QStringLiteral("Engine speed"), QStringLiteral("rpm"), 2, 32)});
    rig.show(QStringLiteral("0x281"));
    rig.word()->setCurrentIndex(rig.word()->findData(0));
    PlotRig::settle();
    // A layout that needs more height would have made the window grow, and the legend would then
    // be tested with more room than intended.
    QCOMPARE(rig.panel.height(), 150);

    // Eight bytes, the 16-bit value and three signals make twelve lines, each with an entry.
    QList<QLineSeries*> lines;
    for (int k = 0; k < FrameAnalysis::kBytes; ++k)
        lines << rig.panel.byteSeries(k);
    lines << rig.panel.wordSeries();
    for (int k = 0; k < 3; ++k)
        lines << rig.panel.signalSeries(k);
    QScrollArea* legend = rig.legend();
    QWidget* viewport = legend->viewport();
    // Twelve entries do not fit in 150 pixels: the scroll area brings each in.
    QVERIFY(legend->verticalScrollBar()->maximum() > 0);
    for (QLineSeries* series : lines) {
        QAbstractButton* entry = rig.panel.legendEntry(series);
        QVERIFY2(entry->isVisible(), qPrintable(series->name()));
        QCOMPARE(entry->text(), series->name());
        legend->ensureWidgetVisible(entry, 0, 0);
        // The entry's rectangle in the viewport's coordinates. It has to lie inside completely, so
        // an entry that is cut off at an edge after scrolling fails.
        const QRect shown(entry->mapTo(viewport, QPoint(0, 0)), entry->size());
        QVERIFY2(viewport->rect().contains(shown), qPrintable(series->name()));
        // An entry narrower than its size hint would have its text cut off even though it is in
        // view.
        QVERIFY2(entry->width() >= entry->sizeHint().width(), qPrintable(series->name()));

        // A click on the entry hides its line and another shows it again;
        // the entry stays.
        QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(8, entry->height() / 2));
        QVERIFY2(!series->isVisible(), qPrintable(series->name()));
        QVERIFY(entry->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(8, entry->height() / 2));
        QVERIFY2(series->isVisible(), qPrintable(series->name()));
    }
}

void TestPlot::valueAxesFittedAndRound_data()
{
    QTest::addColumn<QList<int>>("values");  // of byte 1
    QTest::addColumn<double>("factor");      // of a signal of byte 1; 0 for none
    QTest::addColumn<int>("height");
    // Equal values have no span, so the axis must make up a range around 85 that still has at
    // least two whole ticks.
    QTest::newRow("flat") << QList<int>{0x55, 0x55, 0x55} << 0.0 << 320;
    QTest::newRow("full range") << QList<int>{0, 255, 128} << 0.0 << 320;
    QTest::newRow("full range, tall") << QList<int>{0, 255, 128} << 0.0 << 700;
    QTest::newRow("narrow") << QList<int>{100, 103, 110} << 0.0 << 320;
    QTest::newRow("zero and one") << QList<int>{0, 1, 0, 1} << 0.0 << 320;
    QTest::newRow("near the top") << QList<int>{250, 255} << 0.0 << 320;
    QTest::newRow("low plot") << QList<int>{3, 200} << 0.0 << 150;
    QTest::newRow("signal, halves") << QList<int>{1, 4, 3} << 0.5 << 320;
    // Values from 0.017 to 0.023, so the interval has to shrink far below 1; the next row reaches
    // 255000 and needs the opposite.
    QTest::newRow("signal, small") << QList<int>{17, 23, 20} << 0.001 << 320;
    QTest::newRow("signal, large") << QList<int>{0, 255} << 1000.0 << 320;
    QTest::newRow("signal, flat") << QList<int>{7, 7} << 0.3 << 320;
}

void TestPlot::valueAxesFittedAndRound()
{
    QFETCH(QList<int>, values);
    QFETCH(double, factor);
    QFETCH(int, height);
    PlotRig rig(QSize(800, height));
    // Oldest first, one second apart: three values are stamped 3000, 2000 and 1000 before kNow.
    for (int i = 0; i < values.size(); ++i)
        rig.add(1000 * (values.size() - i), QStringLiteral("0x281 1 0x%1").arg(values[i], 2, 16, QLatin1Char('0')));
    if (factor != 0)
        rig.panel.setSignals({scaled(QStringLiteral("Signal"), QStringLiteral("kPa"), 0, factor)});
    rig.show(QStringLiteral("0x281"));
    // These are iterators into values and are dereferenced below, so a row needs at least one
    // value.
    const auto [lo, hi] = std::minmax_element(values.cbegin(), values.cend());
    checkFitted(valueAxis(rig.panel.byteSeries(0)), *lo, *hi, true);
    if (factor != 0) {
        QValueAxis* physical = valueAxis(rig.panel.signalSeries(0));
        QVERIFY(physical != valueAxis(rig.panel.byteSeries(0)));
        QCOMPARE(physical->alignment(), Qt::AlignRight);
        // Scaling lo and hi keeps their order because the factors in the rows are positive; a
        // negative one would swap the two ends.
        checkFitted(physical, *lo * factor, *hi * factor, false);
    }
}

void TestPlot::timeTicksRound_data()
{
    // Each span is tried in a narrow and a wide panel, since the room for labels decides the
    // interval as much as the span does.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("width");
    for (const int seconds : {10, 30, 60, 90, 120})
        for (const int width : {400, 1200})
            QTest::addRow("%d s, %d px", seconds, width) << seconds << width;
}

void TestPlot::timeTicksRound()
{
    QFETCH(int, seconds);
    QFETCH(int, width);
    PlotRig rig(QSize(width, 300));
    // Set before the first show(), so the axis is fitted once for this span. A spin box clamps to
    // its own range, which would show up in the comparison of the axis minimum.
    rig.panel.findChild<QSpinBox*>(QStringLiteral("plotSeconds"))->setValue(seconds);
    rig.add(500, QStringLiteral("0x281 1 0x01"));
    rig.show(QStringLiteral("0x281"));
    QValueAxis* time = rig.panel.timeAxis();
    QCOMPARE(time->min(), -seconds);
    QCOMPARE(time->max(), 0.0);
    const QList<double> ticks = tickValues(time);
    // The labels have no decimals, so steps under a second would print the same number more than
    // once.
    QVERIFY2(isRoundStep(time->tickInterval()) && time->tickInterval() >= 1, qPrintable(describe(time)));
    QVERIFY2(ticks.size() >= 3 && ticks.size() <= 16, qPrintable(describe(time)));
    // The present is labelled whatever the interval; the left end only where the span is a
    // multiple of it. For 90 s an interval of 10 labels -90, while one of 20 starts at -80 because
    // 90 % 20 is 10.
    QVERIFY2(ticks.contains(0.0) && ticks.contains(-seconds) == (seconds % int(time->tickInterval()) == 0),
             qPrintable(describe(time)));
    for (const double tick : ticks)
        QVERIFY2(std::fmod(tick, time->tickInterval()) == 0, qPrintable(describe(time)));
    QCOMPARE(time->labelFormat(), QStringLiteral("%.0f"));
}

void TestPlot::valuesUnderTheMouse()
{
    PlotRig rig;
    rig.add(20000, QStringLiteral("0x281 2 0x0A 0x14"));
    rig.add(10000, QStringLiteral("0x281 2 0x1E 0x28"));
    rig.add(1000, QStringLiteral("0x281 2 0x32 0x3C"));
    rig.panel.setSignals({scaled(QStringLiteral("Pressure"), QStringLiteral("kPa"), 0, 0.5)});
    rig.show(QStringLiteral("0x281"));
    // The mouse positions below are worked out from the layout, so the window has to be on the
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.panel));
    QWidget* viewport = rig.view()->viewport();
    // One pixel's worth of time: where the mouse can point at.
    const double perPixel = 30.0 / rig.chart()->plotArea().width();

    struct Case
    {
        // A moment on the time axis and the value rows expected there. The frames are at -20, -10
        // and -1, and a moment reads the latest frame before it: -15 lies between the first two
        // and gives the first one's 10, 20 and 10 * 0.5 = 5.
        double t;
        QStringList rows;
    };
    const Case cases[] = {
        {-15, {"Byte 1: 10 (0x0A)", "Byte 2: 20 (0x14)", "Pressure: 5 kPa"}},
        {-5, {"Byte 1: 30 (0x1E)", "Byte 2: 40 (0x28)", "Pressure: 15 kPa"}},
        {-0.5, {"Byte 1: 50 (0x32)", "Byte 2: 60 (0x3C)", "Pressure: 25 kPa"}},
        {-25, {}},  // before the first frame
    };
    for (const Case& c : cases) {
        QTest::mouseMove(viewport, rig.at(c.t));
        // The text is a number followed by " s". The mouse stands on whole pixels, so the time may
        // be off by a pixel and a half, and 0.05 more leaves room for a value rounded to a tenth.
        // A hidden readout gives an empty row and fails.
        const auto timeShown = [&] {
            const QString time = rig.readoutRows().value(0);
            return time.endsWith(QStringLiteral(" s"))
                   && std::abs(time.chopped(2).toDouble() - c.t) <= 1.5 * perPixel + 0.05;
        };
        // The readout may follow the mouse a little later, so this waits. Once the time matches,
        // the text belongs to this case and not to the one before, and its values can be compared
        // at once.
        QTRY_VERIFY2(timeShown(), qPrintable(rig.readoutRows().value(0)));
        QCOMPARE(rig.readoutRows().mid(1), c.rows);
    }

    // A hidden line is not read.
    QAbstractButton* second = rig.panel.legendEntry(rig.panel.byteSeries(1));
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, second->height() / 2));
    QTest::mouseMove(viewport, rig.at(-5.2));
    QTRY_COMPARE(rig.readoutRows().mid(1), (QStringList{"Byte 1: 30 (0x1E)", "Pressure: 15 kPa"}));
    // Off the plot area, over the axis labels, nothing is read.
    QTest::mouseMove(viewport, QPoint(2, viewport->height() / 2));
    QTRY_VERIFY(!rig.readout()->isVisible());
}

void TestPlot::zoomPanAndFollowAgain()
{
    PlotRig rig;
    // One frame a second from 29.5 s to 0.5 s before kNow, all within the 30 s shown; the value is
    // the age in whole seconds.
    for (int s = 29; s >= 0; --s)
        rig.add(1000 * s + 500, QStringLiteral("0x281 1 0x%1").arg(s, 2, 16, QLatin1Char('0')));
    rig.show(QStringLiteral("0x281"));
    // Connected before the first wheel turn, so its count of one below covers all that the turn
    // emits.
    QSignalSpy frozen(&rig.panel, &PlotPanel::frozenChanged);
    QValueAxis* time = rig.panel.timeAxis();
    QCOMPARE(time->max() - time->min(), 30.0);

    // The wheel narrows the time around the mouse, and the plot holds.
    const QPoint mouse = rig.at(-10);
    rig.wheel(mouse, 120);
    const double width = time->max() - time->min();
    QVERIFY2(width < 30 && width > 10, qPrintable(describe(time)));
    // The reverse of at(): the pixel's share between the two ends of the axis is turned back into
    // a time. That time was -10 before the turn and must still be, within 0.2 s.
    QVERIFY2(std::abs((time->min()
                       + (time->max() - time->min()) * (mouse.x() - rig.at(time->min()).x())
                             / double(rig.at(time->max()).x() - rig.at(time->min()).x()))
                      + 10)
                 < 0.2,
             qPrintable(describe(time)));
    QVERIFY(rig.panel.isFrozen());
    QCOMPARE(frozen.size(), 1);
    QCOMPARE(frozen.constLast().constFirst().toBool(), true);
    // Later frames and ticks move nothing.
    rig.add(-3000, QStringLiteral("0x281 1 0xAA"));
    // The frame just added is stamped 3 s after kNow. A plot that follows would take it in at kNow
    // + 5000 and drop its oldest points; a held one keeps the very same points.
    const QList<QPointF> held = rig.panel.byteSeries(0)->points();
    rig.show(QStringLiteral("0x281"), kNow + 5000);
    QCOMPARE(time->max() - time->min(), width);
    QCOMPARE(rig.panel.byteSeries(0)->points(), held);

    // Zoomed far in: round ticks of a fraction of a second, labelled so.
    for (int i = 0; i < 20; ++i)
        rig.wheel(mouse, 120);
    // With the first turn this makes 21 notches from 30 s to under 1 s, so a notch has to leave
    // about 0.85 of the width or less on average.
    QVERIFY2(time->max() - time->min() < 1, qPrintable(describe(time)));
    QVERIFY2(isRoundStep(time->tickInterval()) && time->tickInterval() < 1, qPrintable(describe(time)));
    QVERIFY(time->labelFormat() != QStringLiteral("%.0f"));
    // Wheeled out again: never wider than the span chosen.
    for (int i = 0; i < 30; ++i)
        rig.wheel(mouse, -120);
    // More notches out than went in, so the limit is really reached. Being back at the full width
    // does not end the hold; that takes the double click below.
    QCOMPARE(time->max() - time->min(), 30.0);
    QVERIFY(rig.panel.isFrozen());

    // A drag to the right shows what came before.
    rig.wheel(mouse, 240);
    // Read after two notches in, so the drag is measured on a span shorter than 30 s.
    const double from = time->min();
    const double span = time->max() - time->min();
    QWidget* viewport = rig.view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, mouse);
    QTest::mouseMove(viewport, mouse + QPoint(100, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, mouse + QPoint(100, 0));
    PlotRig::settle();
    // The drag's share of the plot's width, in seconds of the span: 100 of 700 pixels over 21 s
    // would be 3 s. The content moves right with the mouse, so the axis minimum falls by that
    // much.
    const double shift = 100.0 / rig.chart()->plotArea().width() * span;
    QVERIFY2(std::abs(time->min() - (from - shift)) < 0.01 * span, qPrintable(describe(time)));
    QCOMPARE(time->max() - time->min(), span);

    // A double click: the whole span, following the bus again.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, mouse);
    PlotRig::settle();
    QVERIFY(!rig.panel.isFrozen());
    QCOMPARE(frozen.constLast().constFirst().toBool(), false);
    QCOMPARE(time->min(), -30.0);
    QCOMPARE(time->max(), 0.0);
    rig.show(QStringLiteral("0x281"), kNow + 5000);
    // The frame that arrived during the hold was kept in the analysis and is drawn once the plot
    // follows again.
    QCOMPARE(rig.panel.byteSeries(0)->points().constLast().y(), 0xAA);
}

void TestPlot::signalsOnAxesOfTheirUnits()
{
    PlotRig rig;
    // The middle frame has only two bytes, so the signal read from byte 3 gets two points out of
    // three frames.
    rig.add(3000, QStringLiteral("0x281 3 0x0A 0x50 0x01"));
    rig.add(2000, QStringLiteral("0x281 2 0x14 0x5A"));
    rig.add(1000, QStringLiteral("0x281 3 0x1E 0x64 0x03"));
    // The order counts: units take the right axes as they first appear, so kPa and degC get one
    // each, "step" comes third and must share, and the second kPa signal goes back to the first.
    const QList<PlotPanel::PlotSignal> signalList{
        scaled(QStringLiteral("Pressure"), QStringLiteral("kPa"), 0, 0.5),
        scaled(QStringLiteral("Temperature"), QStringLiteral("degC"), 1, 1, -40),
        scaled(QStringLiteral("Gear"), QStringLiteral("step"), 2, 1),
        scaled(QStringLiteral("Boost"), QStringLiteral("kPa"), 0, 2),
    };
    rig.panel.setSignals(signalList);
    rig.show(QStringLiteral("0x281"));

    // What the functions return, per frame; none where the frame lacks it.
    const auto ys = [](const QLineSeries* s) {
        QList<double> out;
        for (const QPointF& p : s->points())
            out << p.y();
        return out;
    };
    QCOMPARE(ys(rig.panel.signalSeries(0)), (QList<double>{5, 10, 15}));
    QCOMPARE(ys(rig.panel.signalSeries(1)), (QList<double>{40, 50, 60}));
    QCOMPARE(ys(rig.panel.signalSeries(2)), (QList<double>{1, 3}));
    // A unit each on the right, the same unit on the same axis, units beyond
    // two sharing the last; the bytes keep theirs on the left.
    QValueAxis* bytes = valueAxis(rig.panel.byteSeries(0));
    QValueAxis* kPa = valueAxis(rig.panel.signalSeries(0));
    QValueAxis* degC = valueAxis(rig.panel.signalSeries(1));
    QCOMPARE(bytes->alignment(), Qt::AlignLeft);
    QCOMPARE(kPa->alignment(), Qt::AlignRight);
    QCOMPARE(degC->alignment(), Qt::AlignRight);
    QVERIFY(kPa != degC);
    QCOMPARE(valueAxis(rig.panel.signalSeries(2)), degC);
    QCOMPARE(valueAxis(rig.panel.signalSeries(3)), kPa);
    QVERIFY(kPa->isVisible() && degC->isVisible());
    QCOMPARE(kPa->titleText(), QStringLiteral("kPa"));
    QCOMPARE(degC->titleText(), QStringLiteral("degC, step"));
    // An axis is fitted to all its visible lines: kPa spans 5..15 and 20..60, the shared one
    // 40..60 and 1..3, and the bytes run from 0x01 to 0x64 = 100.
    checkFitted(kPa, 5, 60, false);
    checkFitted(degC, 1, 60, false);
    checkFitted(bytes, 1, 100, true);

    // A line turned off leaves the fitting to the others.
    QAbstractButton* boost = rig.panel.legendEntry(rig.panel.signalSeries(3));
    QTest::mouseClick(boost, Qt::LeftButton, {}, QPoint(8, boost->height() / 2));
    checkFitted(kPa, 5, 15, false);
    QVERIFY(kPa->max() < 40);

    // The 16-bit value takes the first axis on the right.
    rig.word()->setCurrentIndex(rig.word()->findData(0));
    PlotRig::settle();
    QValueAxis* word = valueAxis(rig.panel.wordSeries());
    QCOMPARE(word->alignment(), Qt::AlignRight);
    QCOMPARE(word->titleText(), QStringLiteral("16-bit"));
    // With one of the two right axes given to the 16-bit value, kPa and degC, apart until now,
    // have to share the other.
    QCOMPARE(valueAxis(rig.panel.signalSeries(0)), valueAxis(rig.panel.signalSeries(1)));
    QVERIFY(valueAxis(rig.panel.signalSeries(0)) != word);

    // None: only the bytes again, and their entries alone in the legend.
    rig.word()->setCurrentIndex(0);
    rig.panel.setSignals({});
    PlotRig::settle();
    // Byte and 16-bit lines stay in the chart even while hidden, so their number is fixed; the
    // signals' lines and entries must be gone, not just invisible.
    QCOMPARE(rig.chart()->series().size(), FrameAnalysis::kBytes + 1);
    QCOMPARE(rig.legend()->widget()->findChildren<QAbstractButton*>().size(), FrameAnalysis::kBytes + 1);
    for (QAbstractAxis* axis : rig.chart()->axes(Qt::Vertical))
        QCOMPARE(axis->isVisible(), axis->alignment() == Qt::AlignLeft);
}

void TestPlot::readableInThePalette_data()
{
    QTest::addColumn<QPalette>("palette");
    // Rows are built before any of them runs, so this is the palette the application has before
    // AppPalette changes it.
    QTest::newRow("light") << QApplication::palette();
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    QTest::newRow("dark") << dark;
}

void TestPlot::readableInThePalette()
{
    QFETCH(QPalette, palette);
    // Declared before the rig, so the panel is built under this palette and destroyed before the
    // old one returns.
    const AppPalette applied(palette);
    PlotRig rig;
    rig.add(2000, QStringLiteral("0x281 2 0x10 0x20"));
    rig.add(1000, QStringLiteral("0x281 2 0x11 0x21"));
    rig.show(QStringLiteral("0x281"));
    QVERIFY(QTest::qWaitForWindowExposed(&rig.panel));
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    QCOMPARE(rig.chart()->backgroundBrush().color(), base);
    for (QAbstractAxis* axis : rig.chart()->axes()) {
        QCOMPARE(axis->labelsBrush().color(), text);
        QCOMPARE(axis->titleBrush().color(), text);
        // Grid lines between the background and the text: seen, not loud.
        const int grid = lightness(axis->gridLineColor());
        // The distance in lightness from the background must be above zero and below the text's.
        // In the dark row the background has 30 and the text 230, so the grid may differ by 1 to
        // 199.
        QVERIFY2(grid != lightness(base)
                     && std::abs(grid - lightness(base)) < std::abs(lightness(text) - lightness(base)),
                 qPrintable(axis->gridLineColor().name()));
    }

    // As painted: the plot's background is the palette's, and the labels
    // left of it stand out from it as the text does.
    const QImage shown = rig.view()->grab().toImage();
    const QRectF area = rig.chart()->plotArea();
    // Three pixels in from the corner, clear of the lines drawn along the plot's edges.
    const QPoint inside = rig.view()->mapFromScene(rig.chart()->mapToScene(area.topLeft() + QPointF(3, 3)));
    QCOMPARE(shown.pixelColor(inside), base);
    const QPoint plotLeft = rig.view()->mapFromScene(rig.chart()->mapToScene(area.topLeft()));
    int labelPixels = 0;
    // Counts pixels near the text's lightness in the strip left of the plot, stopping short of its
    // edge. Smoothed glyph edges fall outside the 40 allowed, so a modest count is enough to prove
    // that labels are readable there.
    for (int y = plotLeft.y(); y < plotLeft.y() + int(area.height()); ++y)
        for (int x = 0; x < plotLeft.x() - 2; ++x)
            if (std::abs(lightness(shown.pixelColor(x, y)) - lightness(text)) < 40)
                ++labelPixels;
    QVERIFY2(labelPixels > 20, qPrintable(QString::number(labelPixels)));
    // The legend's entries: text in the palette's colour on its background.
    QAbstractButton* entry = rig.panel.legendEntry(rig.panel.byteSeries(0));
    // Asks for the role the entry really draws its text with, so an entry switched to another role
    // or given its own colour is noticed.
    QCOMPARE(entry->palette().color(entry->foregroundRole()), palette.color(QPalette::WindowText));
}

QTEST_MAIN(TestPlot)
#include "tst_plot.moc"
