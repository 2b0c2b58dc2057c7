/*
 * Stores each line as bytes in one of two widths and does all comparing through borrowed Chars
 * views, so a look-up or comparison needs no conversion of the stored text. The hash counts the
 * rows per folded text. insert() and removeAt() update it before they touch m_rows, because the
 * bookkeeping compares the row with the old count(). First-row numbers may go stale when rows
 * move; m_firstsValid records that, and find() has findFirsts() work them out again only when one
 * is needed.
 */
#include "linelistmodel.h"

#include "shownprefix.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <vector>

namespace {

template <typename Chars> char16_t unitAt(const Chars& t, qsizetype i)
{
    // The uchar cast keeps bytes from 0x80 up positive: 0xE9 has to become U+00E9, not a
    // sign-extended 0xFFE9.
    return t.wide ? reinterpret_cast<const char16_t*>(t.data)[i] : char16_t(uchar(t.data[i]));
}

// The folded character at i, as QString::compare(..., Qt::CaseInsensitive)
// compares it: a surrogate pair folds as a whole.
template <typename Chars> char32_t foldedAt(const Chars& t, qsizetype i)
{
    const char16_t u = unitAt(t, i);
    // Only the low half yields the pair's folded value; a high surrogate, or a low one without its
    // partner, goes through the plain folding below.
    if (QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(unitAt(t, i - 1)))
        return QChar::toCaseFolded(QChar::surrogateToUcs4(unitAt(t, i - 1), u));
    return QChar::toCaseFolded(char32_t(u));
}

// Every Latin-1 character folds to one UTF-16 unit (the micro sign beyond a byte).
const char16_t* latin1Folds()
{
    // Built at the first call and shared by all later ones.
    static const std::array<char16_t, 256> folds = [] {
        std::array<char16_t, 256> f;
        for (int c = 0; c < 256; ++c)
            f[std::size_t(c)] = char16_t(QChar::toCaseFolded(char32_t(c)));
        return f;
    }();
    return folds.data();
}

// Equal texts give equal keys, whatever their form.
template <typename Chars> QString foldedKey(const Chars& t)
{
    // Folding here maps each UTF-16 unit to one unit, so the key has exactly the text's length and
    // can be filled in place.
    QString key(t.size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    const char16_t* folds = latin1Folds();
    if (!t.wide) {
        for (qsizetype i = 0; i < t.size; ++i)
            out[i] = folds[uchar(t.data[i])];
        return key;
    }
    for (qsizetype i = 0; i < t.size; ++i) {
        // Received lines are Latin-1 even when held as a QString.
        if (const char16_t u = unitAt(t, i); u < 0x100) {
            out[i] = folds[u];
            continue;
        }
        const char32_t f = foldedAt(t, i);
        if (f > 0xffff) {
            // The high half was already written unfolded in the previous step; now that the whole
            // pair is known it is overwritten.
            out[i - 1] = QChar::highSurrogate(f);
            out[i] = QChar::lowSurrogate(f);
        } else {
            out[i] = char16_t(f);
        }
    }
    return key;
}

template <typename Chars> int compareTexts(const Chars& a, const Chars& b)
{
    const qsizetype n = std::min(a.size, b.size);
    for (qsizetype i = 0; i < n; ++i) {
        // Equal units can be skipped even in the middle of a surrogate pair: had the high halves
        // differed, the loop would have returned there.
        if (unitAt(a, i) == unitAt(b, i))
            continue;
        const char32_t x = foldedAt(a, i), y = foldedAt(b, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With a common start the shorter text comes first: "ab" before "ABC".
    return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
}

template <typename Chars> bool equalTexts(const Chars& a, const Chars& b)
{
    if (a.size != b.size)
        return false;
    for (qsizetype i = 0; i < a.size; ++i)
        if (unitAt(a, i) != unitAt(b, i) && foldedAt(a, i) != foldedAt(b, i))
            return false;
    return true;
}

} // namespace

LineListModel::LineListModel(LookUp lookUp, QObject* parent)
    : QAbstractListModel(parent), m_indexed(lookUp == LookUp::Indexed)
{
}

int LineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

// A row without a time or a tooltip gives an invalid QVariant, not -1 or an empty string.
QVariant LineListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::EditRole)
        return text(index.row());
    if (role == TimeRole) {
        const qint32 ms = m_rows[index.row()].timeMs;
        return ms < 0 ? QVariant() : QVariant(ms);
    }
    if (role == Qt::ToolTipRole) {
        // One character beyond the limit lets the callback tell a text of exactly 64 characters
        // from a longer one.
        const QString tip = m_toolTipOf ? m_toolTipOf(text(index.row(), kToolTipChars + 1)) : QString();
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role != Qt::DisplayRole)
        return {};
    // Converted only as far as it is shown.
    const Chars t = charsOf(m_rows[index.row()]);
    if (t.wide)
        return shownPrefix(QStringView(reinterpret_cast<const char16_t*>(t.data), t.size));
    return shownPrefix(QLatin1StringView(t.data, t.size));
}

QString LineListModel::text(int row) const
{
    return text(row, std::numeric_limits<qsizetype>::max());
}

QString LineListModel::text(int row, qsizetype maxChars) const
{
    if (row < 0 || row >= count() || maxChars <= 0)
        return {};
    const Chars t = charsOf(m_rows[row]);
    const qsizetype n = std::min(t.size, maxChars);
    if (t.wide)
        return QString(reinterpret_cast<const QChar*>(t.data), n);
    return QString::fromLatin1(t.data, n);
}

QStringList LineListModel::lines() const
{
    QStringList all;
    all.reserve(count());
    for (int row = 0; row < count(); ++row)
        all.append(text(row));
    return all;
}

LineListModel::Entry LineListModel::entryOf(const QString& text)
{
    // A single character from U+0100 up makes the whole text wide: "a€" takes four bytes, "aé"
    // two. The entry's time stays -1 until a caller sets it.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; }))
        return {text.toLatin1(), false};
    return {QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), true};
}

// Adds a row's text to the hash (delta above 0) or takes it out. To be called while m_rows still
// has its old size, since counted() compares the row with count().
void LineListModel::tally(const Entry& entry, int row, int delta)
{
    if (!m_indexed)
        return;
    const QString key = foldedKey(charsOf(entry));
    if (delta > 0) {
        counted(m_folded[key], row);
        return;
    }
    const auto it = m_folded.find(key);
    // The slot goes with its last row, as contains() takes the mere presence of a key for a match.
    if (it != m_folded.end() && --it->count <= 0)
        m_folded.erase(it);
    m_firstsValid = false;
}

void LineListModel::counted(Folded& folded, int row)
{
    if (++folded.count == 1)
        folded.first = row;
    // At the end (row equal to count()) no row moves and an earlier first stays right. With 5
    // rows, inserting at 2 shifts rows 2 to 4, so stored firsts may be off by one.
    if (row < count())
        m_firstsValid = false; // rows after it move down
}

void LineListModel::rebuildIndex()
{
    m_folded.clear();
    // Passing count() as the row keeps counted() from treating this as an insertion in the middle;
    // the firsts stored here are placeholders until findFirsts() runs.
    for (int row = 0; row < count(); ++row)
        tally(m_rows[row], count(), 1);
    m_firstsValid = false;
}

void LineListModel::findFirsts() const
{
    for (const Folded& folded : std::as_const(m_folded))
        folded.first = -1;
    // Going upwards, the topmost of several equal rows writes last and wins. The unchecked find()
    // relies on every row having been tallied.
    for (int row = count() - 1; row >= 0; --row)
        m_folded.find(foldedKey(charsOf(m_rows[row])))->first = row;
    m_firstsValid = true;
}

int LineListModel::insert(Entry entry, Folded* folded)
{
    int row = count();
    if (m_sorted) {
        const Chars t = charsOf(entry);
        // upper_bound places the entry after its equals, and needs m_rows to be in compareTexts()
        // order already.
        row = int(std::upper_bound(m_rows.cbegin(), m_rows.cend(), t,
                                   [](const Chars& a, const Entry& b) { return compareTexts(a, charsOf(b)) < 0; }) -
                  m_rows.cbegin());
    }
    // A caller that already holds the slot passes it, which saves folding and hashing the text a
    // second time.
    if (folded)
        counted(*folded, row);
    else
        tally(entry, row, 1);
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, std::move(entry));
    endInsertRows();
    return row;
}

int LineListModel::append(const QString& text, qint64 atUs)
{
    Entry entry = entryOf(text);
    entry.timeMs = timeMs(atUs);
    return insert(std::move(entry));
}

int LineListModel::append(QLatin1StringView text, qint64 atUs)
{
    return insert({QByteArray(text.data(), text.size()), false, timeMs(atUs)});
}

int LineListModel::appendIfNew(const QString& text)
{
    if (!m_indexed)
        return find(charsOf(text)) >= 0 ? -1 : append(text);
    // A new text's slot is made by the look-up itself and filled by insert();
    // a known text, the common case on a bus, costs no entry.
    Folded& folded = m_folded[foldedKey(charsOf(text))];
    // A count of 0 means the look-up has just created the slot. The reference must survive until
    // insert() counts the row, so nothing may be added to m_folded in between.
    if (folded.count > 0)
        return -1;
    return insert(entryOf(text), &folded);
}

qint32 LineListModel::timeMs(qint64 atUs) const
{
    if (m_originUs < 0 || atUs < 0)
        return -1;
    // With the origin at 1000000, a text at 3500999 gets 2500 ms. Times before the origin become
    // 0, since a negative value would read as "no time"; late ones stop at the largest qint32.
    return qint32(std::clamp<qint64>((atUs - m_originUs) / 1000, 0, std::numeric_limits<qint32>::max()));
}

void LineListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    // Comes before the removal because it reads the entry still in m_rows.
    tally(m_rows[row], row, -1);
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void LineListModel::clear()
{
    if (count() == 0)
        return;
    beginResetModel();
    m_rows.clear();
    m_folded.clear();
    // With no rows left, no stored first can be wrong.
    m_firstsValid = true;
    endResetModel();
}

void LineListModel::setLines(const QStringList& lines)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(lines.size());
    for (const QString& line : lines)
        m_rows.append(entryOf(line));
    if (m_sorted)
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const Entry& a, const Entry& b) { return compareTexts(charsOf(a), charsOf(b)) < 0; });
    // Done inside the reset, so that slots reacting to its end find the new rows in the hash.
    rebuildIndex();
    endResetModel();
}

int LineListModel::find(Chars text) const
{
    if (m_indexed) {
        const auto it = m_folded.constFind(foldedKey(text));
        if (it == m_folded.cend())
            return -1;
        // Checked only after a hit: a miss never pays for the walk over all rows, and after
        // several moves one walk serves the following look-ups.
        if (!m_firstsValid)
            findFirsts();
        return it->first;
    }
    for (int row = 0; row < count(); ++row)
        if (equalTexts(charsOf(m_rows[row]), text))
            return row;
    return -1;
}

bool LineListModel::contains(const QString& text) const
{
    // Needs no row number, so stale firsts do not matter and no walk is triggered.
    return m_indexed ? m_folded.contains(foldedKey(charsOf(text))) : find(charsOf(text)) >= 0;
}

bool LineListModel::contains(QLatin1StringView text) const
{
    return m_indexed ? m_folded.contains(foldedKey(charsOf(text))) : find(charsOf(text)) >= 0;
}

int LineListModel::indexOf(const QString& text) const
{
    return find(charsOf(text));
}

int LineListModel::indexOf(QLatin1StringView text) const
{
    return find(charsOf(text));
}

void LineListModel::setSorted(bool on)
{
    if (on == m_sorted)
        return;
    m_sorted = on;
    if (!on)
        return; // the present order stays
    // Compares row numbers through m_rows, so it can be used only until the entries are moved out
    // below.
    const auto before = [this](int a, int b) { return compareTexts(charsOf(m_rows[a]), charsOf(m_rows[b])) < 0; };
    std::vector<int> order(static_cast<std::size_t>(count()));
    std::iota(order.begin(), order.end(), 0);
    if (std::is_sorted(order.cbegin(), order.cend(), before))
        return; // nothing moves

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sorts row numbers rather than entries, which leaves the mapping needed for the persistent
    // indexes.
    std::stable_sort(order.begin(), order.end(), before);
    QList<Entry> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRow(order.size());
    for (std::size_t row = 0; row < order.size(); ++row) {
        sorted.append(std::move(m_rows[order[row]]));
        // The inverse of order: rows "c", "a", "b" give order 1, 2, 0 and newRow 2, 0, 1, so old
        // row 0 ends up at row 2.
        newRow[std::size_t(order[row])] = int(row);
    }
    m_rows = std::move(sorted);
    // The counts per text are unchanged by sorting; only the first rows have to be found anew.
    m_firstsValid = false;
    // Views keep their current index and selection as persistent indexes.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.append(this->index(newRow[std::size_t(index.row())], index.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
