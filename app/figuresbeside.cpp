#include "figuresbeside.h"

#include "eventhook.h"
#include "gridmodel.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>

#include <algorithm>

FiguresBeside::FiguresBeside(QTableView* grid, QSplitter* splitter, const GridModel* model,
                             const FrameAnalysis* analysis, QObject* parent)
    : QObject(parent), m_grid(grid), m_splitter(splitter), m_model(new FiguresModel(model, analysis, this)),
      m_view(new QTableView(splitter))
{
    m_view->setObjectName(QStringLiteral("idFigures"));
    m_view->setModel(m_model);
    // Row for row beside the grid: the same font, header and row height,
    // and the grid's vertical scrolling.
    m_view->setFont(grid->font());
    m_view->horizontalHeader()->setStyleSheet(grid->horizontalHeader()->styleSheet());
    m_view->horizontalHeader()->setSectionsClickable(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // Focus by a click only, so that the header's menu opens from the keyboard there too.
    m_view->setFocusPolicy(Qt::ClickFocus);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* gridBar = grid->verticalScrollBar();
    QScrollBar* figuresBar = m_view->verticalScrollBar();
    connect(gridBar, &QScrollBar::valueChanged, figuresBar, &QScrollBar::setValue);
    connect(figuresBar, &QScrollBar::valueChanged, gridBar, &QScrollBar::setValue);
    // A value set while the figures' range still lagged the grid's was cut short.
    connect(figuresBar, &QScrollBar::rangeChanged, gridBar,
            [gridBar, figuresBar] { figuresBar->setValue(gridBar->value()); });
    m_view->hide();
    // A wider window widens the grid; the figures keep their width.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);

    // The same viewport height whichever of them scrolls sideways, and the
    // width shared out again when the page or the columns change.
    new EventHook(grid->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::Resize)
            matchBottomBars();
        return false;
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { matchBottomBars(); });
    new EventHook(splitter, [this](QEvent* event) {
        if (event->type() == QEvent::Resize)
            fit();
        return false;
    });
    for (QHeaderView* header : {grid->horizontalHeader(), m_view->horizontalHeader()})
        connect(header, &QHeaderView::sectionResized, this, [this, header](int column) {
            if (header == m_view->horizontalHeader() || column <= GridModel::byteColumn(4))
                fit();
        });
}

void FiguresBeside::showColumns(const std::array<bool, FiguresModel::ColumnCount>& on, qint64 nowMs)
{
    bool anyColumn = false;
    for (int c = 0; c < FiguresModel::ColumnCount; ++c) {
        m_view->setColumnHidden(c, !on[c]);
        anyColumn = anyColumn || on[c];
    }
    if (anyColumn == m_view->isHidden()) {
        m_view->setVisible(anyColumn);
        if (anyColumn) {
            m_model->refresh(nowMs);
            m_view->resizeColumnsToContents();
        }
    }
    if (anyColumn) {
        fit();
        m_view->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    }
    matchBottomBars();
}

void FiguresBeside::fit()
{
    if (m_view->isHidden() || m_splitter->width() <= 0)
        return;
    int whole = 2 * m_view->frameWidth();
    int widest = 0;
    for (int c = 0; c < FiguresModel::ColumnCount; ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        whole += m_view->columnWidth(c);
        widest = std::max(widest, m_view->columnWidth(c));
    }
    // The grid keeps its identifier, length and first four bytes in view;
    // the figures take the rest up to their whole width, and scroll sideways
    // when that is less, always showing at least their widest column.
    int gridKeeps = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    for (int c = GridModel::kIdColumn; c <= GridModel::byteColumn(4); ++c)
        gridKeeps += m_grid->columnWidth(c);
    const int least = std::min(2 * m_view->frameWidth() + widest, whole);
    m_view->setMinimumWidth(least);
    const int total = m_splitter->width() - m_splitter->handleWidth();
    const int figures = std::clamp(total - gridKeeps, least, whole);
    m_splitter->setSizes({std::max(total - figures, 0), figures});
}

void FiguresBeside::matchBottomBars()
{
    // Equally tall viewports show the same rows at the same scroll value: a
    // bar under one of them is under both.
    const bool figuresScroll = !m_view->isHidden() && m_view->horizontalScrollBar()->maximum() > 0;
    const Qt::ScrollBarPolicy grid = figuresScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (m_grid->horizontalScrollBarPolicy() != grid)
        m_grid->setHorizontalScrollBarPolicy(grid);
    const bool gridBar = m_grid->horizontalScrollBar()->isVisibleTo(m_grid);
    const Qt::ScrollBarPolicy figures = figuresScroll || gridBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (m_view->horizontalScrollBarPolicy() != figures)
        m_view->setHorizontalScrollBarPolicy(figures);
}
