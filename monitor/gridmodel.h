#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <type_traits>

// The value monitor grid. Grid rows count as the window shows them: row 0 is
// the titles row (the horizontal header), rows 1.. are the data rows (model
// rows 0..). The grid always offers at least kMinColumns columns, because
// received frames write columns 0 to 13 (below). An index from the case-folded text
// of column 0 to its first row keeps the per-frame lookup independent of the
// number of rows.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The columns received frames write: the identifier, the length, data
    // byte k in column k + 1, the change marker, the name and two notes.
    static constexpr int kIdColumn = 0;
    static constexpr int kLengthColumn = 1;
    static constexpr int kMarkerColumn = 10;
    static constexpr int kNameColumn = 11;
    static constexpr int kNote1Column = 12;
    static constexpr int kNote2Column = 13;
    static constexpr int kMinColumns = 14;
    static constexpr int byteColumn(int k) { return k + 1; }

    explicit GridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QStringList& header() const { return m_header; }
    const QList<QStringList>& rows() const { return m_rows; }
    int gridRowCount() const { return static_cast<int>(m_rows.size()) + 1; }

    // Cells by grid row (0 = titles).
    QString cell(int gridRow, int column) const;
    void setCell(int gridRow, int column, const QString& text);
    // The cells first..last of a grid row joined by single spaces.
    QString joinedCells(int gridRow, int first, int last) const;
    // Whether those cells, joined so and without the blanks (characters up
    // to U+0020) at either end, read exactly as `text`.
    bool cellsReadAs(int gridRow, int first, int last, QStringView text) const;

    // First grid row whose column 0 equals the text without regard to case,
    // the titles row included; -1 when there is none.
    int findRow(const QString& text) const;
    // A new empty data row directly under the titles: grid row 1.
    void insertTopRow();

    // Writes several cells of one grid row and tells the views once. An
    // edit that returns whether it changed anything spares the views the
    // news when it did not.
    template <typename F>
    void editRow(int gridRow, F&& edit)
    {
        QStringList& row = gridRow == 0 ? m_header : m_rows[gridRow - 1];
        const QString oldKey = row.at(0);
        bool changed = true;
        if constexpr (std::is_same_v<std::invoke_result_t<F&, QStringList&>, bool>)
            changed = edit(row);
        else
            edit(row);
        if (row.at(0) != oldKey)
            keyChanged(gridRow, oldKey);
        if (changed)
            rowChanged(gridRow);
    }

    // Replaces titles and rows; short rows are padded to the column count.
    void setGrid(const QStringList& header, const QList<QStringList>& rows, int columnCount);

    // Sorts the data rows by one column: texts lower-cased, then compared
    // byte by byte as UTF-8, a prefix first. The titles row stays.
    void sortRows(int column);

private:
    // A grid row's cells (0 = titles), or null for a row that does not exist.
    const QStringList* gridRowAt(int gridRow) const;
    static QString key(const QString& text) { return text.toCaseFolded(); }
    const QString& lookupKey(const QString& text) const;
    void rebuildIndex();
    void keyChanged(int gridRow, const QString& oldText);
    void rowChanged(int gridRow);

    QStringList m_header;
    QList<QStringList> m_rows;
    int m_columns = kMinColumns;
    QHash<QString, int> m_firstDataRow;  // folded column 0 -> first model row
    mutable QString m_lookup;
};
