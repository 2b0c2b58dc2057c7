#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop as the program does (blocking while idle) until the
// condition, checked every checkMs, holds or the time is up. Without a
// condition the loop only waits for the time to pass: a polling timer would
// add its own wake-ups to the CPU measured.
inline void runUntil(const std::function<bool()>& done, qint64 ms, int checkMs = 100)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!done || done() || clock.elapsed() >= ms)
            loop.quit();
    });
    check.start(done ? checkMs : int(ms));
    loop.exec();
}
