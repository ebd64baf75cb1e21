#pragma once

#include "core/engine/progress.h"

#include <QHash>

namespace tovana {

// The overall percent of a batch's files by id, kept as running sums (see ShareSums): a
// progress line costs the same in a batch of ten files and of 100,000. Always what
// weightedPercent says of the files in the batch.
class OverallProgress {
public:
    // A file of the batch, none of it done yet; known already: nothing changes.
    void add(quint64 id);
    // The file left the batch.
    void remove(quint64 id);
    // Its length, known before or after it joined the batch; 0 or less: unknown.
    void setDuration(quint64 id, double seconds);
    // How much of it is done, 0 to 1 (an encode that starts again goes back to 0).
    void setDone(quint64 id, double done);
    int percent() const { return sums.percent(); }

private:
    // Applies `change` to the file's share, taking the old share out of the sums first.
    template <typename Change> void update(quint64 id, Change change);

    QHash<quint64, double> durations; // also of files not (yet) in the batch
    QHash<quint64, double> done;      // the files in the batch
    ShareSums sums;
};

} // namespace tovana
