#include "linelistmodel.h"

#include <algorithm>

LineListModel::LineListModel(QObject* parent) : QAbstractListModel(parent) {}

int LineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant LineListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_lines.at(index.row());
    return {};
}

int LineListModel::sortedPlace(const QString& text) const
{
    // After equal keys, so equal texts keep their arrival order.
    const auto it = std::upper_bound(m_lines.cbegin(), m_lines.cend(), text, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return static_cast<int>(it - m_lines.cbegin());
}

int LineListModel::append(const QString& text)
{
    const int row = m_sorted ? sortedPlace(text) : count();
    beginInsertRows(QModelIndex(), row, row);
    m_lines.insert(row, text);
    indexAdd(text);
    endInsertRows();
    return row;
}

void LineListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    indexRemove(m_lines.at(row));
    m_lines.removeAt(row);
    endRemoveRows();
}

void LineListModel::clear()
{
    if (m_lines.isEmpty())
        return;
    beginResetModel();
    m_lines.clear();
    m_folded.clear();
    endResetModel();
}

void LineListModel::setLines(const QStringList& lines)
{
    beginResetModel();
    m_lines.clear();
    m_folded.clear();
    if (m_sorted) {
        m_lines = lines;
        std::stable_sort(m_lines.begin(), m_lines.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    } else {
        m_lines = lines;
    }
    for (const QString& line : std::as_const(m_lines))
        indexAdd(line);
    endResetModel();
}

bool LineListModel::contains(const QString& text) const
{
    return m_folded.contains(fold(text));
}

int LineListModel::indexOf(const QString& text) const
{
    if (!contains(text))
        return -1;
    for (int row = 0; row < count(); ++row)
        if (QString::compare(m_lines.at(row), text, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void LineListModel::setSorted(bool on)
{
    if (on == m_sorted)
        return;
    m_sorted = on;
    if (on && count() > 1) {
        emit layoutAboutToBeChanged();
        std::stable_sort(m_lines.begin(), m_lines.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        emit layoutChanged();
    }
}

void LineListModel::indexAdd(const QString& text)
{
    ++m_folded[fold(text)];
}

void LineListModel::indexRemove(const QString& text)
{
    const auto it = m_folded.find(fold(text));
    if (it != m_folded.end() && --it.value() == 0)
        m_folded.erase(it);
}
