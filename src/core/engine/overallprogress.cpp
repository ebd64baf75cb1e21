/*
 * Each change to a file takes its old share out of the sums, stores the new value and adds the
 * share again. Ids outside the batch never reach the sums.
 */
#include "core/engine/overallprogress.h"

#include <algorithm>

namespace tovana {

void OverallProgress::start(const QList<quint64> &ids)
{
    members.assign(ids.cbegin(), ids.cend());
    std::sort(members.begin(), members.end());
    // A repeated id would be added twice but taken out only once.
    members.erase(std::unique(members.begin(), members.end()), members.end());
    for (quint64 id : members)
        sums.add(shareOf(id));
}

bool OverallProgress::inBatch(quint64 id) const
{
    return std::binary_search(members.cbegin(), members.cend(), id) && !removed.contains(id);
}

JobShare OverallProgress::shareOf(quint64 id) const
{
    return {durations.value(id, 0.0), done.value(id, 0.0)};
}

void OverallProgress::remove(quint64 id)
{
    if (!inBatch(id))
        return;
    sums.remove(shareOf(id));
    removed.insert(id);
}

void OverallProgress::setDuration(quint64 id, double seconds)
{
    const bool counted = inBatch(id);
    if (counted)
        sums.remove(shareOf(id));
    durations.insert(id, seconds);
    if (counted)
        sums.add(shareOf(id));
}

void OverallProgress::setDone(quint64 id, double share)
{
    if (!inBatch(id))
        return;
    // Must come before the insert: shareOf reads the stored value, and the sums hold the old one.
    sums.remove(shareOf(id));
    done.insert(id, share);
    sums.add(shareOf(id));
}

} // namespace tovana
