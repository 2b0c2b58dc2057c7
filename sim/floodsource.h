#pragma once

#include "trafficsource.h"

// Maximum-variety stream for benchmarks: the identifier walks through all
// 2048 standard identifiers and the first four data bytes carry a running
// frame number, so no line repeats within 2^32 frames. Lengths cycle 4..8.
class FloodSource : public TrafficSource
{
public:
    bool next(QByteArray& line) override;

    quint64 produced() const { return m_count; }

private:
    quint64 m_count = 0;
};
