#pragma once

#include <QAbstractItemView>
#include <QString>

// A single-column list of text rows of one height, for lists that reach
// millions of rows and grow by many thousands a second.
//
// Everything costs the same however many rows the model holds: a row's place
// is its index times the row height, only the visible rows are painted, and
// the view keeps nothing per row. Model notifications only note that the
// scroll ranges are stale; the ranges, and any scrollTo(), are applied once
// per event-loop pass (and before painting or handling input), while
// visualRect(), indexAt() and the offsets already answer as if they had been.
//
// Drop-in for the QListView calls the window makes; rows are always uniform.
class LineListView : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit LineListView(QWidget* parent = nullptr);
    ~LineListView() override;

    void setModel(QAbstractItemModel* model) override;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // Rows always share one height; kept so the view replaces a QListView as is.
    void setUniformItemSizes(bool) {}
    bool uniformItemSizes() const { return true; }

    // Height of every row: the font's line height plus a small padding.
    int rowHeight() const { return m_rowHeight; }
    // Width the rows take: the longest text seen (by character count) since
    // the last reset, measured with the view's font, plus the text margins.
    int contentWidth() const;

public slots:
    void reset() override;
    // Applies pending scroll ranges and scrolls now, then repaints.
    void doItemsLayout() override;
    // The base versions act on the scroll bar as it stands, which may lag the
    // model by one event-loop pass here.
    void scrollToTop();
    void scrollToBottom();

public:
    // Applies the scroll ranges and scrolls the view has put off to the end
    // of the event-loop pass; a window that is about to repaint calls it so
    // that its lists' bars are painted in the same repaint.
    void flushPending();
    // Whether scroll ranges or a position were set, or wait to be, since the
    // last call: the scroll area may have queued its answer to them.
    bool takeRangeChanges();

protected:
    void showEvent(QShowEvent* event) override;

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void updateGeometries() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rowsRemovedFromModel(const QModelIndex& parent, int start, int end);
    int rowCount() const;
    int viewportHeight() const;
    qint64 rowTop(int row) const { return qint64(row) * m_rowHeight; }
    int maximumVerticalValue() const;
    // Content y of the viewport's top edge, as it will be once pending
    // changes are applied.
    qint64 contentTop() const;
    // Row at content y, or -1 outside the rows.
    int rowAtContentY(qint64 y) const;
    int rowWidth() const;
    QRect rowRect(int row) const;
    bool rowMayBeVisible(int row) const;
    bool mayFetchMore() const;

    void noteTexts(int first, int last);
    void forgetTexts();
    void updateRowHeight();
    void requestGeometryUpdate();
    void requestScroll(qint64 value);
    void requestScrollWhenShown(int row, ScrollHint hint, bool bottom);
    qint64 scrollValueFor(int row, ScrollHint hint, qint64 now) const;
    qint64 pendingValue() const;
    void queueFlush();

    int m_rowHeight = 1;
    // The longest text seen, by character count: measuring it alone keeps
    // the width O(1) however many rows there are.
    QString m_longestText;
    mutable int m_contentWidth = 0;
    mutable bool m_widthStale = true;

    bool m_geometryPending = false;
    bool m_scrollPending = false;
    bool m_flushQueued = false;
    bool m_rangesSet = false;
    int m_pendingValue = 0;
    // A scroll asked for while the list is not shown, worked out when applied
    // (rows are only appended meanwhile, or all go with a reset).
    int m_pendingRow = -1;
    ScrollHint m_pendingHint = EnsureVisible;
    bool m_pendingBottom = false;
    QMetaObject::Connection m_rowsRemoved;
};
