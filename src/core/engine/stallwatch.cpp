/*
 * Keeps a single-shot timer that each counted step restarts; its timeout sets the stalled flag,
 * and stalledChanged goes out only when that flag flips.
 */
#include "core/engine/stallwatch.h"

namespace tovana {

StallWatch::StallWatch(int timeoutMs, QObject *parent) : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setInterval(timeoutMs);
    connect(&timer, &QTimer::timeout, this, [this] { setStalled(true); });
}

void StallWatch::start()
{
    timer.start();
}

void StallWatch::stop()
{
    timer.stop();
    setStalled(false);
}

void StallWatch::step()
{
    // The timer is idle after a timeout too, so the flag tells a stall from a stop.
    if (!timer.isActive() && !stalled)
        return; // stopped: a late report changes nothing
    timer.start();
    setStalled(false);
}

void StallWatch::setStalled(bool value)
{
    if (stalled == value)
        return;
    stalled = value;
    emit stalledChanged(value);
}

} // namespace tovana
