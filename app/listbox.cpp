#include "listbox.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <utility>

namespace {

// A scroll bar that repaints only what changes. A growing list changes the
// bar's range with every batch of rows, which moves or shrinks the slider by
// a pixel or none, and the style's drawing of a whole tall bar is among the
// dearest paints of the window.
class ListScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        const Shown now = shown();
        if (now == m_painted)
            return;
        if (now.atStart != m_painted.atStart || now.atEnd != m_painted.atEnd || !m_painted.slider.isValid()) {
            QScrollBar::sliderChange(change);
            return;
        }
        // The slider as last painted and as it is now, across the whole
        // bar and with room along it for what a style draws around a slider.
        const bool vertical = orientation() == Qt::Vertical;
        const int edge = std::max(4, (vertical ? width() : height()) / 2);
        QRegion dirty;
        for (const QRect& slider : {m_painted.slider, now.slider}) {
            dirty += vertical ? QRect(0, slider.top() - edge, width(), slider.height() + 2 * edge)
                              : QRect(slider.left() - edge, 0, slider.width() + 2 * edge, height());
        }
        update(dirty);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        m_painted = shown();
    }

private:
    struct Shown
    {
        QRect slider;
        bool atStart = false;  // the arrow buttons look disabled at either end
        bool atEnd = false;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }
    Shown m_painted;
};

}  // namespace

ListBox::ListBox(QWidget* parent) : QTableView(parent)
{
    setVerticalScrollBar(new ListScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new ListScrollBar(Qt::Horizontal, this));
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

void ListBox::setPlaceholderText(const QString& text)
{
    if (text == m_placeholder)
        return;
    const bool wasShown = !shownPlaceholder().isEmpty();
    m_placeholder = text;
    if (wasShown || !shownPlaceholder().isEmpty())
        viewport()->update();
}

QString ListBox::shownPlaceholder() const
{
    return model() && model()->rowCount(rootIndex()) == 0 ? m_placeholder : QString();
}

void ListBox::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QString note = shownPlaceholder();
    if (note.isEmpty())
        return;
    QPainter painter(viewport());
    QFont plain = font();
    plain.setBold(false);
    painter.setFont(plain);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int margin = fontMetrics().height();
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignCenter | Qt::TextWordWrap, note);
}
