#pragma once

#include "linestore.h"

#include <QAbstractListModel>
#include <QLatin1StringView>
#include <QStringList>

// The text lines behind one list box: rows in display order, an optional
// sorted mode (case-insensitive order, later rows go to their sorted place),
// and a hash index of the case-folded texts so that "is this text an entry?"
// costs the same however long the list grows. Storage is compact (LineStore),
// because the message and filter lists reach millions of lines.
//
// Qt::DisplayRole gives what a row shows of a text (shownPrefix(), bounded
// however long the text is); Qt::EditRole and text() give it whole.
//
// Texts compare as QString::compare(a, b, Qt::CaseInsensitive) does. The
// QLatin1StringView overloads take received bytes as they are (one byte per
// character) and give the same results as the QString ones for the same
// characters; they spare the receive path a conversion per line.
class LineListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit LineListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int count() const { return m_store.count(); }
    // An empty string for a row out of range.
    QString text(int row) const;
    // Its first maxChars characters (all of it when shorter): a caller that
    // keeps only so much need not convert a long text whole.
    QString text(int row, qsizetype maxChars) const;
    // Every text in display order (built on demand: costly for huge lists).
    QStringList lines() const { return m_store.lines(); }

    // Appends at the end, or at the sorted place (after equal texts) while
    // sorted mode is on. Returns the row the text went to.
    int append(const QString& text);
    int append(QLatin1StringView text);
    // Does nothing for a row out of range.
    void removeAt(int row);
    void clear();
    // Replaces every row (sorted mode places them sorted, equal texts in list order).
    void setLines(const QStringList& lines);

    bool contains(const QString& text) const;
    bool contains(QLatin1StringView text) const;
    // First row equal to the text without regard to letter case, or -1.
    int indexOf(const QString& text) const;
    int indexOf(QLatin1StringView text) const;

    bool isSorted() const { return m_sorted; }
    // On: sorts the present rows (stable) and keeps later ones in place.
    // Off: keeps the present order; later rows go to the end.
    void setSorted(bool on);

    // Bytes the rows occupy (for measurements).
    std::size_t allocatedBytes() const { return m_store.allocatedBytes(); }

private:
    int insertText(LineStore::Text text);

    LineStore m_store;
    bool m_sorted = false;
};
