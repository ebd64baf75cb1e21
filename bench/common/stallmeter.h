#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace tovana::bench {

// The longest time the event loop went without a turn: a 5 ms repeating timer notes the gap
// between its ticks, measured from `restart`.
class StallMeter {
public:
    StallMeter()
    {
        timer.setInterval(5);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }

    void restart()
    {
        longest = 0;
        clock.start();
        last = 0;
        timer.start();
    }
    void stop()
    {
        tick();
        timer.stop();
    }
    // Milliseconds.
    double longestStall() const { return longest / 1e6; }

private:
    void tick()
    {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }

    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

} // namespace tovana::bench
