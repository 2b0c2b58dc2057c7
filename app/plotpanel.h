#pragma once

#include "frameanalysis.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class PlotChartView;
class QAbstractButton;
class QChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineSeries;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;
class QValueAxis;

// The recent data bytes of one identifier over time: a line per byte the
// identifier has, optionally a 16-bit value of two adjacent bytes, and
// physical values that others decode from the frames. The legend beside the
// chart turns lines off and on; the mouse reads values, zooms and pans.
class PlotPanel : public QWidget
{
    Q_OBJECT
public:
    // Points per line at most: about what the plot is wide.
    static constexpr int kMaxPoints = 600;
    // A physical value of a frame; nullopt where a frame does not carry it.
    struct PlotSignal
    {
        QString name;
        QString unit;
        std::function<std::optional<double>(const FrameAnalysis::Sample&)> value;
    };

    explicit PlotPanel(const FrameAnalysis* analysis, QWidget* parent = nullptr);

    // The identifier the plot follows; empty for none.
    void setIdentifier(const QString& id);
    QString identifier() const { return m_id; }
    // Lines besides the bytes; an empty list: none.
    void setSignals(const QList<PlotSignal>& signalList);
    // Frozen by the user or held by a zoom or a drag: the view stays where it
    // is until Freeze is let go or the plot is double-clicked.
    bool isFrozen() const;
    // Redraws from the history as it stands at nowMs: the time axis counts
    // the seconds before it. While frozen, the moment of the view stays.
    void refresh(qint64 nowMs);

    QLineSeries* byteSeries(int k) const { return m_lines[k].series; }
    QLineSeries* wordSeries() const { return m_lines[kWordLine].series; }
    // The lines of setSignals, in its order.
    QLineSeries* signalSeries(int k) const { return m_lines[kFirstSignal + k].series; }
    QValueAxis* timeAxis() const;
    // The line's entry in the legend beside the chart.
    QAbstractButton* legendEntry(const QLineSeries* series) const;

signals:
    // Freeze was set or let go, by the user or by a zoom, a drag or a
    // double click.
    void frozenChanged(bool frozen);

private:
    enum class Kind { Byte, Word, Signal };
    struct Line
    {
        Kind kind = Kind::Byte;
        QLineSeries* series = nullptr;
        QCheckBox* entry = nullptr;
        QString name;  // as the values under the mouse name it
        QString unit;
        int axis = 0;            // 0: the bytes' axis on the left; k: right axis k - 1
        bool available = false;  // the identifier has it
        QList<QPointF> points;   // as drawn, oldest first
    };
    static constexpr int kWordLine = FrameAnalysis::kBytes;
    static constexpr int kFirstSignal = kWordLine + 1;

    Line makeLine(Kind kind, const QString& name, const QColor& colour, qreal width);
    void load();
    void fillWordChoices(std::uint8_t present);
    // Value axes on the right, one per unit, the 16-bit value counting as
    // one; units beyond share the last.
    void placeOnAxes();
    void showLines();
    QStringList valuesAt(double t) const;
    void updateLegendWidth();
    std::pair<double, double> viewRange() const;
    void hold(double from, double to);

    const FrameAnalysis* m_analysis;
    QString m_id;
    QList<PlotSignal> m_signals;
    std::vector<Line> m_lines;
    std::uint8_t m_present = 0;  // the bytes the identifier has, as last seen
    QString m_presentOf;
    // The moment the time axis counts back from, and the view when held.
    qint64 m_refMs = 0;
    bool m_hasRef = false;
    bool m_held = false;
    double m_from = 0;
    double m_to = 0;

    PlotChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QScrollArea* m_legend = nullptr;
    QVBoxLayout* m_entries = nullptr;
    QLabel* m_title = nullptr;
    QSpinBox* m_seconds = nullptr;
    QCheckBox* m_freeze = nullptr;
    QComboBox* m_wordChoice = nullptr;
};
