#include "timecolumn.h"

#include "linelistmodel.h"

namespace {

// Digits are as wide as this space in nearly every font: the times line up.
constexpr QChar kFigureSpace(0x2007);
constexpr int kWidth = 10; // "100000.000": a day and more

} // namespace

QString TimeColumn::timeText(const QModelIndex& index)
{
    const QVariant ms = index.data(LineListModel::TimeRole);
    if (!ms.isValid())
        return QString(kWidth, kFigureSpace);
    return QString::number(ms.toLongLong() / 1000.0, 'f', 3).rightJustified(kWidth, kFigureSpace);
}

void TimeColumn::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_shown)
        option->text = timeText(index) + QStringLiteral("   ") + option->text;
}
