#include "gridmodel.h"

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_header.resize(m_columns);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QString GridModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    const QStringList& r = m_rows.at(row);
    return column < r.size() ? r.at(column) : QString();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.row(), index.column());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_header.size() ? m_header.at(section) : QString();
    return section + 1;
}

void GridModel::setGrid(const QStringList& header, const QList<QStringList>& rows, int columnCount)
{
    beginResetModel();
    m_columns = qMax(columnCount, kMinColumns);
    m_header = header;
    m_header.resize(m_columns);
    m_rows = rows;
    for (QStringList& row : m_rows)
        row.resize(m_columns);
    endResetModel();
}
