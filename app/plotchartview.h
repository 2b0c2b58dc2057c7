#pragma once

#include <QChartView>
#include <QStringList>

#include <array>
#include <functional>
#include <limits>

class QGraphicsLineItem;
class QLabel;
class QValueAxis;

// The plot's chart and what the mouse does on it. Time runs along the bottom
// in seconds before the moment of the view, the bytes' values on the left and
// up to kRightAxes other value axes on the right, each labelled at round
// steps. Moving the mouse marks a moment and shows the values there; the
// wheel zooms around the mouse and a drag pans, both as a view asked of the
// owner, and a double click asks to follow the bus again.
class PlotChartView : public QChartView
{
    Q_OBJECT
public:
    static constexpr int kRightAxes = 2;
    // Axis 0 is the bytes' on the left, axis k the right one k - 1.
    static constexpr int kValueAxes = kRightAxes + 1;

    // What one value axis has to show.
    struct Range
    {
        // hi below lo: nothing to fit to
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        bool shown = false;
        bool integer = true;  // labels in whole numbers
    };

    explicit PlotChartView(QWidget* parent = nullptr);

    QValueAxis* timeAxis() const { return m_time; }
    QValueAxis* valueAxis(int a) const { return a == 0 ? m_byteAxis : m_right[a - 1]; }

    // The span shown, in seconds before the moment of the view, and the
    // widest a zoom may make it; active is false while there is nothing to
    // show, and the mouse then neither reads nor moves the view.
    void setSpan(double from, double to, double widest, bool active);
    // Fits every value axis to its range, and the time axis to the span.
    void fitAxes(const std::array<Range, kValueAxes>& ranges);
    // The rows shown under the mouse for the moment t.
    void setReadout(std::function<QStringList(double t)> rowsAt) { m_rowsAt = std::move(rowsAt); }
    // Shows the values under the mouse again, after the lines changed.
    void updateReadout() { showValuesAt(m_hoverX); }

signals:
    // A zoom or a drag: the owner holds the view at [from, to].
    void viewAsked(double from, double to);
    // A double click: the whole span again, following the bus.
    void followAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToRoom();
    void showValuesAt(qreal x);
    void zoom(qreal x, double steps);
    void applyPalette();
    qreal chartX(const QPointF& viewportPos) const;

    QChart* m_chart;
    QValueAxis* m_time = nullptr;
    QValueAxis* m_byteAxis = nullptr;
    QValueAxis* m_right[kRightAxes] = {};
    QGraphicsLineItem* m_marker = nullptr;
    QLabel* m_readout = nullptr;
    std::function<QStringList(double)> m_rowsAt;
    std::array<Range, kValueAxes> m_ranges;

    double m_from = -30;
    double m_to = 0;
    double m_widest = 30;
    bool m_active = false;
    // A drag in progress: where it started, in chart x, and the view then.
    qreal m_dragX = -1;
    bool m_dragging = false;
    std::pair<double, double> m_dragView;
    qreal m_hoverX = -1;
};
