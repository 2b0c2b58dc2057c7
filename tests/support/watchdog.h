/*
 * Starts a thread that looks every 50 ms at the age of the last heartbeat and at the growth of
 * resident memory. The heartbeat comes from a 20 ms timer, so it stops as soon as the constructing
 * thread's event loop does. Destruction sets a flag under the mutex, wakes the thread and joins
 * it.
 */
#pragma once

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

// Ends the test run with a failure when the window stops answering (its event
// loop gives no sign of life for a while) or when memory grows past a bound:
// a read that blocks the GUI thread for good would otherwise hang the suite.
class Watchdog
{
public:
    explicit Watchdog(const char* what, int silentMs = 3000, long long growthBytes = 300LL << 20)
        : m_what(what), m_silentMs(silentMs), m_growth(growthBytes), m_baseRss(rss())
    {
        // m_lastBeat starts at 0, so without a first beat before the thread runs, the silence
        // would be measured from the clock's epoch.
        beat();
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { beat(); });
        m_heartbeat.start(20);
        m_thread = std::thread([this] { watch(); });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    static long long rss()
    {
        long long pages = 0;
        long long resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(f);
        }
        // The second number in statm is a count of pages: 1000 pages of 4096 bytes give 4096000.
        return resident * sysconf(_SC_PAGESIZE);
    }
    void beat() { m_lastBeat.store(Clock::now().time_since_epoch().count()); }
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            const auto silent = Clock::now() - Clock::time_point(Clock::duration(m_lastBeat.load()));
            const char* fault = nullptr;
            if (silent > std::chrono::milliseconds(m_silentMs))
                fault = "the window stopped answering";
            else if (rss() - m_baseRss > m_growth)
                fault = "memory grew without bound";
            if (fault) {
                std::fprintf(stderr, "FAIL!  : watchdog, %s: %s\n", m_what, fault);
                std::fflush(stderr);
                // Skips destructors and exit handlers, which might wait for the blocked thread;
                // hence the explicit flush before it.
                std::_Exit(1);
            }
        }
    }

    const char* m_what;
    const int m_silentMs;
    const long long m_growth;
    const long long m_baseRss;
    QTimer m_heartbeat;
    std::atomic<Clock::rep> m_lastBeat{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};
