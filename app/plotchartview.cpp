/*
 * Converts between pixels, seconds and values on a chart and turns mouse input into requests to
 * the owner. The owner calls setSpan() and then fitAxes(); fitToRoom() works out the axes from
 * what both stored, and runs again when the plot area changes size. A zoom or drag leaves m_from
 * and m_to alone: it emits viewAsked, and the view moves once the owner calls setSpan() again. The
 * last hover position is kept, so the readout can be rebuilt when the lines change under a resting
 * mouse.
 */
#include "plotchartview.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QLegend>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Labels at most so many pixels apart along an axis (and the round step
// below that puts them at least two fifths of it apart).
constexpr qreal kTimeTickPixels = 150;
constexpr qreal kValueTickPixels = 100;
// The narrowest view a zoom goes to, in seconds.
constexpr double kNarrowestView = 0.1;
// A press moved less than this is a click, not a drag.
constexpr qreal kDragThreshold = 3;

// The largest step of 1, 2 or 5 times a power of ten up to most.
double roundStep(double most)
{
    // Written as a negation so that NaN ends here too; the logarithm below needs a positive
    // number.
    if (!(most > 0))
        return 1;
    // For most = 37.5 the power is 10: 50 is too large, 20 fits and is returned. For 15 neither
    // fits, and the power itself, 10, is the step.
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    for (const double m : {5.0, 2.0})
        if (m * power <= most)
            return m * power;
    return power;
}

// The axis spans [min, max] with labels at whole multiples of a round step
// (0, 50, 100... rather than wherever the range starts), at most
// tickPixels apart over its length in pixels, and two steps at least.
void setRoundTicks(QValueAxis* axis, double min, double max, qreal pixels, qreal tickPixels, bool integer)
{
    // For 30 s over 600 px at 150 px a label: 600 / 150 = 4 parts of 7.5 s, rounded down to a step
    // of 5 s. The lower limit of 2 also covers an area with no width yet.
    double step = roundStep((max - min) / std::max(2.0, pixels / tickPixels));
    if (integer)
        step = std::max(step, 1.0);
    // A step of 0.05 gives 1.3, rounded up to 2 decimals. The small subtraction keeps an exact
    // power such as 0.1 from gaining a digit through rounding error.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    axis->setRange(min, max);
    if (axis->tickType() != QValueAxis::TicksDynamic)
        axis->setTickType(QValueAxis::TicksDynamic);
    if (axis->tickAnchor() != 0)
        axis->setTickAnchor(0);
    if (axis->tickInterval() != step)
        axis->setTickInterval(step);
    // Two decimals give "%.2f". showValuesAt() compares the time axis's format with "%.0f", so the
    // two must keep the same form.
    const QString format = QStringLiteral("%.%1f").arg(decimals);
    if (axis->labelFormat() != format)
        axis->setLabelFormat(format);
}

// f = 0 gives from and f = 1 gives to; the result is opaque whatever alpha the two colours have.
QColor mix(const QColor& from, const QColor& to, qreal f)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * f),
                            float(from.greenF() + (to.greenF() - from.greenF()) * f),
                            float(from.blueF() + (to.blueF() - from.blueF()) * f));
}

}  // namespace

// The base class is built first and takes the new chart, so chart() is already valid when m_chart
// is set.
PlotChartView::PlotChartView(QWidget* parent) : QChartView(new QChart, parent), m_chart(chart())
{
    setObjectName(QStringLiteral("plotView"));
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);
    m_chart->legend()->hide();  // the owner's, beside the chart, keeps every entry reachable
    m_time = new QValueAxis(m_chart);
    m_byteAxis = new QValueAxis(m_chart);
    m_byteAxis->setTitleText(QStringLiteral("byte"));
    m_chart->addAxis(m_time, Qt::AlignBottom);
    m_chart->addAxis(m_byteAxis, Qt::AlignLeft);
    // The loop variable is a reference to the pointer, so each new axis is stored in m_right
    // itself.
    for (QValueAxis*& axis : m_right) {
        axis = new QValueAxis(m_chart);
        m_chart->addAxis(axis, Qt::AlignRight);
        axis->setGridLineVisible(false);  // the bytes' grid is enough to read by
        axis->hide();
    }
    for (QValueAxis* axis : {m_time, m_byteAxis, m_right[0], m_right[1]})
        axis->setMinorTickCount(0);

    setRenderHint(QPainter::Antialiasing, false);
    // Without tracking, moves would arrive only while a button is held, and hovering would show
    // nothing.
    viewport()->setMouseTracking(true);
    viewport()->installEventFilter(this);
    m_marker = new QGraphicsLineItem(m_chart);
    m_marker->setZValue(100);
    m_marker->hide();
    m_readout = new QLabel(viewport());
    m_readout->setObjectName(QStringLiteral("plotReadout"));
    // The label lies over the viewport and would otherwise take the mouse events meant for the
    // plot.
    m_readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_readout->setBackgroundRole(QPalette::ToolTipBase);
    m_readout->setForegroundRole(QPalette::ToolTipText);
    m_readout->setAutoFillBackground(true);
    m_readout->setFrameShape(QFrame::Box);
    m_readout->setMargin(3);
    m_readout->hide();

    // The labels change with the room: ticks are counted by pixels.
    connect(
        m_chart, &QChart::plotAreaChanged, this, [this] { fitToRoom(); }, Qt::QueuedConnection);
    // Comes after the axes and the marker exist, since it colours both.
    applyPalette();
}

void PlotChartView::setSpan(double from, double to, double widest, bool active)
{
    m_from = from;
    m_to = to;
    m_widest = widest;
    m_active = active;
}

void PlotChartView::fitAxes(const std::array<Range, kValueAxes>& ranges)
{
    m_ranges = ranges;
    fitToRoom();
}

// New labels can change the plot area and so lead to another call. The constructor's queued
// connection makes that a later pass instead of a nested one.
void PlotChartView::fitToRoom()
{
    const QRectF area = m_chart->plotArea();
    setRoundTicks(m_time, m_from, m_to, area.width(), kTimeTickPixels, false);
    for (int a = 0; a < kValueAxes; ++a) {
        const Range& r = m_ranges[a];
        QValueAxis* axis = valueAxis(a);
        if (a > 0)
            axis->setVisible(r.shown);
        double lo = r.lo;
        double hi = r.hi;
        // A default Range runs from +infinity down to -infinity, so an axis whose lines have no
        // points ends up here.
        if (lo > hi) {  // nothing to fit to
            lo = 0;
            hi = a == 0 ? 255 : 1;
        }
        // A little room above and below the lines, so that none runs along
        // the frame.
        const double span = hi - lo;
        // Bytes from 0 to 200 get 5%, so 10 on each side. A flat line needs a pad of its own or
        // the axis would have no height: a whole number 7 gets 6 to 8, a signal at 20 gets 18 to
        // 22, and one at 0 gets -1 to 1.
        const double pad =
            span > 0 ? std::max(span * 0.05, r.integer ? 0.5 : 0.0) : (r.integer || lo == 0 ? 1.0 : std::abs(lo) * 0.1);
        setRoundTicks(axis, lo - pad, hi + pad, area.height(), kValueTickPixels, r.integer);
    }
}

void PlotChartView::showValuesAt(qreal x)
{
    // A hover position of -1 means no mouse; it lies left of the plot area, so it hides the marker
    // and the readout.
    const QRectF area = m_chart->plotArea();
    if (!m_active || !m_rowsAt || x < area.left() || x > area.right() || area.width() <= 0) {
        m_marker->hide();
        m_readout->hide();
        return;
    }
    const double t = m_from + (x - area.left()) / area.width() * (m_to - m_from);
    // Whole-second labels get one decimal here; a closer zoom gets three, so that neighbouring
    // moments can be told apart.
    const int decimals = m_time->labelFormat() == QLatin1String("%.0f") ? 1 : 3;
    const QStringList rows = QStringList{QStringLiteral("%1 s").arg(QString::number(t, 'f', decimals))} + m_rowsAt(t);
    m_marker->setLine(x, area.top(), x, area.bottom());
    m_marker->show();
    m_readout->setText(rows.join(QLatin1Char('\n')));
    m_readout->adjustSize();
    // The label is a child of the viewport, so the chart position goes through the scene to
    // viewport pixels. Near the right edge the label moves to the marker's left side.
    const QPoint top = mapFromScene(m_chart->mapToScene(QPointF(x, area.top())));
    int left = top.x() + 8;
    if (left + m_readout->width() > viewport()->width())
        left = top.x() - 8 - m_readout->width();
    m_readout->move(std::max(0, left), top.y());
    m_readout->show();
    m_readout->raise();
}

void PlotChartView::applyPalette()
{
    // The chart draws with its own brushes: take them from the palette.
    const QPalette pal = palette();
    const QColor base = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    m_chart->setBackgroundBrush(base);
    m_chart->setBackgroundPen(Qt::NoPen);
    m_chart->setPlotAreaBackgroundVisible(false);
    const auto axes = m_chart->axes();
    for (QAbstractAxis* axis : axes) {
        axis->setLabelsBrush(text);
        axis->setTitleBrush(text);
        axis->setGridLineColor(mix(base, text, 0.2));
        axis->setLinePenColor(mix(base, text, 0.5));
        axis->setShadesVisible(false);
    }
    m_marker->setPen(QPen(mix(base, text, 0.7), 1, Qt::DashLine));
    setBackgroundBrush(base);
}

// The colours were copied into the chart's brushes and pens, so they must be copied again when the
// palette or style changes.
void PlotChartView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
        || event->type() == QEvent::StyleChange)
        applyPalette();
    QChartView::changeEvent(event);
}

qreal PlotChartView::chartX(const QPointF& viewportPos) const
{
    return m_chart->mapFromScene(mapToScene(viewportPos.toPoint())).x();
}

// Positive steps narrow the view by a fifth each. With -30 to 0 and the mouse at -10, one step
// gives a width of 24 and a view from -26 to -2, where the mouse still points at -10.
void PlotChartView::zoom(qreal x, double steps)
{
    const QRectF area = m_chart->plotArea();
    const double t = m_from + (x - area.left()) / area.width() * (m_to - m_from);
    const double width = std::clamp((m_to - m_from) * std::pow(0.8, steps), kNarrowestView, m_widest);
    // The moment under the mouse stays under it.
    const double newFrom = t - (t - m_from) * width / (m_to - m_from);
    emit viewAsked(newFrom, newFrom + width);
}

// Returning true keeps an event from the view; false lets the view handle it as well.
bool PlotChartView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport())
        return QChartView::eventFilter(watched, event);
    const QRectF area = m_chart->plotArea();
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        const qreal x = chartX(e->position());
        if (m_dragX >= 0 && (e->buttons() & Qt::LeftButton)) {
            if (!m_dragging && std::abs(x - m_dragX) < kDragThreshold)
                return false;
            m_dragging = true;
            // Measured from the view at the press, not the current one, so repeated moves do not
            // add up. Dragging 100 px to the right over 600 px of a 30 s view shifts it 5 s into
            // the past.
            const double shift = -(x - m_dragX) / area.width() * (m_dragView.second - m_dragView.first);
            // Keeps the readout hidden during the drag, when the owner's update calls
            // updateReadout().
            m_hoverX = -1;
            emit viewAsked(m_dragView.first + shift, m_dragView.second + shift);
            return true;
        }
        m_hoverX = x;
        showValuesAt(x);
        return false;
    }
    case QEvent::Leave:
        m_hoverX = -1;
        showValuesAt(-1);
        return false;
    case QEvent::Wheel: {
        const auto* e = static_cast<QWheelEvent*>(event);
        const qreal x = chartX(e->position());
        if (!m_active || x < area.left() || x > area.right() || e->angleDelta().y() == 0)
            return false;
        // Qt reports 120 units for one notch of a common wheel; finer devices give fractions of a
        // step.
        zoom(x, e->angleDelta().y() / 120.0);
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        const qreal x = chartX(e->position());
        if (e->button() == Qt::LeftButton && m_active && x >= area.left() && x <= area.right()) {
            // A value of zero or more marks a press inside the plot; the release sets it back to
            // -1.
            m_dragX = x;
            m_dragging = false;
            m_dragView = {m_from, m_to};
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_dragX = -1;
        m_dragging = false;
        return false;
    case QEvent::MouseButtonDblClick:
        emit followAsked();
        return true;
    default:
        return false;
    }
}
