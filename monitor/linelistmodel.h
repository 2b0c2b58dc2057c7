#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <QStringList>

#include <functional>

// The text lines behind one list box: rows in display order and an optional
// sorted mode (case-insensitive order, later rows go to their sorted place).
// A list that is looked up keeps a hash of its case-folded texts, so that
// "is this text an entry?" and "which row first?" cost the same however long
// the list grows; the message list is never looked up and keeps none
// (LookUp::None).
//
// A text is kept as its Latin-1 bytes (received lines are 8-bit text), or as
// UTF-16 when a character does not fit a byte (lists read from a file with a
// byte-order mark).
//
// Qt::DisplayRole gives what a row shows of a text (shownPrefix(), bounded
// however long the text is); Qt::EditRole and text() give it whole;
// TimeRole the milliseconds from the time origin to the time a row was
// appended with (none for rows without one, or set with setLines());
// Qt::ToolTipRole what setToolTips() gives for the row's text, if anything.
//
// Texts compare as QString::compare(a, b, Qt::CaseInsensitive) does. The
// QLatin1StringView overloads take received bytes as they are (one byte per
// character) and give the same results as the QString ones.
class LineListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class LookUp { Indexed, None };
    static constexpr int TimeRole = Qt::UserRole + 1;
    explicit LineListModel(QObject* parent = nullptr) : LineListModel(LookUp::Indexed, parent) {}
    explicit LineListModel(LookUp lookUp, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int count() const { return int(m_rows.size()); }
    // An empty string for a row out of range.
    QString text(int row) const;
    // Its first maxChars characters (all of it when shorter): a caller that
    // keeps only so much need not convert a long text whole.
    QString text(int row, qsizetype maxChars) const;
    // Every text in display order.
    QStringList lines() const;

    // Appends at the end, or at the sorted place (after equal texts) while
    // sorted mode is on. Returns the row the text went to. atUs: when the
    // text came, in microseconds of the clock the time origin is on; -1 for
    // none.
    int append(const QString& text, qint64 atUs = -1);
    int append(QLatin1StringView text, qint64 atUs = -1);
    // Appends unless an equal text (letter case aside) is an entry, with one
    // look-up for both. Returns the row it went to, or -1.
    int appendIfNew(const QString& text);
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

    // What a row's tooltip says, asked only when a view asks for it (on
    // hover): given the row's first kToolTipChars + 1 characters, the text,
    // or empty for none.
    static constexpr int kToolTipChars = 64;
    void setToolTips(std::function<QString(const QString& start)> toolTipOf) { m_toolTipOf = std::move(toolTipOf); }

    // Rows appended from now on carry their time since this one.
    void setTimeOrigin(qint64 atUs) { m_originUs = atUs; }

    bool isSorted() const { return m_sorted; }
    // On: sorts the present rows (stable) and keeps later ones in place.
    // Off: keeps the present order; later rows go to the end.
    void setSorted(bool on);

private:
    struct Entry
    {
        QByteArray bytes; // Latin-1, or UTF-16 units when wide
        bool wide = false;
        qint32 timeMs = -1; // fills what the flag leaves of the entry's size
    };
    // A borrowed text, in either form.
    struct Chars
    {
        const char* data;
        qsizetype size;
        bool wide;
    };
    static Chars charsOf(const Entry& entry) { return {entry.bytes.constData(), entry.bytes.size() / (entry.wide ? 2 : 1), entry.wide}; }
    static Chars charsOf(const QString& text) { return {reinterpret_cast<const char*>(text.utf16()), text.size(), true}; }
    static Chars charsOf(QLatin1StringView text) { return {text.data(), text.size(), false}; }
    static Entry entryOf(const QString& text);
    struct Folded;
    int insert(Entry entry, Folded* folded = nullptr);
    qint32 timeMs(qint64 atUs) const;
    int find(Chars text) const;
    void tally(const Entry& entry, int row, int delta);
    void counted(Folded& folded, int row);
    void rebuildIndex();
    void findFirsts() const;

    struct Folded
    {
        int count = 0;    // rows holding the text
        mutable int first = -1; // the first of them, while m_firstsValid
    };

    QList<Entry> m_rows;
    QHash<QString, Folded> m_folded; // by case-folded text
    // Rows moved (a removal or an insertion before the end): the first rows
    // are worked out again at the next look-up.
    mutable bool m_firstsValid = true;
    bool m_indexed;
    qint64 m_originUs = -1;
    bool m_sorted = false;
    std::function<QString(const QString&)> m_toolTipOf;
};
