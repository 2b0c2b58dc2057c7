#include "listbox.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <utility>

ListBox::ListBox(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The bars change with every new row: painting their own background
    // keeps the frame around the list from being repainted with them.
    verticalScrollBar()->setAutoFillBackground(true);
    horizontalScrollBar()->setAutoFillBackground(true);
    fitRowsToFont();
}

QModelIndex ListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A table's Home and End stay in the row; with Ctrl they go to the ends.
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}

void ListBox::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowsToFont();
}

void ListBox::fitRowsToFont()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
}

void ListBox::noteChange(Since change)
{
    m_sinceLayout = std::max(m_sinceLayout, change);
}

void ListBox::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    noteChange(Since::Anything);
    if (model)
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { noteChange(Since::Anything); });
}

void ListBox::reset()
{
    noteChange(Since::Anything);
    QTableView::reset();
}

void ListBox::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // Rows scroll by whole rows, so the bar's value is the first row shown.
    const int lastShown = verticalScrollBar()->value() + viewport()->height() / verticalHeader()->defaultSectionSize();
    noteChange(start > lastShown ? Since::RowsBelowView : Since::Anything);
    QTableView::rowsInserted(parent, start, end);
}

void ListBox::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    noteChange(Since::Anything);
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void ListBox::doItemsLayout()
{
    const Since since = std::exchange(m_sinceLayout, Since::Nothing);
    if (since == Since::RowsBelowView)
        updateGeometries();
    else
        QTableView::doItemsLayout();
}
