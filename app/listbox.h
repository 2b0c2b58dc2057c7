#pragma once

#include <QTableView>

// A list box: a table of one stretched column without headers or grid,
// whose rows share one fixed height, so that a new row costs the same
// however long the list has grown, and rows added below the visible ones
// repaint nothing but the scroll bar. Home and End go to the first and the last
// entry, as in any list.
class ListBox : public QTableView
{
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Lays out now what the model changed, rather than in a pass of the event
    // loop of its own: the new scroll range is painted with the new rows.
    void layoutNow() { executeDelayedItemsLayout(); }

    // A note painted over the list while it has no rows, such as why it is
    // empty; the model is not touched. Empty for none.
    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return m_placeholder; }
    // The note as the list shows it now: empty while it has rows.
    QString shownPlaceholder() const;

public slots:
    void reset() override;
    void doItemsLayout() override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitRowsToFont();

    // What came since the last layout: when only rows below the visible
    // ones did, the layout need not repaint what is shown.
    enum class Since { Nothing, RowsBelowView, Anything };
    void noteChange(Since change);
    Since m_sinceLayout = Since::Anything;
    QString m_placeholder;
};
