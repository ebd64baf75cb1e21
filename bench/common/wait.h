#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace tovana::bench {

// Runs an event loop, as the application's own runs, until `done` holds (looked at every
// 2 ms) or the time is up; returns whether it holds.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer look;
    look.setInterval(2);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    look.start();
    loop.exec();
    return done();
}

// Runs the event loop for this long.
inline void spin(int ms)
{
    waitUntil([] { return false; }, ms);
}

} // namespace tovana::bench
