#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

// The text lines behind one list box: rows in display order, an optional
// sorted mode (case-insensitive order, later rows go to their sorted place),
// and a case-folded count of every text so that "is this text an entry?"
// costs the same however long the list grows.
class LineListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit LineListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int count() const { return static_cast<int>(m_lines.size()); }
    const QString& text(int row) const { return m_lines.at(row); }
    const QStringList& lines() const { return m_lines; }

    // Appends at the end, or at the sorted place while sorted mode is on.
    // Returns the row the text went to.
    int append(const QString& text);
    void removeAt(int row);
    void clear();
    // Replaces every row (sorted mode places them as they come).
    void setLines(const QStringList& lines);

    bool contains(const QString& text) const;
    // First row equal to the text without regard to letter case, or -1.
    int indexOf(const QString& text) const;

    bool isSorted() const { return m_sorted; }
    void setSorted(bool on);

private:
    static QString fold(const QString& text) { return text.toCaseFolded(); }
    int sortedPlace(const QString& text) const;
    void indexAdd(const QString& text);
    void indexRemove(const QString& text);

    QStringList m_lines;
    QHash<QString, int> m_folded;
    bool m_sorted = false;
};
