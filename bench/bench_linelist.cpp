// Prints what the list models cost on the receive path and in memory.
// Usage: bench_linelist
//
// ns/line at N entries is the mean over the lines that take a list from N/2
// to N entries (a whole growth step of the index), repeated for small N,
// best of three runs.
// Memory is the heap growth for 1,000,000 lines of 47 characters, beyond the text.

#include "linelistmodel.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Five characters of id, two for " 8" and eight times five for " 0xNN" make 47. The format in
// makeLines must keep to this width, because lineAt finds a line by multiplication alone.
constexpr int LineLength = 47;
constexpr int MaxLines = 1000000;
const int Sizes[] = {10000, 100000, 1000000};

// "0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08": every line different,
// data bytes scattered (so sorted inserts land all over the list).
QByteArray makeLines(int count, quint64 salt)
{
    // The extra byte takes the terminating NUL that snprintf writes after the last line. Each
    // earlier NUL lands on the first byte of the next line and is overwritten by it, so the lines
    // end up packed with no separator.
    QByteArray all(qsizetype(count) * LineLength + 1, '\0');
    for (int i = 0; i < count; ++i) {
        // Multiplying by an odd number modulo 2^64 maps different inputs to different results, and
        // all eight bytes are printed, so no two lines of one call are equal.
        const quint64 data = (quint64(i) + salt) * 0x9e3779b97f4a7c15ull;
        // As 7 is odd, the ids run through all 2048 values before one repeats: 0x000, 0x007, 0x00E
        // and so on.
        const unsigned id = unsigned((quint64(i) * 7 + salt) & 0x7ff);
        std::snprintf(all.data() + qsizetype(i) * LineLength, LineLength + 1,
                      "0x%03X 8 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X", id,
                      unsigned(data >> 56) & 0xff, unsigned(data >> 48) & 0xff, unsigned(data >> 40) & 0xff,
                      unsigned(data >> 32) & 0xff, unsigned(data >> 24) & 0xff, unsigned(data >> 16) & 0xff,
                      unsigned(data >> 8) & 0xff, unsigned(data) & 0xff);
    }
    all.chop(1);
    return all;
}

// Returns a view into the buffer, not a copy, so lines must outlive it. The view is not
// NUL-terminated; line i + 1 follows directly.
QLatin1StringView lineAt(const QByteArray& lines, int i)
{
    return QLatin1StringView(lines.constData() + qsizetype(i) * LineLength, LineLength);
}

QLatin1StringView idOf(QLatin1StringView line)
{
    return line.first(5);
}

double nowNs()
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

long long heapBytes()
{
#ifdef __GLIBC__
    // Large blocks are mapped outside the arenas and counted only in hblkhd. Without that term the
    // big buffers of a million-line list would be missing from the sum.
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
#else
    return 0;
#endif
}

long long rssBytes()
{
    // Takes the number from the VmRSS line, which is in kB, and returns bytes: 1234 kB gives
    // 1263616. Returns 0 if the file cannot be opened or has no such line.
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// Collects results of the timed calls and is printed at the end of main, so the compiler cannot
// drop the work as unused.
quint64 sink = 0;

// What the receive path does with each line.
struct Pipeline
{
    LineListModel filters, idlist, prmsgs;
    void take(QLatin1StringView line)
    {
        // Only a line that filters does not hold yet reaches prmsgs, so a repeated line costs
        // look-ups but no append.
        if (!filters.contains(line)) {
            filters.append(line);
            prmsgs.append(line);
        }
        const QLatin1StringView id = idOf(line);
        // With lines from makeLines this list stops growing at 2048 entries, however many lines
        // are taken.
        if (!idlist.contains(id))
            idlist.append(id);
        sink += quint64(filters.count() + idlist.count() + prmsgs.count());
    }
};

// ns per line while a list grows from n/2 to n entries: the mean over enough
// rounds for 500,000 timed lines, best of three such groups (the machine is shared).
template <typename Fresh, typename Step>
double growthWindow(int n, Fresh fresh, Step step)
{
    // For n = 10000 this is 500000 / 5000 = 100 rounds, for 100000 it is 10 and for 1000000 it is
    // 1. n must be at least 2, or the division is by zero.
    const int rounds = std::max(1, 500000 / (n / 2));
    double best = 0;
    for (int group = 0; group < 3; ++group) {
        double total = 0;
        for (int r = 0; r < rounds; ++r) {
            // fresh returns an owning pointer to an empty state. The first half is filled before
            // the clock starts, and the state is destroyed after the time has been added, so
            // neither counts.
            auto state = fresh();
            for (int i = 0; i < n / 2; ++i)
                step(*state, i);
            const double start = nowNs();
            for (int i = n / 2; i < n; ++i)
                step(*state, i);
            total += nowNs() - start;
        }
        const double mean = total / (double(rounds) * (n - n / 2));
        // The first group sets best. Taking the minimum with the initial 0 would leave it at 0.
        best = group == 0 ? mean : std::min(best, mean);
    }
    return best;
}

// The last column is the cost at the largest size over that at the smallest; near 1 means that a
// line costs the same however long the list is.
void printRow(const char* what, const double (&ns)[3])
{
    std::printf("  %-44s %8.0f %8.0f %8.0f   %5.2f\n", what, ns[0], ns[1], ns[2], ns[2] / ns[0]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering shows each row as soon as it is measured, even when the output goes to a pipe
    // or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QByteArray lines = makeLines(MaxLines, 0);
    // Line i here has the data bytes of line i + 12345 in lines, but the ids differ by 6 * 12345
    // mod 2048 = 342. No text is therefore in both sets, which the absent look-ups and the
    // pre-filled lists below rely on.
    const QByteArray otherLines = makeLines(MaxLines, 12345);

    // --- memory ------------------------------------------------------------
    std::printf("Memory for %d lines of %d characters, beyond the text (bytes per entry):\n", MaxLines, LineLength);
    for (const auto lookUp : {LineListModel::LookUp::None, LineListModel::LookUp::Indexed}) {
        const long long heap0 = heapBytes(), rss0 = rssBytes();
        auto* model = new LineListModel(lookUp);
        for (int i = 0; i < MaxLines; ++i)
            model->append(lineAt(lines, i));
        // Both readings must come before the delete. The model itself is on the heap too, so its
        // own size is included.
        const long long heap = heapBytes() - heap0, rss = rssBytes() - rss0;
        const char* what = lookUp == LineListModel::LookUp::None ? "message list (no look-up)" : "looked-up list (folded index)";
        std::printf("  %-30s heap %7.1f, VmRSS %7.1f\n", what, double(heap) / MaxLines - LineLength,
                    double(rss) / MaxLines - LineLength);
        delete model;
    }
    {
        const long long heap0 = heapBytes();
        auto* list = new std::vector<QByteArray>;
        // Reserving the exact count keeps spare capacity from vector growth out of the figure.
        list->reserve(MaxLines);
        for (int i = 0; i < MaxLines; ++i)
            list->push_back(QByteArray(lineAt(lines, i).data(), LineLength));
        std::printf("  for comparison: one QByteArray per entry      %7.1f (no index)\n",
                    double(heapBytes() - heap0) / MaxLines - LineLength);
        delete list;
    }
    {
        const long long heap0 = heapBytes();
        auto* list = new QStringList;
        auto* folded = new QHash<QString, int>;
        for (int i = 0; i < MaxLines; ++i) {
            // QString stores two bytes per character, so the text takes 94 bytes. Only 47 are
            // subtracted below, and the other half shows up as overhead.
            const QString s = lineAt(lines, i);
            list->append(s);
            // A missing key starts at 0, so the value counts the entries that share a folded text.
            ++(*folded)[s.toCaseFolded()];
        }
        std::printf("  for comparison: QStringList + QHash of folded %7.1f (the former design)\n",
                    double(heapBytes() - heap0) / MaxLines - LineLength);
        delete folded;
        delete list;
    }

    // --- time --------------------------------------------------------------
    std::printf("\nns per line at N entries            N = %8d %8d %8d   1M/10k\n", Sizes[0], Sizes[1], Sizes[2]);

    double ns[3];
    for (int k = 0; k < 3; ++k)
        ns[k] = growthWindow(Sizes[k], [] { return std::make_unique<LineListModel>(); },
                             [&](LineListModel& m, int i) {
                                 const QLatin1StringView line = lineAt(lines, i);
                                 if (!m.contains(line))
                                     m.append(line);
                             });
    printRow("one list, every line new: contains+append", ns);

    for (int k = 0; k < 3; ++k)
        ns[k] = growthWindow(Sizes[k], [] { return std::make_unique<LineListModel>(); },
                             [&](LineListModel& m, int i) {
                                 // The conversion to QString is inside the timed step, so its
                                 // allocation is part of this row.
                                 const QString line = lineAt(lines, i);
                                 if (!m.contains(line))
                                     m.append(line);
                             });
    printRow("same, through QString", ns);

    for (int k = 0; k < 3; ++k)
        ns[k] = growthWindow(Sizes[k], [] { return std::make_unique<Pipeline>(); },
                             [&](Pipeline& p, int i) { p.take(lineAt(lines, i)); });
    printRow("receive path, every line new (3 lists)", ns);

    // ~60 distinct lines repeated, the lists already holding N older lines.
    for (int k = 0; k < 3; ++k) {
        const int n = Sizes[k];
        Pipeline p;
        // The older lines already bring in all 2048 ids, since n is at least 10000, so the timed
        // part adds nothing to idlist.
        for (int i = 0; i < n; ++i)
            p.take(lineAt(otherLines, i));
        const int repeats = 500000;
        for (int group = 0; group < 3; ++group) {
            const double start = nowNs();
            // 7 and 60 have no common factor, so the index visits all 60 lines (0, 7, 14, ... 56,
            // 3, ...) before repeating. Only the first 60 steps of the first group append; the
            // rest find their line present.
            for (int i = 0; i < repeats; ++i)
                p.take(lineAt(lines, (i * 7) % 60));
            const double mean = (nowNs() - start) / repeats;
            ns[k] = group == 0 ? mean : std::min(ns[k], mean);
        }
    }
    printRow("receive path, ~60 distinct lines repeated", ns);

    // A sorted insert moves the rows after it: a million-entry sorted list
    // is not timed.
    ns[2] = 0;
    // Only two sizes run, so the row shows 0 in the 1M column and 0.00 as its ratio, meaning not
    // measured.
    for (int k = 0; k < 2; ++k)
        ns[k] = growthWindow(Sizes[k],
                             [] {
                                 auto m = std::make_unique<LineListModel>();
                                 m->setSorted(true);
                                 return m;
                             },
                             [&](LineListModel& m, int i) {
                                 const QLatin1StringView line = lineAt(lines, i);
                                 if (!m.contains(line))
                                     m.append(line);
                             });
    printRow("one list, sorted mode, every line new", ns);

    // --- one-off operations on 1,000,000 entries ---------------------------
    std::printf("\nOn %d entries:\n", MaxLines);
    // One model serves all the steps below, so their order matters: the look-ups need arrival
    // order, and the removals come after sorting and leave 999,000 entries for lines() and
    // setLines.
    LineListModel big;
    for (int i = 0; i < MaxLines; ++i)
        big.append(lineAt(lines, i));
    constexpr int Probes = 200000;
    double start = nowNs();
    // Adding 1 makes a result of -1 count as 0 instead of wrapping round in the unsigned sum.
    for (int i = 0; i < Probes; ++i)
        sink += quint64(big.indexOf(lineAt(otherLines, i)) + 1);
    std::printf("  indexOf, absent text                  %10.0f ns\n", (nowNs() - start) / Probes);
    start = nowNs();
    // 4999 shares no factor with 1,000,000, so the probes hit 200,000 different rows spread over
    // the list. The largest product, 999,795,001, still fits an int.
    for (int i = 0; i < Probes; ++i)
        sink += quint64(big.indexOf(lineAt(lines, (i * 4999) % MaxLines)));
    std::printf("  indexOf, present (arrival order)      %10.0f ns\n", (nowNs() - start) / Probes);
    start = nowNs();
    big.setSorted(true);
    std::printf("  setSorted(true)                       %10.1f ms\n", (nowNs() - start) / 1e6);
    start = nowNs();
    constexpr int Removals = 1000;
    // The count shrinks with each removal, so the modulo is taken afresh to stay in range: i = 127
    // gives 1,005,713 % 999,873 = 5,840.
    for (int i = 0; i < Removals; ++i)
        big.removeAt((i * 7919) % big.count());
    std::printf("  removeAt in the middle, sorted        %10.0f ns\n", (nowNs() - start) / Removals);
    start = nowNs();
    const QStringList all = big.lines();
    std::printf("  lines()                               %10.1f ms\n", (nowNs() - start) / 1e6);
    start = nowNs();
    big.setLines(all);
    std::printf("  setLines, sorted mode                 %10.1f ms\n", (nowNs() - start) / 1e6);

    std::printf("\n(checksum %llu)\n", static_cast<unsigned long long>(sink % 1000));
    return 0;
}
