/*
 * Buffers incoming bytes until a new start marker, the size limit or the owner's flush ends the
 * pending chunk, and dates each chunk by the read that brought its first byte. feed() cuts
 * finished chunks off the front of m_pending, and dropFront() shifts m_marks along with it so that
 * timeAt() stays right for what remains.
 */
#include "commandsplitter.h"

#include <algorithm>

namespace {

bool startsAt(const QByteArray& text, qsizetype i)
{
    if (text.at(i) == '*')
        return true;
    return text.size() - i >= 4 && text.at(i) == 'C' && text.at(i + 1) == 'A' && text.at(i + 2) == 'N'
           && text.at(i + 3) == '_';
}

} // namespace

QList<CommandSplitter::Chunk> CommandSplitter::feed(const QByteArray& bytes, qint64 nowMs)
{
    QList<Chunk> done;
    if (bytes.isEmpty())
        return done;

    // "CAN_" may straddle two reads, so look back a little into old bytes.
    qsizetype scanFrom = std::max<qsizetype>(1, m_pending.size() - 3);
    m_marks.append({m_pending.size(), nowMs});
    m_pending.append(bytes);

    for (qsizetype i = scanFrom; i < m_pending.size(); ++i) {
        if (!startsAt(m_pending, i))
            continue;
        done.append({m_pending.left(i), timeAt(0)});
        dropFront(i);
        i = 0; // the new chunk's own start is at 0; keep scanning after it
    }

    if (m_pending.size() > kMaxPending) {
        done.append({m_pending, timeAt(0)});
        clear();
    }
    return done;
}

std::optional<CommandSplitter::Chunk> CommandSplitter::flush()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    Chunk chunk{m_pending, timeAt(0)};
    clear();
    return chunk;
}

void CommandSplitter::clear()
{
    m_pending.clear();
    m_marks.clear();
}

qint64 CommandSplitter::timeAt(qsizetype offset) const
{
    qint64 at = m_marks.isEmpty() ? 0 : m_marks.front().second;
    for (const auto& [start, ms] : m_marks) {
        if (start > offset)
            break;
        at = ms;
    }
    return at;
}

void CommandSplitter::dropFront(qsizetype count)
{
    // Read before the marks are rebuilt, because the piece that holds byte count may have begun
    // earlier and its time must move to offset 0. With marks (0, 5) and (10, 9), dropping 4 bytes
    // leaves (0, 5) and (6, 9).
    const qint64 firstKept = timeAt(count);
    m_pending.remove(0, count);
    QList<std::pair<qsizetype, qint64>> marks{{0, firstKept}};
    for (const auto& [start, ms] : m_marks) {
        if (start > count)
            marks.append({start - count, ms});
    }
    m_marks = marks;
}
