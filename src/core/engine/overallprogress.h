#pragma once

#include "core/engine/progress.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <vector>

namespace tovana {

// The overall percent of a batch's files by id, kept as running sums (see ShareSums): a
// progress line costs the same in a batch of ten files and of 100,000. Always what
// weightedPercent says of the files in the batch.
class OverallProgress {
public:
    // The files of the batch, none of them done yet. Once, before the rest.
    void start(const QList<quint64> &ids);
    // The file left the batch.
    void remove(quint64 id);
    // Its length, known before or after the start; 0 or less: unknown.
    void setDuration(quint64 id, double seconds);
    // How much of it is done, 0 to 1 (an encode that starts again goes back to 0).
    void setDone(quint64 id, double done);
    int percent() const { return sums.percent(); }

private:
    bool inBatch(quint64 id) const;
    JobShare shareOf(quint64 id) const;

    std::vector<quint64> members; // sorted: a start takes no look-up table of 100,000 files
    QSet<quint64> removed;
    QHash<quint64, double> durations; // also of files not in the batch
    QHash<quint64, double> done;      // files with some of it done
    ShareSums sums;
};

} // namespace tovana
