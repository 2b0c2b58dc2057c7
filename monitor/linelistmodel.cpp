#include "linelistmodel.h"

#include "shownprefix.h"

#include <QHash>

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
    if (role == Qt::EditRole)
        return m_store.text(index.row());
    if (role != Qt::DisplayRole)
        return {};
    // Converted only as far as it is shown.
    const LineStore::Text text = m_store.textAt(index.row());
    if (text.isWide())
        return shownPrefix(QStringView(text.utf16(), text.size()));
    return shownPrefix(QLatin1StringView(reinterpret_cast<const char*>(text.latin1()), text.size()));
}

QString LineListModel::text(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return m_store.text(row);
}

QString LineListModel::text(int row, qsizetype maxChars) const
{
    if (row < 0 || row >= count() || maxChars <= 0)
        return {};
    const LineStore::Text text = m_store.textAt(row);
    const qsizetype n = std::min(text.size(), maxChars);
    if (text.isWide())
        return QStringView(text.utf16(), n).toString();
    return QString(QLatin1StringView(reinterpret_cast<const char*>(text.latin1()), n));
}

int LineListModel::insertText(LineStore::Text text)
{
    const int row = m_sorted ? m_store.upperBound(text) : count();
    beginInsertRows(QModelIndex(), row, row);
    m_store.insert(row, text);
    endInsertRows();
    return row;
}

int LineListModel::append(const QString& text)
{
    return insertText(LineStore::Text(QStringView(text)));
}

int LineListModel::append(QLatin1StringView text)
{
    return insertText(LineStore::Text(text));
}

void LineListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_store.removeAt(row);
    endRemoveRows();
}

void LineListModel::clear()
{
    if (count() == 0)
        return;
    beginResetModel();
    m_store.clear();
    endResetModel();
}

void LineListModel::setLines(const QStringList& lines)
{
    beginResetModel();
    m_store.assign(lines, m_sorted);
    endResetModel();
}

bool LineListModel::contains(const QString& text) const
{
    return m_store.contains(LineStore::Text(QStringView(text)));
}

bool LineListModel::contains(QLatin1StringView text) const
{
    return m_store.contains(LineStore::Text(text));
}

int LineListModel::indexOf(const QString& text) const
{
    return m_store.indexOf(LineStore::Text(QStringView(text)));
}

int LineListModel::indexOf(QLatin1StringView text) const
{
    return m_store.indexOf(LineStore::Text(text));
}

void LineListModel::setSorted(bool on)
{
    if (on == m_sorted)
        return;
    m_sorted = on;
    if (!on || count() < 2)
        return;
    const std::vector<quint32> ids = m_store.stableSortedIds();
    if (ids.empty())
        return; // already in order: nothing moves

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Views keep their current index and selection as persistent indexes:
    // move each to the new row of the entry it pointed at.
    const QModelIndexList from = persistentIndexList();
    QHash<quint32, int> newRow;
    std::vector<quint32> fromIds;
    fromIds.reserve(std::size_t(from.size()));
    for (const QModelIndex& index : from) {
        const quint32 id = m_store.idAt(index.row());
        fromIds.push_back(id);
        newRow.insert(id, -1);
    }
    if (!newRow.isEmpty()) {
        for (std::size_t row = 0; row < ids.size(); ++row) {
            const auto it = newRow.find(ids[row]);
            if (it != newRow.end())
                it.value() = int(row);
        }
    }
    m_store.setOrder(ids);
    if (!from.isEmpty()) {
        QModelIndexList to;
        to.reserve(from.size());
        for (qsizetype i = 0; i < from.size(); ++i)
            to.append(index(newRow.value(fromIds[std::size_t(i)]), from[i].column()));
        changePersistentIndexList(from, to);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
