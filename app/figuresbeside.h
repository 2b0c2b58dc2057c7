#pragma once

#include "monitorviews.h"

#include <QObject>

#include <array>

class FrameAnalysis;
class GridModel;
class QSplitter;
class QTableView;

// The figures of each grid row beside the grid, row for row at every size
// and scroll position: the same row height and vertical scrolling, equally
// tall viewports, and the grid's identifier, length and first four bytes
// kept in view when the width is short.
class FiguresBeside : public QObject
{
    Q_OBJECT
public:
    // Puts the figures' table into the splitter, after the grid.
    FiguresBeside(QTableView* grid, QSplitter* splitter, const GridModel* model, const FrameAnalysis* analysis,
                  QObject* parent = nullptr);

    QTableView* view() const { return m_view; }
    FiguresModel* model() const { return m_model; }
    // Shows the columns that are on; with none the table hides.
    void showColumns(const std::array<bool, FiguresModel::ColumnCount>& on, qint64 nowMs);

private:
    void fit();
    void matchBottomBars();

    QTableView* m_grid;
    QSplitter* m_splitter;
    FiguresModel* m_model;
    QTableView* m_view;
};
