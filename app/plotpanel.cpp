/*
 * Plots the recent history of one identifier as lines: its bytes, one chosen 16-bit pair and the
 * given signals. load() reads the samples within viewRange(), fills the lines' points, assigns the
 * axes and ends in showLines(), which sets visibility and fits the chart. Times count from
 * m_refMs, which refresh() sets, so nothing is loaded before its first call. The order of m_lines
 * is relied on throughout: bytes, then the word line, then the signals in the order of m_signals.
 * Freezing holds m_refMs, while m_held holds a zoomed or dragged span.
 */
#include "plotpanel.h"

#include "plotchartview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Ten colours that read on a light and a dark plot alike.
const QColor kColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                           QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                           QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf), QColor(0xbc, 0xbd, 0x22),
                           QColor(0x7f, 0x7f, 0x7f)};
// Serves both as the word line's unit, by which it gets an axis, and as its name while no pair is
// chosen.
const QString kWordUnit = QStringLiteral("16-bit");

QIcon swatch(const QColor& colour)
{
    QPixmap pixmap(16, 10);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, 3, 16, 4), colour);
    return QIcon(pixmap);
}

}  // namespace

PlotPanel::PlotPanel(const FrameAnalysis* analysis, QWidget* parent) : QWidget(parent), m_analysis(analysis)
{
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(new QLabel(QStringLiteral("Last"), this));
    m_seconds = new QSpinBox(this);
    m_seconds->setObjectName(QStringLiteral("plotSeconds"));
    m_seconds->setRange(10, 120);
    m_seconds->setSingleStep(10);
    m_seconds->setValue(30);
    m_seconds->setSuffix(QStringLiteral(" s"));
    controls->addWidget(m_seconds);
    m_wordChoice = new QComboBox(this);
    m_wordChoice->setObjectName(QStringLiteral("plotWord"));
    m_wordChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The item data is a code that load() decodes: -1 for none, otherwise twice the first byte's
    // index, plus 1 for little-endian.
    m_wordChoice->addItem(QStringLiteral("No 16-bit value"), -1);
    controls->addWidget(m_wordChoice);
    m_freeze = new QCheckBox(QStringLiteral("Freeze"), this);
    m_freeze->setObjectName(QStringLiteral("plotFreeze"));
    m_freeze->setToolTip(QStringLiteral("Holds the view. Zooming (wheel) or dragging the plot holds it too; "
                                        "a double click on the plot follows the bus again."));
    controls->addWidget(m_freeze);
    controls->addStretch();
    // Named here rather than as the chart's title: the chart keeps the height.
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("plotIdentifier"));
    controls->addWidget(m_title);

    m_legend = new QScrollArea(this);
    m_legend->setObjectName(QStringLiteral("plotLegend"));
    m_legend->setWidgetResizable(true);
    m_legend->setFrameShape(QFrame::NoFrame);
    m_legend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* entries = new QWidget(m_legend);
    m_entries = new QVBoxLayout(entries);
    m_entries->setContentsMargins(4, 2, 2, 2);
    m_entries->setSpacing(0);
    // This stretch stays the last item; makeLine() inserts the entries before it, which keeps them
    // at the top.
    m_entries->addStretch();
    m_legend->setWidget(entries);

    // The view and the legend's widget must exist before the first makeLine(), which attaches to
    // the axes of one and adds an entry to the other.
    m_view = new PlotChartView(this);
    m_chart = m_view->chart();
    m_view->setReadout([this](double t) { return valuesAt(t); });
    connect(m_view, &PlotChartView::viewAsked, this, &PlotPanel::hold);
    // Unchecking the box runs its toggled handler, which clears m_held and loads. A box already
    // unchecked sends no signal, so the other branch does both itself.
    connect(m_view, &PlotChartView::followAsked, this, [this] {
        // The whole span again, following the bus.
        if (m_freeze->isChecked()) {
            m_freeze->setChecked(false);
        } else {
            m_held = false;
            load();
        }
    });

    // Line k must be byte k, as load() indexes by it. Colour 9 goes to the word line and colour 8
    // is left for the first signal.
    for (int k = 0; k < FrameAnalysis::kBytes; ++k)
        m_lines.push_back(makeLine(Kind::Byte, QStringLiteral("Byte %1").arg(k + 1), kColours[k], 1.5));
    m_lines.push_back(makeLine(Kind::Word, kWordUnit, kColours[9], 1.5));

    auto* plotRow = new QHBoxLayout;
    plotRow->setContentsMargins(0, 0, 0, 0);
    plotRow->setSpacing(0);
    plotRow->addWidget(m_view, 1);
    plotRow->addWidget(m_legend);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(controls);
    layout->addLayout(plotRow, 1);

    connect(m_wordChoice, &QComboBox::currentIndexChanged, this, [this] { load(); });
    connect(m_seconds, &QSpinBox::valueChanged, this, [this] {
        m_held = false;  // the whole new span, at the same moment
        load();
    });
    // Freezing keeps a held span, because hold() sets one just before it checks the box;
    // unfreezing drops it.
    connect(m_freeze, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_held = false;
        m_view->timeAxis()->setTitleText(on ? QStringLiteral("seconds, 0 = frozen")
                                            : QStringLiteral("seconds, 0 = now"));
        load();
        emit frozenChanged(on);
    });
    // The toggled handler has not run yet, so the first title is set here.
    m_view->timeAxis()->setTitleText(QStringLiteral("seconds, 0 = now"));
    showLines();
}

// The returned Line is a plain copy holding pointers. The series belongs to the chart and the
// entry to the legend's widget, so dropping a Line frees neither; setSignals() deletes both
// itself.
PlotPanel::Line PlotPanel::makeLine(Kind kind, const QString& name, const QColor& colour, qreal width)
{
    Line line;
    line.kind = kind;
    line.unit = kind == Kind::Word ? kWordUnit : QString();
    line.axis = kind == Kind::Byte ? 0 : 1;
    line.series = new QLineSeries(m_chart);
    line.name = name;
    line.series->setName(name);
    // The series must be in the chart before attachAxis() can tie it to the chart's axes.
    m_chart->addSeries(line.series);
    line.series->setPen(QPen(colour, width));
    line.series->attachAxis(m_view->timeAxis());
    line.series->attachAxis(m_view->valueAxis(line.axis));
    line.entry = new QCheckBox(name, m_legend->widget());
    line.entry->setObjectName(QStringLiteral("plotEntry"));
    line.entry->setIcon(swatch(colour));
    line.entry->setChecked(true);
    line.entry->setToolTip(QStringLiteral("Shows or hides the line"));
    m_entries->insertWidget(m_entries->count() - 1, line.entry);
    // Ticking an entry changes visibility and axis ranges but no points, so no reload is needed.
    connect(line.entry, &QCheckBox::toggled, this, [this] { showLines(); });
    return line;
}

// The plotted lines stay as they are until the next load(); only the title changes at once.
void PlotPanel::setIdentifier(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    m_title->setText(id);
}

void PlotPanel::setSignals(const QList<PlotSignal>& signalList)
{
    // Removes the old signal lines from the end and stops at the bytes and the word line.
    // removeSeries() hands ownership back, hence the delete.
    while (int(m_lines.size()) > kFirstSignal) {
        Line& line = m_lines.back();
        m_chart->removeSeries(line.series);
        delete line.series;
        delete line.entry;
        m_lines.pop_back();
    }
    // load() takes the value of m_signals[i] for line kFirstSignal + i, so the list and the lines
    // must change together.
    m_signals = signalList;
    for (const PlotSignal& s : signalList) {
        // The signal's index picks its colour: 0 gets olive, 1 to 8 get the byte colours, and 9
        // starts again with the colour of Byte 1.
        const int n = int(m_lines.size()) - kFirstSignal;
        const QString name = s.unit.isEmpty() ? s.name : QStringLiteral("%1 (%2)").arg(s.name, s.unit);
        // Olive first, a colour no byte has; then the bytes' colours, on
        // thicker lines.
        Line line = makeLine(Kind::Signal, name, kColours[n == 0 ? 8 : (n - 1) % 8], 2.5);
        line.unit = s.unit;
        // The legend entry shows the unit within the name; the bare name is kept here because
        // valuesAt() puts the unit after the value.
        line.name = s.name;
        line.available = true;
        m_lines.push_back(line);
    }
    // load() does nothing without a reference moment, so the new entries are laid out directly.
    if (m_hasRef)
        load();
    else
        showLines();
}

bool PlotPanel::isFrozen() const
{
    return m_freeze->isChecked();
}

// While frozen the moment stays put, except on the first call, which has to set one. Loading goes
// on either way, so a changed identifier appears at the held moment.
void PlotPanel::refresh(qint64 nowMs)
{
    if (!isFrozen() || !m_hasRef)
        m_refMs = nowMs;
    m_hasRef = true;
    load();
}

QAbstractButton* PlotPanel::legendEntry(const QLineSeries* series) const
{
    for (const Line& line : m_lines)
        if (line.series == series)
            return line.entry;
    return nullptr;
}

QValueAxis* PlotPanel::timeAxis() const
{
    return m_view->timeAxis();
}

// Without a held span this is the whole chosen length up to the reference, such as -30 to 0.
std::pair<double, double> PlotPanel::viewRange() const
{
    if (m_held)
        return {m_from, m_to};
    return {-double(m_seconds->value()), 0.0};
}

void PlotPanel::load()
{
    if (!m_hasRef)
        return;
    const auto [from, to] = viewRange();
    QList<FrameAnalysis::Sample> samples;
    // Rounds outward to whole milliseconds so that no sample at the edges is lost: -12.3456 s
    // becomes -12346 ms as a start, and -2.3456 s becomes -2345 ms as an end.
    if (!m_id.isEmpty())
        samples = m_analysis->history(m_id, m_refMs + qint64(std::floor(from * 1000)), kMaxPoints,
                                      m_refMs + qint64(std::ceil(to * 1000)));
    // The bytes the identifier has; a view without its frames keeps them.
    std::uint8_t present = 0;
    for (const FrameAnalysis::Sample& s : samples)
        present |= s.present;
    // Zooming into a gap yields no samples, and the legend and word choice then keep the known
    // bytes. A new identifier replaces them even when it has no samples.
    if (!samples.isEmpty() || m_presentOf != m_id) {
        m_present = present;
        m_presentOf = m_id;
    }
    // Must run before the choice is read below, since it may fall back to no pair.
    fillWordChoices(m_present);

    const int word = m_wordChoice->currentData().toInt();
    // Code 4 is bytes 3-4 big-endian: hi = 2, lo = 3. Code 5 is the same pair little-endian: hi =
    // 3, lo = 2.
    const int hi = word >= 0 ? word / 2 + (word % 2) : 0;  // big-endian: the first byte is the high one
    const int lo = word >= 0 ? word / 2 + 1 - (word % 2) : 0;
    for (Line& line : m_lines)
        line.points.clear();
    for (const FrameAnalysis::Sample& s : samples) {
        const double x = double(s.ms - m_refMs) / 1000.0;
        for (int k = 0; k < FrameAnalysis::kBytes; ++k)
            if (s.present & (1u << k))
                m_lines[k].points.append({x, double(s.bytes[k])});
        // Both bytes must come from the same frame. High 0x12 and low 0x34 give 18 * 256 + 52 =
        // 4660.
        if (word >= 0 && (s.present & (1u << hi)) && (s.present & (1u << lo)))
            m_lines[kWordLine].points.append({x, double(s.bytes[hi] * 256 + s.bytes[lo])});
        // A signal without a function, without a value for this frame or with a non-finite result
        // adds no point; an infinite one would also ruin the axis range.
        for (int i = 0; i < m_signals.size(); ++i)
            if (const std::optional<double> v = m_signals[i].value ? m_signals[i].value(s) : std::nullopt;
                v && std::isfinite(*v))
                m_lines[kFirstSignal + i].points.append({x, *v});
    }
    for (int k = 0; k < FrameAnalysis::kBytes; ++k)
        m_lines[k].available = (m_present & (1u << k)) != 0;
    Line& wordLine = m_lines[kWordLine];
    wordLine.available = word >= 0;
    const QString wordName =
        word >= 0 ? QStringLiteral("Bytes %1-%2 %3").arg(word / 2 + 1).arg(word / 2 + 2).arg(word % 2 ? "LE" : "BE")
                  : kWordUnit;
    // Runs when the choice changed, and keeps the series, the readout name and the legend entry
    // the same.
    if (wordLine.series->name() != wordName) {
        wordLine.name = wordName;
        wordLine.series->setName(wordName);
        wordLine.entry->setText(wordName);
    }
    // replace() swaps all points in one go, where appending would notify the chart for each point.
    for (Line& line : m_lines)
        line.series->replace(line.points);
    // Needs the availability set above, and must come before showLines(), which gathers the ranges
    // by each line's axis.
    placeOnAxes();
    showLines();
}

void PlotPanel::fillWordChoices(std::uint8_t present)
{
    // Only pairs of bytes the identifier has; the choice stays while it can.
    QList<int> choices{-1};
    // Bits k and k + 1 must both be set. Bytes 1 to 3 present (0b111) give the codes 0, 1, 2 and 3
    // after the -1.
    for (int k = 0; k + 1 < FrameAnalysis::kBytes; ++k)
        if ((present >> k & 3u) == 3u)
            choices << k * 2 << k * 2 + 1;
    QList<int> now;
    for (int i = 0; i < m_wordChoice->count(); ++i)
        now << m_wordChoice->itemData(i).toInt();
    // load() runs at every refresh; an unchanged list is left alone so that the box is not rebuilt
    // under the user.
    if (now == choices)
        return;
    const int chosen = m_wordChoice->currentData().toInt();
    // Clearing and refilling would otherwise send currentIndexChanged and start load() again from
    // within load().
    const QSignalBlocker block(m_wordChoice);
    m_wordChoice->clear();
    for (const int c : choices)
        m_wordChoice->addItem(c < 0 ? QStringLiteral("No 16-bit value")
                                    : QStringLiteral("Bytes %1-%2 %3")
                                          .arg(c / 2 + 1)
                                          .arg(c / 2 + 2)
                                          .arg(c % 2 ? QStringLiteral("little-endian") : QStringLiteral("big-endian")),
                              c);
    // A pair that is gone has index -1, which becomes 0, the entry for no pair.
    m_wordChoice->setCurrentIndex(std::max(0, int(choices.indexOf(chosen))));
}

void PlotPanel::placeOnAxes()
{
    // One right axis per unit in the order the lines come, the last one
    // shared by any further units.
    QList<QStringList> units;
    // Starts after the bytes, which stay on axis 0.
    for (int i = kWordLine; i < int(m_lines.size()); ++i) {
        Line& line = m_lines[i];
        if (!line.available)
            continue;
        // Zero means no axis found yet, which works because units[a] belongs to axis a + 1 and so
        // a match is at least 1.
        int axis = 0;
        for (int a = 0; a < units.size() && axis == 0; ++a)
            if (units[a].contains(line.unit))
                axis = a + 1;
        if (axis == 0) {
            // With the units 16-bit, km/h and rpm, the first takes axis 1, the second axis 2, and
            // rpm joins km/h there under the title "km/h, rpm".
            if (units.size() < PlotChartView::kRightAxes)
                units.append(QStringList());
            units.last().append(line.unit);
            axis = int(units.size());
        }
        // line.axis records where the series is attached now, so it must change along with the
        // attachment or the next move would detach the wrong axis.
        if (axis != line.axis) {
            line.series->detachAxis(m_view->valueAxis(line.axis));
            line.series->attachAxis(m_view->valueAxis(axis));
            line.axis = axis;
        }
    }
    for (int a = 0; a < units.size(); ++a) {
        QStringList titles = units[a];
        for (QString& title : titles)
            if (title.isEmpty())
                title = QStringLiteral("value");
        m_view->valueAxis(a + 1)->setTitleText(titles.join(QStringLiteral(", ")));
    }
}

void PlotPanel::showLines()
{
    for (Line& line : m_lines) {
        // An unavailable line loses its entry as well, but the tick is kept, so a line switched
        // off stays off when it comes back.
        line.entry->setVisible(line.available);
        line.series->setVisible(line.available && line.entry->isChecked());
    }
    updateLegendWidth();
    const auto [from, to] = viewRange();
    // Must precede fitAxes(), which lays out the time axis from this span. The chosen seconds are
    // the widest zoom, and the mouse is inactive until a first refresh.
    m_view->setSpan(from, to, m_seconds->value(), m_hasRef);
    std::array<PlotChartView::Range, PlotChartView::kValueAxes> ranges;
    // Hidden lines do not count, so switching one off lets the others fill the axis. A visible
    // line without points marks its axis as shown but leaves the range empty.
    for (const Line& line : m_lines) {
        if (!line.series->isVisible())
            continue;
        PlotChartView::Range& r = ranges[line.axis];
        r.shown = true;
        // One signal is enough to allow fractional labels on the whole axis.
        r.integer = r.integer && line.kind != Kind::Signal;
        for (const QPointF& p : line.points) {
            r.lo = std::min(r.lo, p.y());
            r.hi = std::max(r.hi, p.y());
        }
    }
    m_view->fitAxes(ranges);
    m_view->updateReadout();
}

QStringList PlotPanel::valuesAt(double t) const
{
    // Each line's value at that moment: the newest point at or before it.
    QStringList rows;
    for (const Line& line : m_lines) {
        if (!line.series->isVisible())
            continue;
        // The binary search needs points in rising time order, which rests on history() giving its
        // samples that way. With points at -3, -2 and -1, t = -1.5 finds -1, and the one before
        // it, -2, gives the value.
        const auto after = std::upper_bound(line.points.cbegin(), line.points.cend(), t,
                                            [](double at, const QPointF& p) { return at < p.x(); });
        // The line has no point yet at that moment, so it gets no row.
        if (after == line.points.cbegin())
            continue;
        const double v = std::prev(after)->y();
        QString value;
        switch (line.kind) {
        case Kind::Byte:
        case Kind::Word:
            // Hex is padded to the width of the type: a byte 10 reads "10 (0x0A)", a word 4660
            // reads "4660 (0x1234)".
            value = QStringLiteral("%1 (0x%2)")
                        .arg(int(v))
                        .arg(QString::number(int(v), 16)
                                 .toUpper()
                                 .rightJustified(line.kind == Kind::Byte ? 2 : 4, QLatin1Char('0')));
            break;
        case Kind::Signal:
            value = QString::number(v, 'g', 6);
            if (!line.unit.isEmpty())
                value += QLatin1Char(' ') + line.unit;
            break;
        }
        rows << QStringLiteral("%1: %2").arg(line.name, value);
    }
    return rows;
}

// Room for the scroll bar is reserved even while it is hidden, so its appearance neither covers
// the names nor changes the plot's width.
void PlotPanel::updateLegendWidth()
{
    const int scrollBar = m_legend->verticalScrollBar()->sizeHint().width();
    m_legend->setFixedWidth(m_legend->widget()->sizeHint().width() + scrollBar + 2 * m_legend->frameWidth());
}

// Shifts a view that sticks out instead of cutting it, so its width stays: -20 to 5 becomes -25 to
// 0.
void PlotPanel::hold(double from, double to)
{
    // Within the history and never past the moment of the view.
    const double width = to - from;
    const double oldest = -double(FrameAnalysis::kHistoryMs) / 1000.0;
    if (to > 0) {
        to = 0;
        from = -width;
    }
    if (from < oldest) {
        from = oldest;
        to = from + width;
    }
    m_from = from;
    m_to = to;
    // Set before the box is checked, because the toggled handler loads at once and viewRange()
    // must already return the new span.
    m_held = true;
    if (!m_freeze->isChecked())
        m_freeze->setChecked(true);  // loads too
    else
        load();
}
