#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The value monitor grid: the titles row is the horizontal header, the data
// rows are model rows. The grid always offers at least kMinColumns columns,
// because received frames write columns 0 to 13.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kMinColumns = 14;

    explicit GridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QStringList& header() const { return m_header; }
    const QList<QStringList>& rows() const { return m_rows; }
    QString cell(int row, int column) const;

    // Replaces titles and rows; short rows are padded to the column count.
    void setGrid(const QStringList& header, const QList<QStringList>& rows, int columnCount);

private:
    QStringList m_header;
    QList<QStringList> m_rows;
    int m_columns = kMinColumns;
};
