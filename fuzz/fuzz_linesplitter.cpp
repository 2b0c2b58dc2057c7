// The line splitter against a plain split of the whole stream at CR LF,
// however the bytes arrive and however eagerly the lines are taken.
//
// Input: byte 0 holds n (its low four bits), the next n bytes steer one of the
// deliveries, the rest is the stream. A steering byte delivers (b & 0x3F) + 1
// bytes, takes every waiting line after it when b & 0x40 is set and only one
// otherwise, and delivers an empty chunk first when b & 0x80 is set.

#include "fuzzcheck.h"
#include "linesplitter.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

struct Split
{
    QList<QByteArray> lines;
    qsizetype rest = 0; // bytes of the unfinished last line
};

// The lines are the pieces between CR LF pairs found left to right; a lone CR
// or LF is part of a line.
Split referenceSplit(const QByteArray& stream)
{
    Split out;
    qsizetype from = 0;
    for (qsizetype end; (end = stream.indexOf("\r\n", from)) >= 0; from = end + 2)
        out.lines.append(stream.mid(from, end - from));
    out.rest = stream.size() - from;
    return out;
}

void take(LineSplitter& splitter, QList<QByteArray>& lines, bool all)
{
    while (splitter.hasLine()) {
        const QByteArray line = splitter.takeLine();
        FUZZ_CHECK(!line.contains("\r\n"));
        lines.append(line);
        if (!all)
            break;
    }
}

// After every line is taken nothing more comes out and the counters agree.
void checkDrained(LineSplitter& splitter, const Split& expected)
{
    FUZZ_CHECK(!splitter.hasLine());
    FUZZ_CHECK(splitter.bufferedBytes() == expected.rest);
    FUZZ_CHECK(splitter.isEmpty() == (expected.rest == 0));
    FUZZ_CHECK(splitter.takeLine().isEmpty());
    FUZZ_CHECK(splitter.bufferedBytes() == expected.rest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const qsizetype steerCount = size > 0 ? qMin<qsizetype>(data[0] & 0x0F, qsizetype(size) - 1) : 0;
    const QByteArray steering(bytes + (size > 0 ? 1 : 0), steerCount);
    const QByteArray stream(bytes + (size > 0 ? 1 + steerCount : 0),
                            qsizetype(size) - (size > 0 ? 1 + steerCount : 0));
    const Split expected = referenceSplit(stream);

    // In one piece.
    {
        LineSplitter splitter;
        QList<QByteArray> lines;
        splitter.append(stream);
        take(splitter, lines, true);
        FUZZ_CHECK(lines == expected.lines);
        checkDrained(splitter, expected);
    }

    // A byte at a time, so every CR LF straddles two deliveries.
    {
        LineSplitter splitter;
        QList<QByteArray> lines;
        for (char c : stream) {
            splitter.append(QByteArray(1, c));
            take(splitter, lines, true);
        }
        FUZZ_CHECK(lines == expected.lines);
        checkDrained(splitter, expected);
    }

    // Steered pieces with lines left waiting across deliveries, then a lone LF
    // and a CR LF, which must finish the last line whatever it ended with.
    {
        const QByteArray finished = stream + "\n\r\n";
        const Split expectedFinished = referenceSplit(finished);
        LineSplitter splitter;
        QList<QByteArray> lines;
        qsizetype pos = 0;
        for (qsizetype step = 0; pos < stream.size(); ++step) {
            const std::uint8_t steer =
                steering.isEmpty() ? 0x7F : std::uint8_t(steering[step % steering.size()]);
            if (steer & 0x80)
                splitter.append(QByteArray());
            const qsizetype length = qMin<qsizetype>((steer & 0x3F) + 1, stream.size() - pos);
            splitter.append(stream.mid(pos, length));
            pos += length;
            take(splitter, lines, steer & 0x40);
            FUZZ_CHECK(lines.size() <= expected.lines.size());
        }
        take(splitter, lines, true);
        FUZZ_CHECK(lines == expected.lines);
        checkDrained(splitter, expected);

        splitter.append("\n");
        splitter.append("\r\n");
        take(splitter, lines, true);
        FUZZ_CHECK(lines == expectedFinished.lines);
        checkDrained(splitter, expectedFinished);

        // Clearing leaves nothing of the old state behind.
        splitter.append(stream);
        splitter.clear();
        FUZZ_CHECK(splitter.isEmpty() && !splitter.hasLine() && splitter.bufferedBytes() == 0);
        splitter.append("x\r\n");
        FUZZ_CHECK(splitter.takeLine() == "x");
        FUZZ_CHECK(splitter.isEmpty() && !splitter.hasLine());
    }
    return 0;
}
