#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>

class FrameAnalysis;
class GridModel;

// Paints the value monitor's data byte cells by their last change: a colour
// for the direction that fades out, and greyed text for a byte that never
// changed since its row appeared. The cells' texts stay as they are.
class ByteHighlights : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr qint64 kFadeMs = 1000;

    ByteHighlights(const GridModel* grid, const FrameAnalysis* analysis, QObject* parent = nullptr);

    void setEnabled(bool on) { m_on = on; }
    bool isEnabled() const { return m_on; }
    // The moment the fade is painted at; set by the window's tick, so that a
    // cell painted twice between two ticks looks the same.
    void setNow(qint64 ms) { m_nowMs = ms; }
    // A name from the signal file, shown in an empty Name cell only.
    void setNameLookup(std::function<QString(const QString& id)> lookup) { m_nameLookup = std::move(lookup); }

    // What a cell gets: the colour under its text (invalid for none), and
    // whether its text is greyed.
    QColor background(const QModelIndex& index) const;
    bool greyed(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool isByteCell(const QModelIndex& index) const;
    void paintFileName(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const GridModel* m_grid;
    const FrameAnalysis* m_analysis;
    bool m_on = true;
    qint64 m_nowMs = 0;
    std::function<QString(const QString& id)> m_nameLookup;
};

// The figures of each grid row's identifier, row for row with the grid:
// frames received, rate, mean period and time since the last frame.
class FiguresModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Frames, Rate, Period, SinceLast, ColumnCount };

    FiguresModel(const GridModel* grid, const FrameAnalysis* analysis, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes the time the figures are told at and tells the views.
    void refresh(qint64 nowMs);

private:
    const GridModel* m_grid;
    const FrameAnalysis* m_analysis;
    qint64 m_nowMs = 0;
};
