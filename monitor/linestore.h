#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Storage for the text lines of one list box, sized for millions of lines.
//
// Texts live in a chunked byte arena (Latin-1 when every character fits, UTF-16
// otherwise) behind a one-byte length header, so a 47-character CAN line costs
// about 48 bytes plus 8 bytes of location and an open-addressing hash slot.
// Each text gets an entry id in arrival order; a separate display order exists
// only once it differs from arrival order (sorting, removal in the middle).
//
// Equality and order are those of QString::compare(a, b, Qt::CaseInsensitive):
// per UTF-16 unit, the simple case folding of the character (a surrogate pair
// folds as a whole), then the length.
class LineStore
{
public:
    // A borrowed text: Latin-1 bytes (one byte per character) or UTF-16 units.
    class Text
    {
    public:
        Text() = default;
        explicit Text(QLatin1StringView s) : m_data(s.data()), m_size(s.size()), m_wide(false) {}
        explicit Text(QStringView s) : m_data(s.utf16()), m_size(s.size()), m_wide(true) {}
        static Text latin1(const char* data, qsizetype size) { return Text(QLatin1StringView(data, size)); }

        qsizetype size() const { return m_size; }
        bool isWide() const { return m_wide; }
        const uchar* latin1() const { return static_cast<const uchar*>(m_data); }
        const char16_t* utf16() const { return static_cast<const char16_t*>(m_data); }
        QString toString() const;

    private:
        const void* m_data = nullptr;
        qsizetype m_size = 0;
        bool m_wide = false;
    };

    LineStore();
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    int count() const { return m_live; }
    QString text(int row) const { return textAt(row).toString(); }
    // Valid until the next change of the store.
    Text textAt(int row) const { return entryText(idAt(row)); }
    QStringList lines() const;

    bool contains(Text text) const;
    // First row equal to the text, or -1 (fast when there is none).
    int indexOf(Text text) const;
    // The row after every entry that sorts before or equal to the text.
    int upperBound(Text text) const;

    // row in [0, count()].
    void insert(int row, Text text);
    void removeAt(int row);
    void clear();
    // Replaces everything; sorted places the texts in stable case-insensitive order.
    void assign(const QStringList& lines, bool sorted);
    // Room for this many entries without growing the index.
    void reserve(qsizetype entries);

    // Display order as entry ids, for reordering with persistent rows.
    quint32 idAt(int row) const;
    // The ids in stable case-insensitive order, or an empty vector when the
    // display order already is.
    std::vector<quint32> stableSortedIds() const;
    // ids: every live id exactly once, in the new display order.
    void setOrder(const std::vector<quint32>& ids);
    bool hasArrivalOrder() const { return m_arrivalOrder; }

    // Bytes allocated by the store (arena, locations, index, order).
    std::size_t allocatedBytes() const;

    // Same sign as QString::compare(a, b, Qt::CaseInsensitive).
    static int compare(Text a, Text b);
    static bool equal(Text a, Text b);
    // Equal texts hash alike, whatever their form.
    static quint32 hash(Text text);

private:
    struct FreeMemory
    {
        void operator()(void* p) const;
    };
    // A block of the arena: from malloc, or mapped in huge-page units.
    class Chunk
    {
    public:
        enum Kind { Small, Huge, Single };
        Chunk(std::size_t size, Kind kind);
        ~Chunk() { release(); }
        Chunk(Chunk&& other) noexcept { *this = std::move(other); }
        Chunk& operator=(Chunk&& other) noexcept;
        void release();
        char* data = nullptr;
        std::size_t size = 0;
        bool single = false; // holds one long entry, freed with it
    private:
        bool m_mapped = false;
    };

    // Fixed pages: no reallocation copies and no doubling slack.
    class Locations
    {
    public:
        static constexpr std::size_t PageShift = 12;
        static constexpr std::size_t PageSize = std::size_t(1) << PageShift;
        std::size_t size() const { return m_size; }
        quint64 operator[](std::size_t i) const { return m_pages[i >> PageShift][i & (PageSize - 1)]; }
        void push_back(quint64 value);
        void pop_back();
        void clear();
        std::size_t allocatedBytes() const { return m_pages.size() * PageSize * sizeof(quint64); }

    private:
        std::vector<std::unique_ptr<quint64[]>> m_pages;
        std::size_t m_size = 0;
    };

    // Display order in blocks, so that inserting into the middle of a long
    // sorted list moves a few kilobytes rather than the whole list.
    class RowOrder
    {
    public:
        static constexpr int MaxBlock = 2048;
        int size() const { return m_size; }
        void assign(const quint32* ids, std::size_t n);
        void assignSequence(quint32 n);
        void clear();
        quint32 at(int row) const;
        void insert(int row, quint32 id);
        void erase(int row);
        int find(quint32 id) const;
        template <typename F> bool forEach(F&& f) const
        {
            for (const auto& block : m_blocks)
                for (quint32 id : block)
                    if (!f(id))
                        return false;
            return true;
        }
        // First row whose id compares greater: before(id) says the key sorts before it.
        template <typename Before> int upperBound(Before&& before) const;
        std::size_t allocatedBytes() const;

    private:
        std::pair<int, int> locate(int row) const;
        std::vector<std::vector<quint32>> m_blocks;
        std::vector<int> m_starts;
        int m_size = 0;
    };

    // id is the entry id plus one: zeroed memory is an empty table.
    struct Slot
    {
        quint32 id;
        quint32 hash;
    };
    static constexpr quint32 NoId = 0xffffffffu;

    Text entryText(quint32 id) const { return decode(pointer(m_chunks, m_locations[id])); }
    static const char* pointer(const std::vector<Chunk>& chunks, quint64 location)
    {
        return chunks[location >> 32].data + (location & 0xffffffffu);
    }
    static Text decode(const char* p);
    quint64 store(Text text);
    std::size_t storedBytes(quint32 id) const;
    void releaseLast(quint32 id);
    void releaseDead(quint32 id);

    template <typename F> void forEachLive(F&& f) const;
    int rowOfId(quint32 id) const;
    void toRowOrder();
    void compactIfWasteful();
    void compact();

    quint32 home(quint32 h) const { return quint32((quint64(h) * m_capacity) >> 32); }
    qint64 findSlot(Text text, quint32 h) const;
    void indexAdd(quint32 id, Text text, quint32 h);
    void indexRemove(quint32 id, Text text);
    void deleteSlot(quint32 pos);
    void growIndex(std::size_t keys);
    quint32 otherEqual(Text text, quint32 except) const;

    std::vector<Chunk> m_chunks;
    std::size_t m_current = 0;      // chunk that takes short texts
    std::size_t m_currentUsed = 0;  // bytes used in it
    bool m_hasCurrent = false;
    std::size_t m_arenaBytes = 0;   // bytes of every entry written
    std::size_t m_deadBytes = 0;    // of those, bytes of removed entries

    Locations m_locations;           // per entry id
    std::unique_ptr<Slot[], FreeMemory> m_slots; // one slot per distinct folded text
    quint32 m_capacity = 0;
    quint32 m_keys = 0;
    QHash<quint32, quint32> m_moreEqual; // slot id -> count of further equal entries

    RowOrder m_order;                // only while !m_arrivalOrder
    bool m_arrivalOrder = true;      // row == id, and no removed ids
    int m_live = 0;
};
