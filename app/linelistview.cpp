#include "linelistview.h"

#include "stylepictures.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QItemSelection>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <climits>

namespace {

// Pixels added to the font's line height: one above and one below the text.
constexpr int RowPadding = 2;

int toInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

bool isPointerInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

LineListView::LineListView(QWidget* parent) : QAbstractItemView(parent)
{
    // Rows are as wide as the longest text, so nothing needs eliding.
    setTextElideMode(Qt::ElideNone);
    updateRowHeight();
    // A press on a scroll bar must see the ranges the model calls for.
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    // The scroll bars change with every new row; painting their own
    // background keeps the group box's frame around the list from being
    // repainted with them.
    for (QWidget* container : {verticalScrollBar()->parentWidget(), horizontalScrollBar()->parentWidget()})
        container->setAutoFillBackground(true);
    StylePictures::applyTo(verticalScrollBar());
    StylePictures::applyTo(horizontalScrollBar());
}

LineListView::~LineListView() = default;

void LineListView::setModel(QAbstractItemModel* model)
{
    disconnect(m_rowsRemoved);
    QAbstractItemView::setModel(model);
    if (model)
        m_rowsRemoved = connect(model, &QAbstractItemModel::rowsRemoved, this, &LineListView::rowsRemovedFromModel);
}

// ---- Geometry: all arithmetic on the row index ---------------------------

int LineListView::rowCount() const
{
    const QAbstractItemModel* m = model();
    return m ? m->rowCount(rootIndex()) : 0;
}

int LineListView::viewportHeight() const
{
    return viewport()->height();
}

int LineListView::maximumVerticalValue() const
{
    // Past INT_MAX pixels (over 100 million rows) the last rows are out of reach.
    return toInt(std::max<qint64>(0, rowTop(rowCount()) - viewportHeight()));
}

qint64 LineListView::contentTop() const
{
    const QScrollBar* bar = verticalScrollBar();
    if (!m_scrollPending && !m_geometryPending)
        return bar->value();
    const qint64 value = m_scrollPending ? pendingValue() : bar->value();
    return std::clamp<qint64>(value, 0, maximumVerticalValue());
}

qint64 LineListView::pendingValue() const
{
    if (m_pendingBottom)
        return maximumVerticalValue();
    if (m_pendingRow >= 0)
        return scrollValueFor(std::min(m_pendingRow, rowCount() - 1), m_pendingHint, verticalScrollBar()->value());
    return m_pendingValue;
}

int LineListView::rowAtContentY(qint64 y) const
{
    if (y < 0)
        return -1;
    const qint64 row = y / m_rowHeight;
    return row < rowCount() ? int(row) : -1;
}

int LineListView::contentWidth() const
{
    if (m_widthStale) {
        m_widthStale = false;
        if (m_longestText.isEmpty()) {
            m_contentWidth = 0;
        } else {
            // The delegate insets the text by this margin on both sides; the
            // extra character covers rows that are wider with fewer characters.
            const QFontMetrics fm = fontMetrics();
            const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
            m_contentWidth = fm.horizontalAdvance(m_longestText) + 2 * margin + fm.averageCharWidth();
        }
    }
    return m_contentWidth;
}

int LineListView::rowWidth() const
{
    return std::max(viewport()->width(), contentWidth());
}

QRect LineListView::rowRect(int row) const
{
    // Exact within half the int range (tens of millions of rows away: Shift+click
    // selections start from the anchor row's rectangle), clamped beyond so that
    // QRect arithmetic on far-away rows cannot overflow.
    const qint64 y = std::clamp<qint64>(rowTop(row) - contentTop(), INT_MIN / 2, INT_MAX / 2);
    return QRect(-horizontalOffset(), int(y), rowWidth(), m_rowHeight);
}

bool LineListView::rowMayBeVisible(int row) const
{
    return rowTop(row) < contentTop() + viewportHeight();
}

QRect LineListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.column() != 0 || index.parent() != rootIndex())
        return QRect();
    return rowRect(index.row());
}

QModelIndex LineListView::indexAt(const QPoint& point) const
{
    const QAbstractItemModel* m = model();
    if (!m)
        return QModelIndex();
    const int left = -horizontalOffset();
    if (point.x() < left || point.x() >= left + rowWidth())
        return QModelIndex();
    const int row = rowAtContentY(contentTop() + point.y());
    return row < 0 ? QModelIndex() : m->index(row, 0, rootIndex());
}

int LineListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int LineListView::verticalOffset() const
{
    return toInt(contentTop());
}

bool LineListView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void LineListView::updateGeometries()
{
    m_geometryPending = false;
    m_rangesSet = true;
    const QSize area = viewport()->size();

    // The bars repaint themselves on every step set, changed or not: set
    // only what changed (this runs for each batch of new lines).
    auto setSteps = [](QScrollBar* bar, int single, int page) {
        if (bar->singleStep() != single)
            bar->setSingleStep(single);
        if (bar->pageStep() != page)
            bar->setPageStep(page);
    };
    QScrollBar* vertical = verticalScrollBar();
    setSteps(vertical, m_rowHeight, std::max(1, area.height()));
    vertical->setRange(0, maximumVerticalValue());

    QScrollBar* horizontal = horizontalScrollBar();
    setSteps(horizontal, std::max(1, 2 * fontMetrics().averageCharWidth()), std::max(1, area.width()));
    horizontal->setRange(0, std::max(0, contentWidth() - area.width()));

    // The base also starts a zero timer to fetch more rows, for every batch
    // of lines: one more pass of the event loop that our models never need.
    if (mayFetchMore() || sizeAdjustPolicy() != AdjustIgnored)
        QAbstractItemView::updateGeometries();
    else
        updateEditorGeometries();
}

bool LineListView::mayFetchMore() const
{
    return model() && model()->canFetchMore(rootIndex());
}

void LineListView::doItemsLayout()
{
    QAbstractItemView::doItemsLayout();
    flushPending();
}

// ---- Deferred work: at most one scroll-bar update per event-loop pass -----

void LineListView::requestGeometryUpdate()
{
    m_geometryPending = true;
    queueFlush();
}

void LineListView::requestScroll(qint64 value)
{
    const int target = toInt(std::clamp<qint64>(value, 0, maximumVerticalValue()));
    if (target == contentTop())
        return;
    m_pendingRow = -1;
    m_pendingBottom = false;
    m_pendingValue = target;
    m_scrollPending = true;
    queueFlush();
}

void LineListView::requestScrollWhenShown(int row, ScrollHint hint, bool bottom)
{
    // A list never shown has not laid out its rows' area yet: a position
    // worked out now would be for the wrong height.
    m_pendingValue = verticalScrollBar()->value();
    m_pendingRow = row;
    m_pendingHint = hint;
    m_pendingBottom = bottom;
    m_scrollPending = true;
}

void LineListView::queueFlush()
{
    // A list on a page not shown keeps its work until it is shown: on a busy
    // bus that is a scroll area's relayout per batch saved for every list
    // not in view.
    if (m_flushQueued || !isVisible())
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_flushQueued = false;
            flushPending();
        },
        Qt::QueuedConnection);
}

void LineListView::flushPending()
{
    if (m_geometryPending)
        updateGeometries();
    if (m_scrollPending) {
        const qint64 value = std::clamp<qint64>(pendingValue(), 0, maximumVerticalValue());
        m_scrollPending = false;
        m_pendingRow = -1;
        m_pendingBottom = false;
        m_rangesSet = true;
        verticalScrollBar()->setValue(toInt(value));
    }
}

void LineListView::showEvent(QShowEvent* event)
{
    QAbstractItemView::showEvent(event);
    flushPending();
}

bool LineListView::takeRangeChanges()
{
    const bool any = m_rangesSet || m_geometryPending || m_scrollPending || m_flushQueued;
    m_rangesSet = false;
    return any;
}

void LineListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.column() != 0 || index.parent() != rootIndex())
        return;
    if (!isVisible())
        requestScrollWhenShown(index.row(), hint, false);
    else
        requestScroll(scrollValueFor(index.row(), hint, contentTop()));
}

qint64 LineListView::scrollValueFor(int row, ScrollHint hint, qint64 now) const
{
    const qint64 top = rowTop(row);
    const int height = viewportHeight();
    qint64 value = now;
    switch (hint) {
    case EnsureVisible:
        if (top < now)
            value = top;
        else if (top + m_rowHeight > now + height)
            value = top + m_rowHeight - height;
        break;
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + m_rowHeight - height;
        break;
    case PositionAtCenter:
        value = top - (height - m_rowHeight) / 2;
        break;
    }
    return value;
}

void LineListView::scrollToTop()
{
    requestScroll(0);
}

void LineListView::scrollToBottom()
{
    if (!isVisible())
        requestScrollWhenShown(-1, EnsureVisible, true);
    else
        requestScroll(maximumVerticalValue());
}

void LineListView::scrollContentsBy(int, int)
{
    // A full repaint costs O(visible rows), and while rows stream in with
    // "scroll to newest" most scrolls move by more than a page: blitting the
    // viewport first would only add a copy.
    viewport()->update();
}

// ---- Model notifications: O(changed rows), nothing per row kept ----------

void LineListView::noteTexts(int first, int last)
{
    const QAbstractItemModel* m = model();
    if (!m)
        return;
    const QModelIndex root = rootIndex();
    for (int row = first; row <= last; ++row) {
        const QString text = m->data(m->index(row, 0, root), Qt::DisplayRole).toString();
        if (text.size() > m_longestText.size()) {
            m_longestText = text;
            m_widthStale = true;
        }
    }
}

void LineListView::forgetTexts()
{
    m_longestText.clear();
    m_widthStale = true;
}

void LineListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // The base restarts its fetch-more timer for every row a hidden view is
    // told of; only a model that can fetch more needs it.
    if (isVisible())
        updateEditorGeometries();
    else if (mayFetchMore())
        QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    noteTexts(start, end);
    requestGeometryUpdate();
    if (rowMayBeVisible(start))
        viewport()->update();
}

void LineListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // A single-selection list's current entry is its selected entry or none:
    // the base view and the selection model would hand both to a neighbour
    // the user never chose.
    const QModelIndex current = currentIndex();
    if (selectionMode() == SingleSelection && current.isValid() && current.parent() == parent
        && current.row() >= start && current.row() <= end)
        selectionModel()->clear();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void LineListView::rowsRemovedFromModel(const QModelIndex& parent, int start, int)
{
    if (parent != rootIndex())
        return;
    // The longest text may be gone, but finding the next one would read every
    // row; the width only shrinks once the list is empty or reset.
    if (rowCount() == 0)
        forgetTexts();
    requestGeometryUpdate();
    if (rowMayBeVisible(start))
        viewport()->update();
}

void LineListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != rootIndex())
        return;
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
        return;
    const qsizetype before = m_longestText.size();
    noteTexts(topLeft.row(), bottomRight.row());
    if (m_longestText.size() != before)
        requestGeometryUpdate();
}

void LineListView::reset()
{
    QAbstractItemView::reset();
    m_scrollPending = false;
    m_pendingRow = -1;
    m_pendingBottom = false;
    forgetTexts();
    // The rows a reset brings are new rows: reading them is O(rows the model
    // just produced).
    if (const int rows = rowCount(); rows > 0)
        noteTexts(0, rows - 1);
    requestGeometryUpdate();
    viewport()->update();
}

// ---- Selection ------------------------------------------------------------

void LineListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    QItemSelectionModel* selections = selectionModel();
    const QAbstractItemModel* m = model();
    if (!selections || !m)
        return;
    // The rectangle may run upwards or leftwards (from the anchor row to the
    // mouse); QRect::normalized() would shift such edges by a pixel.
    const int top = std::min(rect.top(), rect.bottom());
    const int bottom = std::max(rect.top(), rect.bottom());
    const int left = std::min(rect.left(), rect.right());
    const int right = std::max(rect.left(), rect.right());
    const int rowLeft = -horizontalOffset();

    QItemSelection selection;
    const qint64 contentHeight = rowTop(rowCount());
    const qint64 y0 = contentTop() + top;
    const qint64 y1 = contentTop() + bottom;
    if (y1 >= 0 && y0 < contentHeight && right >= rowLeft && left < rowLeft + rowWidth()) {
        const int first = rowAtContentY(std::max<qint64>(y0, 0));
        const int last = rowAtContentY(std::min(y1, contentHeight - 1));
        const QModelIndex root = rootIndex();
        const QModelIndex from = m->index(first, 0, root);
        if (first != last || m->flags(from).testFlag(Qt::ItemIsEnabled))
            selection.select(from, m->index(last, 0, root));
    }
    selections->select(selection, command);
}

QRegion LineListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QModelIndex root = rootIndex();
    const qint64 top = contentTop();
    const int height = viewportHeight();
    const int width = viewport()->width();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != root)
            continue;
        const qint64 y0 = rowTop(range.top()) - top;
        const qint64 y1 = rowTop(range.bottom() + 1) - top;
        if (y1 <= 0 || y0 >= height)
            continue;
        const int from = int(std::max<qint64>(y0, 0));
        const int to = int(std::min<qint64>(y1, height));
        region += QRect(0, from, width, to - from);
    }
    return region;
}

QModelIndex LineListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const QAbstractItemModel* m = model();
    const int rows = rowCount();
    if (!m || rows == 0)
        return QModelIndex();
    const QModelIndex root = rootIndex();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m->index(cursorAction == MoveEnd ? rows - 1 : 0, 0, root);

    // A page keeps the old current row in sight, as QListView's does.
    const int page = std::max(1, viewportHeight() / m_rowHeight - 1);
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row -= 1;
        break;
    case MoveDown:
    case MoveNext:
        row += 1;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight: {
        // One column: the keys scroll long rows sideways, as QTreeView's do.
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() + (cursorAction == MoveLeft ? -bar->singleStep() : bar->singleStep()));
        return current;
    }
    }
    return m->index(std::clamp(row, 0, rows - 1), 0, root);
}

// ---- Events ---------------------------------------------------------------

void LineListView::updateRowHeight()
{
    m_rowHeight = std::max(1, fontMetrics().height() + RowPadding);
}

bool LineListView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        updateRowHeight();
        m_widthStale = true;
        requestGeometryUpdate();
        viewport()->update();
        break;
    case QEvent::KeyPress:
        flushPending();
        break;
    default:
        break;
    }
    return QAbstractItemView::event(event);
}

bool LineListView::viewportEvent(QEvent* event)
{
    if (isPointerInput(event->type()))
        flushPending();
    return QAbstractItemView::viewportEvent(event);
}

bool LineListView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == verticalScrollBar() || watched == horizontalScrollBar()) && isPointerInput(event->type()))
        flushPending();
    return QAbstractItemView::eventFilter(watched, event);
}

void LineListView::paintEvent(QPaintEvent* event)
{
    flushPending();
    const QAbstractItemModel* m = model();
    const int rows = rowCount();
    if (!m || rows == 0)
        return;

    const qint64 top = contentTop();
    const QRect area = event->rect();
    const int first = rowAtContentY(top + std::max(0, area.top()));
    if (first < 0)
        return;
    int last = rowAtContentY(top + area.bottom());
    if (last < 0)
        last = rows - 1;

    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const QModelIndex root = rootIndex();
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* selections = selectionModel();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const bool alternate = alternatingRowColors();

    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m->index(row, 0, root);
        option.rect = rowRect(row);
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool itemEnabled = m->flags(index).testFlag(Qt::ItemIsEnabled);
            option.state.setFlag(QStyle::State_Enabled, itemEnabled);
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        if (alternate) {
            option.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);
            QStyleOptionViewItem rowOption = option;
            rowOption.state &= ~QStyle::State_Selected;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &rowOption, &painter, this);
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}
