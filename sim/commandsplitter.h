#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Cuts the program's unterminated texts into commands. A chunk starts at "*"
// or at "CAN_" and runs until the next such start; the last chunk of a burst
// is only complete after a quiet gap, which the owner detects and signals
// with flush().
class CommandSplitter
{
public:
    struct Chunk
    {
        QByteArray text;
        qint64 atMs = 0; // arrival of the chunk's first byte
    };

    // Keeps runaway input (no start marker, no pause) from growing forever.
    static constexpr qsizetype kMaxPending = 64 * 1024;

    // Appends bytes that arrived at nowMs; returns the chunks a new start
    // marker has completed.
    QList<Chunk> feed(const QByteArray& bytes, qint64 nowMs);

    // The pending chunk, if any, as complete (the line went quiet).
    std::optional<Chunk> flush();

    bool hasPending() const { return !m_pending.isEmpty(); }
    void clear();

private:
    qint64 timeAt(qsizetype offset) const;
    void dropFront(qsizetype count);

    QByteArray m_pending;
    // (offset into m_pending, arrival time) for each fed piece still pending
    QList<std::pair<qsizetype, qint64>> m_marks;
};
