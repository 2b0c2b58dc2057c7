#pragma once

#include <QStyledItemDelegate>

// Shows, when on, each message's time since Connect before its text, in
// seconds to the millisecond: a column of the view alone, the entries'
// texts stay as they are.
class TimeColumn : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setShown(bool on) { m_shown = on; }
    bool isShown() const { return m_shown; }
    // What the column shows for a row: blank for an entry without a time
    // (loaded from a file, or listed before any Connect).
    static QString timeText(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool m_shown = false;
};
