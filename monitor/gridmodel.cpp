#include "gridmodel.h"

#include <algorithm>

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

const QStringList* GridModel::gridRowAt(int gridRow) const
{
    if (gridRow < 0 || gridRow > m_rows.size())
        return nullptr;
    return gridRow == 0 ? &m_header : &m_rows.at(gridRow - 1);
}

QString GridModel::cell(int gridRow, int column) const
{
    const QStringList* r = gridRowAt(gridRow);
    if (!r || column < 0)
        return {};
    return column < r->size() ? r->at(column) : QString();
}

void GridModel::setCell(int gridRow, int column, const QString& text)
{
    if (gridRow < 0 || gridRow > m_rows.size() || column < 0 || column >= m_columns)
        return;
    editRow(gridRow, [&](QStringList& row) { row[column] = text; });
}

QString GridModel::joinedCells(int gridRow, int first, int last) const
{
    const QStringList* row = gridRowAt(gridRow);
    if (!row)
        return {};
    const QStringList& r = *row;
    QString out;
    qsizetype size = last - first;
    for (int c = first; c <= last; ++c)
        size += r.at(c).size();
    out.reserve(size);
    for (int c = first; c <= last; ++c) {
        if (c > first)
            out += QLatin1Char(' ');
        out += r.at(c);
    }
    return out;
}

bool GridModel::cellsReadAs(int gridRow, int first, int last, QStringView text) const
{
    // Every received frame's line is compared with its row: cell by cell,
    // without copying the cells into one text first.
    const auto blank = [](QChar c) { return c.unicode() <= 0x20; };
    // A text that ends in a blank never equals a trimmed one.
    if (!text.isEmpty() && blank(text.back()))
        return false;
    const QStringList* row = gridRowAt(gridRow);
    if (!row || first > last)
        return text.isEmpty();
    const QStringList& r = *row;

    // The blanks trimmed at the start: blank cells, the spaces after them
    // and the start of the first cell that is not all blank.
    int c = first;
    qsizetype at = 0;
    for (; c <= last; ++c) {
        const QString& cell = r.at(c);
        at = 0;
        while (at < cell.size() && blank(cell.at(at)))
            ++at;
        if (at < cell.size())
            break;
    }
    if (c > last)
        return text.isEmpty();

    // Then the text, and nothing but blanks after it.
    qsizetype pos = 0;
    const auto take = [&](QStringView piece) {
        const qsizetype n = std::min(piece.size(), text.size() - pos);
        if (piece.first(n) != text.sliced(pos, n))
            return false;
        pos += n;
        const QStringView rest = piece.sliced(n);
        return std::all_of(rest.begin(), rest.end(), blank);
    };
    if (!take(QStringView(r.at(c)).sliced(at)))
        return false;
    for (++c; c <= last; ++c) {
        if (!take(u" ") || !take(r.at(c)))
            return false;
    }
    return pos == text.size();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).at(index.column());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_header.size() ? m_header.at(section) : QString();
    return section + 1;
}

int GridModel::findRow(const QString& text) const
{
    // Texts of different lengths never match, whatever their case.
    const QString& titles = m_header.at(0);
    if (titles.size() == text.size() && QString::compare(titles, text, Qt::CaseInsensitive) == 0)
        return 0;
    const auto it = m_firstDataRow.constFind(lookupKey(text));
    return it == m_firstDataRow.cend() ? -1 : it.value() + 1;
}

const QString& GridModel::lookupKey(const QString& text) const
{
    // Every received frame looks up its identifier: an ASCII one is folded
    // into a buffer kept between look-ups instead of a new string.
    const qsizetype n = text.size();
    m_lookup.resize(n);
    QChar* out = m_lookup.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80) {
            m_lookup = key(text);
            return m_lookup;
        }
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
    }
    return m_lookup;
}

void GridModel::insertTopRow()
{
    beginInsertRows(QModelIndex(), 0, 0);
    QStringList row;
    row.resize(m_columns);
    m_rows.prepend(row);
    for (int& r : m_firstDataRow)
        ++r;
    // The new row's empty column 0 is now the first empty key.
    m_firstDataRow.insert(key(QString()), 0);
    endInsertRows();
}

void GridModel::keyChanged(int gridRow, const QString& oldText)
{
    if (gridRow == 0)
        return;
    const int r = gridRow - 1;
    const QString oldKey = key(oldText);
    const QString newKey = key(m_rows.at(r).at(0));
    if (oldKey == newKey)
        return;
    // Only the rows below can take over the old key: rows above would be
    // indexed already.
    const auto old = m_firstDataRow.find(oldKey);
    if (old != m_firstDataRow.end() && old.value() == r) {
        m_firstDataRow.erase(old);
        for (int below = r + 1; below < m_rows.size(); ++below) {
            if (key(m_rows.at(below).at(0)) == oldKey) {
                m_firstDataRow.insert(oldKey, below);
                break;
            }
        }
    }
    const auto now = m_firstDataRow.find(newKey);
    if (now == m_firstDataRow.end() || now.value() > r)
        m_firstDataRow.insert(newKey, r);
}

void GridModel::rowChanged(int gridRow)
{
    // Sent for nearly every received frame: one list of roles for all.
    static const QList<int> displayRole{Qt::DisplayRole};
    if (gridRow == 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    else
        emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, m_columns - 1), displayRole);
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
    rebuildIndex();
    endResetModel();
}

void GridModel::rebuildIndex()
{
    m_firstDataRow.clear();
    for (int r = static_cast<int>(m_rows.size()) - 1; r >= 0; --r)
        m_firstDataRow.insert(key(m_rows.at(r).at(0)), r);
}

void GridModel::sortRows(int column)
{
    if (m_rows.size() < 2 || column < 0 || column >= m_columns)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sort keys once; persistent indexes (the current cell) follow their rows.
    QList<std::pair<QByteArray, int>> keys;
    keys.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r)
        keys.append({m_rows.at(r).at(column).toLower().toUtf8(), r});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QStringList> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newRowOf(m_rows.size());
    for (int i = 0; i < keys.size(); ++i) {
        sorted.append(std::move(m_rows[keys.at(i).second]));
        newRowOf[keys.at(i).second] = i;
    }
    m_rows = std::move(sorted);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& old : persistent)
        moved.append(index(newRowOf.at(old.row()), old.column()));
    changePersistentIndexList(persistent, moved);
    rebuildIndex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
