/*
 * Keeps an editable list of text lines that can be searched without regard to case. An insert
 * hashes the text, packs it into a memory chunk, records chunk and offset under a new id, and
 * enters the id in a hash index holding one slot per distinct folded text. While rows and ids
 * coincide no order is stored; the first insert or removal elsewhere than at the end switches to a
 * blocked list of ids. Removed texts stay as dead bytes until compact() rewrites the live ones and
 * makes ids equal rows again. Hashing, equality and ordering must all fold alike, or lookups miss
 * entries.
 */
#include "linestore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
// Once the texts fill this much, chunks are huge-page sized: each new 4 KiB page
// would cost a page fault, a noticeable share of an append.
constexpr std::size_t LargeArena = std::size_t(4) << 20;
// Must stay a power of two: the Chunk constructor rounds addresses to this size with a bit mask.
constexpr std::size_t HugeChunk = std::size_t(2) << 20;
// Longer entries get a chunk of their own, so a chunk tail wastes little.
constexpr std::size_t OwnChunk = ChunkSize / 8;
constexpr quint64 Ones = 0x0101010101010101ull;
constexpr quint64 HighBits = 0x8080808080808080ull;

// Rounds inwards to whole pages, because madvise rejects an unaligned start and the memory around
// the range belongs to others. With 4096-byte pages, 0x3000 bytes at 0x1010 give begin 0x2000 and
// end 0x4000. The call is only a hint, so its result is ignored.
void adviseHugePages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr begin = (quintptr(p) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(p) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// qFatal ends the program, so callers use the returned pointer without a null check.
void* allocateOrDie(void* p)
{
    if (!p)
        qFatal("LineStore: out of memory");
    return p;
}

// Case folding for the 256 Latin-1 characters, looked up instead of computed. Entries are char32_t
// because a folding can leave Latin-1: the micro sign 0xB5 folds to U+03BC.
struct FoldTable
{
    char32_t fold[256];
    FoldTable()
    {
        for (int c = 0; c < 256; ++c)
            fold[c] = QChar::toCaseFolded(char32_t(c));
    }
};

const char32_t* latin1Fold()
{
    // Built on the first call; C++ guarantees that concurrent first calls initialise it once.
    static const FoldTable table;
    return table.fold;
}

// Every byte below 0x80: 'A'..'Z' become 'a'..'z', eight at a time.
inline quint64 asciiLower(quint64 w)
{
    // Adding 0x3f to each byte sets its top bit from 'A' (0x41) upwards, adding 0x25 sets it from
    // 0x5b, just after 'Z'. Bytes below 0x80 reach at most 0xbe, so no sum carries into its
    // neighbour; a byte above 0x7f would break that.
    const quint64 atLeastA = w + Ones * (0x80 - 'A');
    const quint64 aboveZ = w + Ones * (0x80 - 'Z' - 1);
    // A top bit moved right by two is 0x20, the distance between upper and lower case: 0x41
    // becomes 0x61.
    return w | (((atLeastA & ~aboveZ) & HighBits) >> 2);
}

inline quint64 load8(const uchar* p)
{
    quint64 w;
    // memcpy reads from an address of any alignment, which a cast pointer could not do legally.
    std::memcpy(&w, p, 8);
    return w;
}

// Needs n below 8. The missing bytes stay zero, just as utf16Hash() clears its buffer, so both
// forms of a text give the same last word.
inline quint64 loadTail(const uchar* p, std::size_t n)
{
    quint64 w = 0;
    std::memcpy(&w, p, n);
    return w;
}

// Multiplies to 128 bits and xors the two halves. Both branches give the same value; the second
// builds the high half from 32-bit parts, and mid cannot overflow because it sums three numbers
// below 2^32.
inline quint64 mix(quint64 a, quint64 b)
{
#ifdef __SIZEOF_INT128__
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return quint64(r) ^ quint64(r >> 64);
#else
    const quint64 lo = a * b;
    const quint64 aH = a >> 32, aL = a & 0xffffffffu, bH = b >> 32, bL = b & 0xffffffffu;
    const quint64 mid = (aL * bL >> 32) + (aH * bL & 0xffffffffu) + (aL * bH & 0xffffffffu);
    const quint64 hi = aH * bH + (aH * bL >> 32) + (aL * bH >> 32) + (mid >> 32);
    return lo ^ hi;
#endif
}

constexpr quint64 K0 = 0xa0761d6478bd642full;
constexpr quint64 K1 = 0xe7037ed1a0b428dbull;
constexpr quint64 K2 = 0x8ebc6af09c88c6e3ull;

// Words go in pairs through one 64x64->128 multiply (as wyhash does), which
// halves the chain of dependent multiplies of a word-at-a-time hash.
struct Hasher
{
    quint64 h;
    quint64 pending = 0;
    bool hasPending = false;
    // The size is part of the seed because the last word is padded with zeros: otherwise a text
    // and the same text followed by a NUL character would feed identical words.
    Hasher(qsizetype size, bool wide) : h(K0 ^ (quint64(size) * K2) ^ (wide ? K1 : 0)) {}
    void add(quint64 w)
    {
        if (hasPending) {
            // The first word of a pair waits in pending, the second triggers the multiply.
            // Chaining h into it makes the result depend on the order of the pairs.
            h = mix(pending ^ K1, w ^ h);
            hasPending = false;
        } else {
            pending = w;
            hasPending = true;
        }
    }
    quint32 result() const
    {
        // An odd number of words leaves one pending, which has to enter the result here or the end
        // of the text would not count.
        const quint64 f = hasPending ? mix(pending ^ K1, h ^ K2) : mix(h ^ K1, K2);
        const quint64 g = mix(f ^ K0, K2);
        return quint32(g ^ (g >> 32));
    }
};

inline char16_t unitAt(const LineStore::Text& t, qsizetype i)
{
    return t.isWide() ? t.utf16()[i] : char16_t(t.latin1()[i]);
}

// The folded character at i: what QString::compare(..., Qt::CaseInsensitive) compares.
inline char32_t foldedAt(const LineStore::Text& t, qsizetype i)
{
    if (!t.isWide())
        return latin1Fold()[t.latin1()[i]];
    const char16_t u = t.utf16()[i];
    if (u < 0x100)
        return latin1Fold()[u];
    // A low surrogate stands for its whole pair, while the high one before it is folded as a lone
    // unit. Each index thus yields one value, and comparison and hashing can go index by index.
    if (QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(t.utf16()[i - 1]))
        return QChar::toCaseFolded(QChar::surrogateToUcs4(t.utf16()[i - 1], u));
    return QChar::toCaseFolded(char32_t(u));
}

// Texts whose folded characters all fit a byte hash those bytes, eight to a word;
// the others hash the folded characters, two to a word. Both forms of one text
// take the same route, so a Latin-1 query finds a UTF-16 entry and back.
quint32 wideHash(const LineStore::Text& t)
{
    Hasher h(t.size(), true);
    qsizetype i = 0;
    for (; i + 2 <= t.size(); i += 2)
        h.add(quint64(foldedAt(t, i)) | (quint64(foldedAt(t, i + 1)) << 32));
    if (i < t.size())
        h.add(foldedAt(t, i));
    return h.result();
}

// Folds eight Latin-1 bytes, some of them above 0x7f. False when one folds beyond a byte.
inline bool foldBytes(quint64& w)
{
    uchar b[8];
    std::memcpy(b, &w, 8);
    const char32_t* fold = latin1Fold();
    for (uchar& c : b) {
        const char32_t f = fold[c];
        if (f > 0xff)
            return false;
        c = uchar(f);
    }
    std::memcpy(&w, b, 8);
    return true;
}

// Any character that folds beyond a byte abandons the partial hash and restarts in wideHash().
// utf16Hash() changes route under the same condition, which keeps the two forms of a text on one
// hash value.
quint32 latin1Hash(const LineStore::Text& t)
{
    const uchar* p = t.latin1();
    const std::size_t n = std::size_t(t.size());
    Hasher h(t.size(), false);
    // Folds one word into the hash; false when it needs the wide path.
    auto addWord = [&h](quint64 w) {
        if (w & HighBits) {
            if (!foldBytes(w))
                return false;
        } else {
            w = asciiLower(w);
        }
        h.add(w);
        return true;
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (!addWord(load8(p + i)))
            return wideHash(t);
    if (i < n && !addWord(loadTail(p + i, n - i)))
        return wideHash(t);
    return h.result();
}

quint32 utf16Hash(const LineStore::Text& t)
{
    const qsizetype n = t.size();
    const char16_t* s = t.utf16();
    Hasher h(n, false);
    uchar b[8];
    qsizetype i = 0;
    // Eight ASCII units at a time, packed into the bytes a Latin-1 text would have.
    constexpr quint64 NonAscii = 0xff80ff80ff80ff80ull;
    while (i + 8 <= n) {
        quint64 lo, hi;
        std::memcpy(&lo, s + i, 8);
        std::memcpy(&hi, s + i + 4, 8);
        // A bit from 7 upwards in any of the eight units means a non-ASCII character. The loop
        // below then takes over at i, still a multiple of eight, so the word boundaries match
        // those of latin1Hash().
        if ((lo | hi) & NonAscii)
            break;
        for (int k = 0; k < 8; ++k)
            b[k] = uchar(s[i + k]);
        quint64 w;
        std::memcpy(&w, b, 8);
        h.add(asciiLower(w));
        i += 8;
    }
    while (i < n) {
        const qsizetype end = std::min(n, i + 8);
        std::memset(b, 0, sizeof b);
        for (qsizetype k = i; k < end; ++k) {
            // The folded value decides, not the unit: U+212A, the Kelvin sign, lies outside
            // Latin-1 but folds to 'k' and so hashes like a plain k.
            const char32_t f = foldedAt(t, k);
            if (f > 0xff)
                return wideHash(t);
            b[k - i] = uchar(f);
        }
        quint64 w;
        std::memcpy(&w, b, 8);
        h.add(w);
        i = end;
    }
    return h.result();
}

// Both texts must have n bytes. Identical words are skipped, ASCII words are folded in one step,
// and only words with a byte above 0x7f go through the table.
bool latin1Equal(const uchar* a, const uchar* b, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const quint64 x = load8(a + i), y = load8(b + i);
        if (x == y)
            continue;
        // asciiLower() is valid only when neither word has a top bit set.
        if (((x | y) & HighBits) == 0) {
            if (asciiLower(x) != asciiLower(y))
                return false;
            continue;
        }
        const char32_t* fold = latin1Fold();
        for (std::size_t k = i; k < i + 8; ++k)
            if (fold[a[k]] != fold[b[k]])
                return false;
    }
    const char32_t* fold = latin1Fold();
    for (; i < n; ++i)
        if (a[i] != b[i] && fold[a[i]] != fold[b[i]])
            return false;
    return true;
}

// Looks for the first place where the folded bytes differ; if there is none, the shorter text
// sorts first. "Ab" against "abc" agrees on two characters and returns -1 by length.
int latin1Compare(const uchar* a, qsizetype an, const uchar* b, qsizetype bn)
{
    const std::size_t n = std::size_t(std::min(an, bn));
    const char32_t* fold = latin1Fold();
    std::size_t i = 0;
    while (i < n) {
        // Tried again after each single step, so the scan returns to eight bytes at a time once a
        // stretch that differs only in case has passed.
        if (i + 8 <= n && load8(a + i) == load8(b + i)) {
            i += 8;
            continue;
        }
        if (a[i] != b[i]) {
            const char32_t x = fold[a[i]], y = fold[b[i]];
            if (x != y)
                return x < y ? -1 : 1;
        }
        ++i;
    }
    return an == bn ? 0 : (an < bn ? -1 : 1);
}

// The first eight folded characters as big-endian bytes, cut off after the first
// one that does not fit a byte: a < b implies key(a) <= key(b), so sorting by
// key and then by full comparison gives the full order with fewer text reads.
quint64 sortKey(const LineStore::Text& t)
{
    quint64 key = 0;
    bool cut = false;
    for (qsizetype i = 0; i < 8; ++i) {
        quint64 byte = 0;
        if (!cut && i < t.size()) {
            const char32_t f = foldedAt(t, i);
            // 0xff stands for itself and for everything above it, so a tie there says nothing
            // about order. The cut zeroes the later bytes, leaving such texts to the full
            // comparison. "Ab" gives 0x6162000000000000.
            byte = f >= 0xff ? 0xff : f;
            cut = f >= 0xff;
        }
        key = (key << 8) | byte;
    }
    return key;
}

// Texts that are equal after folding keep the order they had in ids. The keys are computed once
// per entry, and textOf is asked again only when two keys tie.
template <typename TextOf>
std::vector<quint32> stableSortedOrder(std::vector<quint32> ids, TextOf textOf)
{
    struct Keyed
    {
        quint64 key;
        quint32 id;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(ids.size());
    for (quint32 id : ids)
        keyed.push_back({sortKey(textOf(id)), id});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return LineStore::compare(textOf(a.id), textOf(b.id)) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        ids[i] = keyed[i].id;
    return ids;
}

bool fitsLatin1(const LineStore::Text& t)
{
    if (!t.isWide())
        return true;
    const char16_t* s = t.utf16();
    // Oring all units keeps every bit that occurs, so the result is below 0x100 exactly when each
    // unit is.
    char16_t any = 0;
    for (qsizetype i = 0; i < t.size(); ++i)
        any |= s[i];
    return any < 0x100;
}

} // namespace

QString LineStore::Text::toString() const
{
    if (m_wide)
        return QString(reinterpret_cast<const QChar*>(utf16()), m_size);
    return QString::fromLatin1(static_cast<const char*>(m_data), m_size);
}

// With equal folded characters before, equal units fold alike (a surrogate
// never is the folding of anything else), so only differing units need folding.
int LineStore::compare(Text a, Text b)
{
    if (!a.isWide() && !b.isWide())
        return latin1Compare(a.latin1(), a.size(), b.latin1(), b.size());
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (unitAt(a, i) == unitAt(b, i))
            continue;
        const char32_t x = foldedAt(a, i), y = foldedAt(b, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Folding here maps one unit to one value, so texts of different length can never be equal and are
// rejected first.
bool LineStore::equal(Text a, Text b)
{
    if (a.size() != b.size())
        return false;
    if (!a.isWide() && !b.isWide())
        return latin1Equal(a.latin1(), b.latin1(), std::size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i)
        if (unitAt(a, i) != unitAt(b, i) && foldedAt(a, i) != foldedAt(b, i))
            return false;
    return true;
}

// Equal texts get equal hashes whichever form they are in; findSlot() relies on this when a UTF-16
// query looks for an entry stored as Latin-1.
quint32 LineStore::hash(Text text)
{
    return text.isWide() ? utf16Hash(text) : latin1Hash(text);
}

// --- Locations ---------------------------------------------------------------

void LineStore::Locations::push_back(quint64 value)
{
    // True when all pages are full, also for the very first value. Growing adds a page and never
    // copies the values already stored.
    if ((m_size >> PageShift) == m_pages.size())
        m_pages.push_back(std::make_unique_for_overwrite<quint64[]>(PageSize));
    m_pages[m_size >> PageShift][m_size & (PageSize - 1)] = value;
    ++m_size;
}

// Must not be called when empty. A page is dropped as soon as its last value goes, which keeps the
// page test in push_back() right.
void LineStore::Locations::pop_back()
{
    --m_size;
    if ((m_size & (PageSize - 1)) == 0)
        m_pages.pop_back();
}

void LineStore::Locations::clear()
{
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_size = 0;
}

// --- RowOrder ----------------------------------------------------------------

void LineStore::RowOrder::assign(const quint32* ids, std::size_t n)
{
    clear();
    // Three quarters full: room to insert before the first split.
    const std::size_t fill = MaxBlock * 3 / 4;
    for (std::size_t i = 0; i < n; i += fill) {
        const std::size_t end = std::min(n, i + fill);
        m_starts.push_back(int(i));
        m_blocks.emplace_back(ids + i, ids + end);
    }
    m_size = int(n);
}

void LineStore::RowOrder::assignSequence(quint32 n)
{
    std::vector<quint32> ids(n);
    std::iota(ids.begin(), ids.end(), 0u);
    assign(ids.data(), ids.size());
}

void LineStore::RowOrder::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_starts.clear();
    m_starts.shrink_to_fit();
    m_size = 0;
}

// Finds the last block that starts at or before row. With starts 0, 6, 10, row 7 lies in block 1
// at offset 1. The row must exist: an empty order would yield block -1.
std::pair<int, int> LineStore::RowOrder::locate(int row) const
{
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    const int block = int(it - m_starts.begin()) - 1;
    return {block, row - m_starts[block]};
}

quint32 LineStore::RowOrder::at(int row) const
{
    const auto [block, offset] = locate(row);
    return m_blocks[block][offset];
}

// Takes rows 0 to m_size. Only one block's ids are moved, plus the start rows of the blocks after
// it, so an insert in the middle does not shift the whole list.
void LineStore::RowOrder::insert(int row, quint32 id)
{
    if (row == m_size) {
        if (m_blocks.empty() || m_blocks.back().size() >= std::size_t(MaxBlock)) {
            // Appending in order fills blocks completely instead of splitting them.
            m_starts.push_back(m_size);
            m_blocks.emplace_back();
        }
        m_blocks.back().push_back(id);
        ++m_size;
        return;
    }
    auto [block, offset] = locate(row);
    if (m_blocks[block].size() >= std::size_t(MaxBlock)) {
        auto& full = m_blocks[block];
        // The upper half moves to a new block right behind. With 8 ids, half is 4, and an insert
        // at offset 4 goes to offset 0 of the new block.
        const std::size_t half = full.size() / 2;
        std::vector<quint32> upper(full.begin() + half, full.end());
        full.resize(half);
        m_blocks.insert(m_blocks.begin() + block + 1, std::move(upper));
        m_starts.insert(m_starts.begin() + block + 1, m_starts[block] + int(half));
        if (offset >= int(half)) {
            ++block;
            offset -= int(half);
        }
    }
    // Looked up afresh, because inserting into m_blocks above may have moved the vectors and left
    // full dangling.
    auto& target = m_blocks[block];
    target.insert(target.begin() + offset, id);
    for (std::size_t b = std::size_t(block) + 1; b < m_starts.size(); ++b)
        ++m_starts[b];
    ++m_size;
}

void LineStore::RowOrder::erase(int row)
{
    const auto [block, offset] = locate(row);
    auto& target = m_blocks[block];
    target.erase(target.begin() + offset);
    // An empty block has to go at once: upperBound() calls front() on blocks, and locate() needs
    // distinct start rows. The following blocks have then moved down one place, so the decrement
    // starts at block itself.
    if (target.empty()) {
        m_blocks.erase(m_blocks.begin() + block);
        m_starts.erase(m_starts.begin() + block);
        for (std::size_t b = std::size_t(block); b < m_starts.size(); ++b)
            --m_starts[b];
    } else {
        for (std::size_t b = std::size_t(block) + 1; b < m_starts.size(); ++b)
            --m_starts[b];
    }
    --m_size;
}

// Ids are in display order, not sorted, so this is a linear search; -1 means the id is not listed.
int LineStore::RowOrder::find(quint32 id) const
{
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        const auto& block = m_blocks[b];
        const auto it = std::find(block.begin(), block.end(), id);
        if (it != block.end())
            return m_starts[b] + int(it - block.begin());
    }
    return -1;
}

// before(id) tells whether the key sorts before that entry. The ids must already be sorted by the
// same comparison, otherwise both binary searches give an arbitrary row. The result is the row
// after the last entry equal to the key.
template <typename Before> int LineStore::RowOrder::upperBound(Before&& before) const
{
    // Last block whose first entry does not sort after the key, then within it.
    const auto blockIt = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                              [&](const std::vector<quint32>& b) { return !before(b.front()); });
    if (blockIt == m_blocks.begin())
        return 0;
    const std::size_t block = std::size_t(blockIt - m_blocks.begin()) - 1;
    const auto& ids = m_blocks[block];
    const auto it = std::partition_point(ids.begin(), ids.end(), [&](quint32 id) { return !before(id); });
    return m_starts[block] + int(it - ids.begin());
}

std::size_t LineStore::RowOrder::allocatedBytes() const
{
    std::size_t bytes = m_blocks.capacity() * sizeof(std::vector<quint32>) + m_starts.capacity() * sizeof(int);
    for (const auto& block : m_blocks)
        bytes += block.capacity() * sizeof(quint32);
    return bytes;
}

// --- LineStore ---------------------------------------------------------------

LineStore::LineStore() = default;
LineStore::~LineStore() = default;

// Entry layout: a header byte with the UTF-16 flag (bit 0), six bits of the
// length and a continuation bit, further length bytes of seven bits if needed,
// one pad byte to align UTF-16, then the characters.
LineStore::Text LineStore::decode(const char* p)
{
    auto b = static_cast<uchar>(*p++);
    const bool wide = b & 1;
    // A Latin-1 text of 100 characters has header bytes 200 and 1: the first gives 100 & 0x3f = 36
    // and the continuation bit, the second adds 1 << 6, together 100.
    quint64 size = (b >> 1) & 0x3f;
    int shift = 6;
    while (b & 0x80) {
        b = static_cast<uchar>(*p++);
        size |= quint64(b & 0x7f) << shift;
        shift += 7;
    }
    if (!wide)
        return Text::latin1(p, qsizetype(size));
    // store() makes the same test on the same address. Chunk memory never moves, so writer and
    // reader agree on whether there is a pad byte.
    if (reinterpret_cast<quintptr>(p) & 1)
        ++p;
    return Text(QStringView(reinterpret_cast<const char16_t*>(p), qsizetype(size)));
}

// Returns the chunk number in the upper 32 bits and the offset in the lower ones. UTF-16 text that
// fits Latin-1 is narrowed to one byte per character. The caller has to record the location, since
// nothing else here remembers the entry.
quint64 LineStore::store(Text text)
{
    const bool wide = !fitsLatin1(text);
    const quint64 size = quint64(text.size());
    uchar header[11];
    int headerSize = 0;
    header[headerSize] = uchar((wide ? 1 : 0) | ((size & 0x3f) << 1));
    quint64 rest = size >> 6;
    while (rest) {
        header[headerSize++] |= 0x80;
        header[headerSize] = uchar(rest & 0x7f);
        rest >>= 7;
    }
    ++headerSize;
    const std::size_t payload = wide ? std::size_t(size) * 2 : std::size_t(size);
    // An upper bound: the pad byte is counted even if the address turns out even. Space is checked
    // against need, but only the bytes really used are booked below.
    const std::size_t need = std::size_t(headerSize) + (wide ? 1 : 0) + payload;

    std::size_t chunk, offset;
    // A Latin-1 text of 8190 characters needs 8192 bytes with its two header bytes and still
    // shares a chunk; one more character gets its own.
    if (need > OwnChunk) {
        chunk = m_chunks.size();
        m_chunks.emplace_back(need, Chunk::Single);
        offset = 0;
    } else {
        // The rest of the old chunk is given up, always less than OwnChunk bytes because need is
        // no larger than that.
        if (!m_hasCurrent || m_chunks[m_current].size - m_currentUsed < need) {
            m_current = m_chunks.size();
            if (m_arenaBytes >= LargeArena)
                m_chunks.emplace_back(HugeChunk, Chunk::Huge);
            else
                m_chunks.emplace_back(ChunkSize, Chunk::Small);
            m_currentUsed = 0;
            m_hasCurrent = true;
        }
        chunk = m_current;
        offset = m_currentUsed;
    }
    if (m_chunks.size() > std::size_t(std::numeric_limits<quint32>::max()))
        qFatal("LineStore: too many chunks");

    char* const base = m_chunks[chunk].data;
    std::memcpy(base + offset, header, std::size_t(headerSize));
    std::size_t at = offset + std::size_t(headerSize);
    if (wide) {
        if (reinterpret_cast<quintptr>(base + at) & 1)
            ++at;
        std::memcpy(base + at, text.utf16(), payload);
    } else if (text.isWide()) {
        const char16_t* s = text.utf16();
        for (std::size_t i = 0; i < payload; ++i)
            base[at + i] = char(uchar(s[i]));
    } else if (payload) {
        std::memcpy(base + at, text.latin1(), payload);
    }
    at += payload;
    if (chunk == m_current && m_hasCurrent && need <= OwnChunk)
        m_currentUsed = at;
    m_arenaBytes += at - offset;
    return (quint64(chunk) << 32) | offset;
}

// Measured from the header to the end of the decoded text, so header and pad byte are included,
// matching what store() added to m_arenaBytes.
std::size_t LineStore::storedBytes(quint32 id) const
{
    const quint64 location = m_locations[id];
    const char* start = pointer(m_chunks, location);
    const Text t = decode(start);
    const auto* end = reinterpret_cast<const char*>(t.isWide() ? static_cast<const void*>(t.utf16() + t.size())
                                                               : static_cast<const void*>(t.latin1() + t.size()));
    return std::size_t(end - start);
}

// The newest entry is at the arena's end: give its bytes back.
void LineStore::releaseLast(quint32 id)
{
    const quint64 location = m_locations[id];
    const std::size_t chunk = std::size_t(location >> 32);
    if (!m_chunks[chunk].single && m_hasCurrent && chunk == m_current) {
        m_arenaBytes -= storedBytes(id);
        m_currentUsed = std::size_t(location & 0xffffffffu);
    } else {
        releaseDead(id);
    }
    m_locations.pop_back();
    // Only trailing freed chunks may be dropped: locations hold chunk numbers, so removing one in
    // the middle would renumber those after it.
    while (!m_chunks.empty() && !m_chunks.back().data && !(m_hasCurrent && m_chunks.size() - 1 == m_current))
        m_chunks.pop_back();
}

// A removed entry: its own chunk is freed at once, short texts wait for compact().
void LineStore::releaseDead(quint32 id)
{
    // Read before the release, because the size comes from the entry's own header.
    const std::size_t bytes = storedBytes(id);
    Chunk& chunk = m_chunks[std::size_t(m_locations[id] >> 32)];
    if (chunk.single) {
        // The emptied Chunk stays in m_chunks as a placeholder so that later chunk numbers remain
        // valid.
        chunk.release();
        m_arenaBytes -= bytes;
    } else {
        // Dead bytes still count in m_arenaBytes; compactIfWasteful() compares the two.
        m_deadBytes += bytes;
    }
}

// Visits ids in display order. The callback returns true to go on and false to stop.
template <typename F> void LineStore::forEachLive(F&& f) const
{
    if (m_arrivalOrder) {
        for (quint32 id = 0; id < quint32(m_live); ++id)
            if (!f(id))
                return;
    } else {
        m_order.forEach(f);
    }
}

quint32 LineStore::idAt(int row) const
{
    return m_arrivalOrder ? quint32(row) : m_order.at(row);
}

int LineStore::rowOfId(quint32 id) const
{
    return m_arrivalOrder ? int(id) : m_order.find(id);
}

// Writes out the order that was implicit until now, ids 0 to m_live - 1. It must run while m_live
// still matches the ids present: before insert() counts the new entry and before removeAt() drops
// one.
void LineStore::toRowOrder()
{
    if (!m_arrivalOrder)
        return;
    m_order.assignSequence(quint32(m_live));
    m_arrivalOrder = false;
}

QStringList LineStore::lines() const
{
    QStringList out;
    out.reserve(m_live);
    forEachLive([&](quint32 id) {
        out.append(entryText(id).toString());
        return true;
    });
    return out;
}

// Slots hold id + 1, so 0 marks a free slot and ends the probe. The loop terminates because
// growIndex() keeps at least a quarter of the table free. Comparing hashes first avoids reading
// most texts that do not match.
qint64 LineStore::findSlot(Text text, quint32 h) const
{
    if (m_capacity == 0)
        return -1;
    quint32 pos = home(h);
    for (;;) {
        const Slot& s = m_slots[pos];
        if (s.id == 0)
            return -1;
        if (s.hash == h && equal(entryText(s.id - 1), text))
            return pos;
        if (++pos == m_capacity)
            pos = 0;
    }
}

bool LineStore::contains(Text text) const
{
    return findSlot(text, hash(text)) >= 0;
}

int LineStore::indexOf(Text text) const
{
    const qint64 pos = findSlot(text, hash(text));
    if (pos < 0)
        return -1;
    const quint32 id = m_slots[pos].id - 1;
    // Without a count of further equal entries the named id is the only match. With one, the slot
    // may name an entry that is not the topmost, so the rows are walked to find the first.
    if (!m_moreEqual.contains(id))
        return rowOfId(id);
    int row = 0, found = -1;
    forEachLive([&](quint32 candidate) {
        if (equal(entryText(candidate), text)) {
            found = row;
            return false;
        }
        ++row;
        return true;
    });
    return found;
}

// Gives the insert position after all equal entries, provided the list is sorted. In arrival order
// rows are ids, so mid can be compared directly.
int LineStore::upperBound(Text text) const
{
    const auto before = [&](quint32 id) { return compare(text, entryText(id)) < 0; };
    if (!m_arrivalOrder)
        return m_order.upperBound(before);
    int lo = 0, hi = m_live;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (before(quint32(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void LineStore::growIndex(std::size_t keys)
{
    // At most three quarters full keeps a miss to a few neighbouring slots.
    std::size_t capacity = std::max<std::size_t>(m_capacity, 16);
    // Grows by half until the keys fit: 12 keys still fit 16 slots (48 against 48), 13 need 24.
    while (keys * 4 > capacity * 3)
        capacity += capacity / 2;
    if (capacity == m_capacity)
        return;
    if (capacity >= std::size_t(NoId))
        qFatal("LineStore: index too large");
    // calloc: large blocks come as fresh zero pages, so nothing to fill.
    std::unique_ptr<Slot[], FreeMemory> table(static_cast<Slot*>(allocateOrDie(std::calloc(capacity, sizeof(Slot)))));
    // A large table is probed at random: huge pages save page faults and TLB misses.
    if (capacity * sizeof(Slot) >= LargeArena)
        adviseHugePages(table.get(), capacity * sizeof(Slot));
    std::swap(m_slots, table);
    const quint32 old = m_capacity;
    m_capacity = quint32(capacity);
    for (quint32 i = 0; i < old; ++i) {
        if (table[i].id == 0)
            continue;
        // Positions depend on the capacity, so each slot is placed anew. The stored hash suffices,
        // and no text is read. The old table is freed when table goes out of scope.
        quint32 pos = home(table[i].hash);
        while (m_slots[pos].id != 0)
            if (++pos == m_capacity)
                pos = 0;
        m_slots[pos] = table[i];
    }
}

void LineStore::FreeMemory::operator()(void* p) const
{
    // The slot table comes from calloc, so it has to go back through free, not delete[].
    std::free(p);
}

LineStore::Chunk::Chunk(std::size_t bytes, Kind kind) : size(bytes), single(kind == Single)
{
#ifdef MADV_HUGEPAGE
    if (kind == Huge) {
        // Map one huge page more than needed and trim to a huge-page boundary:
        // unaligned memory could not be backed by huge pages.
        const std::size_t span = bytes + HugeChunk;
        void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            const auto start = quintptr(p);
            // If the mapping starts at 0x101000, aligned is 0x200000: 0xff000 bytes are unmapped
            // in front and 0x101000 behind, leaving exactly the requested 2 MiB. Should mmap fail,
            // malloc below serves instead.
            const quintptr aligned = (start + HugeChunk - 1) & ~quintptr(HugeChunk - 1);
            if (aligned > start)
                munmap(p, aligned - start);
            if (start + span > aligned + bytes)
                munmap(reinterpret_cast<void*>(aligned + bytes), start + span - aligned - bytes);
            data = reinterpret_cast<char*>(aligned);
            madvise(data, bytes, MADV_HUGEPAGE);
            m_mapped = true;
            return;
        }
    }
#endif
    data = static_cast<char*>(allocateOrDie(std::malloc(bytes)));
}

LineStore::Chunk& LineStore::Chunk::operator=(Chunk&& other) noexcept
{
    if (this != &other) {
        release();
        // Taking the pointer and leaving null behind keeps a single owner. The characters stay at
        // their address, so texts that point into the chunk remain valid.
        data = std::exchange(other.data, nullptr);
        size = std::exchange(other.size, 0);
        single = other.single;
        m_mapped = other.m_mapped;
    }
    return *this;
}

void LineStore::Chunk::release()
{
    if (!data)
        return;
#ifdef MADV_HUGEPAGE
    // Memory must go back the way it came. For a mapping, size has to be the length left after
    // trimming, which is what the constructor stored.
    if (m_mapped)
        munmap(data, size);
    else
#endif
        std::free(data);
    data = nullptr;
    size = 0;
}

// Equal texts share one slot, which names one of them; m_moreEqual counts the others under that
// id. "Foo", "foo" and "FOO" with ids 0, 1, 2 use one slot for id 0 and the count 2.
void LineStore::indexAdd(quint32 id, Text text, quint32 h)
{
    const qint64 found = findSlot(text, h);
    if (found >= 0) {
        ++m_moreEqual[m_slots[found].id - 1];
        return;
    }
    // Grown before the position is computed, since a new capacity changes where every hash
    // belongs.
    growIndex(std::size_t(m_keys) + 1);
    quint32 pos = home(h);
    while (m_slots[pos].id != 0)
        if (++pos == m_capacity)
            pos = 0;
    m_slots[pos] = {id + 1, h};
    ++m_keys;
}

quint32 LineStore::otherEqual(Text text, quint32 except) const
{
    quint32 found = NoId;
    forEachLive([&](quint32 id) {
        if (id != except && equal(entryText(id), text)) {
            found = id;
            return false;
        }
        return true;
    });
    return found;
}

// Has to run while the entry's text is still stored and its id still listed: findSlot() reads the
// text the slot names, and otherEqual() walks the live entries.
void LineStore::indexRemove(quint32 id, Text text)
{
    const qint64 pos = findSlot(text, hash(text));
    Q_ASSERT(pos >= 0);
    if (pos < 0)
        return;
    Slot& slot = m_slots[pos];
    const quint32 named = slot.id - 1;
    const auto more = m_moreEqual.find(named);
    if (more == m_moreEqual.end()) {
        deleteSlot(quint32(pos));
        return;
    }
    const quint32 left = more.value() - 1;
    if (named == id) {
        // The slot named this entry: name another equal one (a rare, linear path).
        m_moreEqual.erase(more);
        // The entry being removed is still live at this point, so it is excluded by id. The count
        // was at least one, so another equal entry exists.
        const quint32 other = otherEqual(text, id);
        slot.id = other + 1;
        if (left)
            m_moreEqual.insert(other, left);
    } else if (left) {
        more.value() = left;
    } else {
        m_moreEqual.erase(more);
    }
}

void LineStore::deleteSlot(quint32 pos)
{
    // Backward shift: later slots of the run move up, so no tombstones pile up.
    quint32 hole = pos;
    quint32 next = pos;
    for (;;) {
        if (++next == m_capacity)
            next = 0;
        if (m_slots[next].id == 0)
            break;
        const quint32 want = home(m_slots[next].hash);
        // An entry may stay only if its home lies after the hole and up to its own slot, counted
        // around the end of the table. With hole 14, next 1 and 16 slots, home 15 stays, while
        // home 13 moves into the hole, or a probe would stop there and miss it.
        const bool staysPut = hole <= next ? (hole < want && want <= next) : (hole < want || want <= next);
        if (!staysPut) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole].id = 0;
    --m_keys;
}

// Sizes the index only; text memory is still taken chunk by chunk. Zero and negative counts do
// nothing.
void LineStore::reserve(qsizetype entries)
{
    if (entries > 0)
        growIndex(std::size_t(entries));
}

void LineStore::insert(int row, Text text)
{
    Q_ASSERT(row >= 0 && row <= m_live);
    // Rows and m_live are int, so the number of ids, dead ones included, must stay within its
    // range.
    if (m_locations.size() >= std::size_t(std::numeric_limits<int>::max()))
        qFatal("LineStore: too many entries");
    const quint32 h = hash(text);
    const auto id = quint32(m_locations.size());
    m_locations.push_back(store(text));
    indexAdd(id, entryText(id), h);
    // Appending in arrival order gives the new entry an id equal to its row, so nothing needs to
    // be recorded.
    if (!m_arrivalOrder || row != m_live) {
        toRowOrder();
        m_order.insert(row, id);
    }
    ++m_live;
}

void LineStore::removeAt(int row)
{
    Q_ASSERT(row >= 0 && row < m_live);
    const quint32 id = idAt(row);
    indexRemove(id, entryText(id));
    // Removing the last row in arrival order undoes the newest insert completely, so ids still
    // equal rows. Any other removal leaves a dead id in m_locations that is not used again before
    // a compact() or clear().
    if (m_arrivalOrder && row == m_live - 1) {
        releaseLast(id);
        --m_live;
        return;
    }
    toRowOrder();
    m_order.erase(row);
    releaseDead(id);
    --m_live;
    if (m_live == 0)
        clear();
    else
        compactIfWasteful();
}

void LineStore::compactIfWasteful()
{
    const std::size_t dead = m_locations.size() - std::size_t(m_live);
    // 5000 dead ids trigger a rewrite with 4000 live entries but not with 6000. Requiring more
    // dead than live spreads the cost of copying over the removals before it.
    const bool manyIds = dead >= 4096 && dead > std::size_t(m_live);
    const bool manyBytes = m_deadBytes >= (std::size_t(1) << 20) && m_deadBytes * 2 > m_arenaBytes;
    if (manyIds || manyBytes)
        compact();
}

// Rewrites the live entries in display order: removed texts are freed and
// ids become rows again, so the separate order goes away.
void LineStore::compact()
{
    Q_ASSERT(!m_arrivalOrder);
    std::vector<Chunk> oldChunks;
    std::swap(oldChunks, m_chunks);
    Locations oldLocations;
    std::swap(oldLocations, m_locations);
    m_hasCurrent = false;
    m_currentUsed = 0;
    m_arenaBytes = 0;
    m_deadBytes = 0;

    // Maps old ids to new ones; removed ids keep NoId. If ids 0 and 2 are shown in that order and
    // 1 is dead, 0 stays 0 and 2 becomes 1.
    std::vector<quint32> renumber(oldLocations.size(), NoId);
    m_order.forEach([&](quint32 id) {
        renumber[id] = quint32(m_locations.size());
        // The decoded text points into oldChunks, which therefore has to live until everything is
        // copied.
        m_locations.push_back(store(decode(pointer(oldChunks, oldLocations[id]))));
        return true;
    });
    // Hashes and capacity are unchanged, so slots stay where they are and only the ids are
    // replaced. indexRemove() leaves no slot naming a removed entry, so NoId is not met here.
    for (quint32 i = 0; i < m_capacity; ++i)
        if (m_slots[i].id != 0)
            m_slots[i].id = renumber[m_slots[i].id - 1] + 1;
    QHash<quint32, quint32> moreEqual;
    for (auto it = m_moreEqual.cbegin(); it != m_moreEqual.cend(); ++it)
        moreEqual.insert(renumber[it.key()], it.value());
    m_moreEqual.swap(moreEqual);
    m_order.clear();
    m_arrivalOrder = true;
}

void LineStore::clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_hasCurrent = false;
    m_current = 0;
    m_currentUsed = 0;
    m_arenaBytes = 0;
    m_deadBytes = 0;
    m_locations.clear();
    m_slots.reset();
    // Reset together with m_slots: findSlot() takes a capacity of zero as the sign that there is
    // no table.
    m_capacity = 0;
    m_keys = 0;
    m_moreEqual.clear();
    m_order.clear();
    m_arrivalOrder = true;
    m_live = 0;
}

void LineStore::assign(const QStringList& lines, bool sorted)
{
    clear();
    // An upper limit, because lines equal after folding share a slot. It avoids rehashing while
    // the lines are added.
    reserve(lines.size());
    if (!sorted) {
        for (const QString& line : lines)
            insert(m_live, Text(QStringView(line)));
        return;
    }
    // Written in sorted order, the entries need no separate display order.
    std::vector<quint32> order(std::size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0u);
    order = stableSortedOrder(std::move(order), [&](quint32 i) { return Text(QStringView(lines[qsizetype(i)])); });
    for (quint32 i : order)
        insert(m_live, Text(QStringView(lines[qsizetype(i)])));
}

// Changes nothing itself; the result is meant for setOrder(). An empty result means the entries
// are already in order, so it must not be passed on for a store that has entries.
std::vector<quint32> LineStore::stableSortedIds() const
{
    std::vector<quint32> ids;
    ids.reserve(std::size_t(m_live));
    forEachLive([&](quint32 id) {
        ids.push_back(id);
        return true;
    });
    bool inOrder = true;
    for (std::size_t i = 1; i < ids.size() && inOrder; ++i)
        inOrder = compare(entryText(ids[i - 1]), entryText(ids[i])) <= 0;
    if (inOrder)
        return {};
    return stableSortedOrder(std::move(ids), [this](quint32 id) { return entryText(id); });
}

// Expects each live id exactly once. Arrival order can return only if no dead ids exist, since
// otherwise the live ids cannot be 0 to m_live - 1.
void LineStore::setOrder(const std::vector<quint32>& ids)
{
    Q_ASSERT(ids.size() == std::size_t(m_live));
    bool arrival = m_locations.size() == ids.size();
    for (std::size_t i = 0; i < ids.size() && arrival; ++i)
        arrival = ids[i] == quint32(i);
    if (arrival) {
        m_order.clear();
        m_arrivalOrder = true;
        return;
    }
    m_order.assign(ids.data(), ids.size());
    m_arrivalOrder = false;
}

// Freed chunks have size 0 and add nothing. The share of m_moreEqual is an estimate of 16 bytes
// per place, as QHash does not report its memory.
std::size_t LineStore::allocatedBytes() const
{
    std::size_t bytes = m_chunks.capacity() * sizeof(Chunk);
    for (const Chunk& c : m_chunks)
        bytes += c.size;
    bytes += m_locations.allocatedBytes();
    bytes += std::size_t(m_capacity) * sizeof(Slot);
    bytes += m_order.allocatedBytes();
    bytes += std::size_t(m_moreEqual.capacity()) * (sizeof(quint32) * 2 + 8);
    return bytes;
}
