#include "core/engine/overallprogress.h"

namespace tovana {

template <typename Change> void OverallProgress::update(quint64 id, Change change)
{
    const auto it = done.find(id);
    if (it == done.end()) {
        change();
        return;
    }
    sums.remove({durations.value(id, 0.0), *it});
    change();
    sums.add({durations.value(id, 0.0), *it});
}

void OverallProgress::add(quint64 id)
{
    if (done.contains(id))
        return;
    done.insert(id, 0.0);
    sums.add({durations.value(id, 0.0), 0.0});
}

void OverallProgress::remove(quint64 id)
{
    const auto it = done.find(id);
    if (it == done.end())
        return;
    sums.remove({durations.value(id, 0.0), *it});
    done.erase(it);
}

void OverallProgress::setDuration(quint64 id, double seconds)
{
    update(id, [&] { durations.insert(id, seconds); });
}

void OverallProgress::setDone(quint64 id, double share)
{
    if (!done.contains(id))
        return;
    update(id, [&] { done[id] = share; });
}

} // namespace tovana
