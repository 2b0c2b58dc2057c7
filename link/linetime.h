#pragma once

#include <QtGlobal>

#include <chrono>

// The two clocks a line or a sent frame is stamped with, in microseconds: a
// steady one for intervals (shared by every process on the machine, so a
// peer's stamps compare with ours) and the wall clock for recordings.
namespace linetime {

inline qint64 steadyMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

inline qint64 wallMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

struct Stamp
{
    qint64 steadyUs = 0;
    qint64 wallUs = 0;
    static Stamp now() { return {steadyMicros(), wallMicros()}; }
};

} // namespace linetime
