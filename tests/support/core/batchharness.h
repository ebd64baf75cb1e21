#pragma once

#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

namespace tovana::test {

// A queue with its background probe and the batches run over it, as the window composes them,
// and what the batch reported.
class BatchHarness {
public:
    explicit BatchHarness(int probeParallel = MediaProbe::defaultParallelProbes(),
                          int probeTimeoutMs = MediaProbe::defaultTimeoutMs,
                          const Tools &tools = Tools::located());
    ~BatchHarness();

    Queue model;
    Tools tools;
    MediaProbe probe;
    ConversionSettings settings; // one file at a time
    OutputOptions output;
    ExistingOutputs existing = ExistingOutputs::Overwrite;
    int stallTimeoutMs = defaultStallTimeoutMs;

    // Queues the files (or folders) as the window adds them; returns the new ids.
    QList<quint64> add(const QStringList &paths);
    bool waitForProbes(int timeoutMs = 20000);

    // Starts a batch in a new session (the earlier one goes) with `settings`, `output`, `existing`
    // and `stallTimeoutMs`, once the output folder is ready as the window makes it; null when it
    // cannot be.
    BatchSession *start();
    BatchSession *session() const { return current.get(); }
    bool waitForEnd(int timeoutMs = 60000);
    // Returns right after the `count`th file started, before anything else happens.
    bool waitForStarted(int count, int timeoutMs = 20000);

    // What the batch reported.
    std::optional<BatchSummary> summary;
    QList<int> overall;
    QList<quint64> started;     // in the order they started
    QList<int> totals;          // the batch size each start announced
    int mostRunning = 0;        // files encoding at the same time, at most (checks not counted)
    QList<quint64> checked;     // files whose output was checked after ffmpeg ended, in that order
    int startedBesideCheck = 0; // files that started while the one before was being checked
    QHash<quint64, QList<int>> percents;
    // Each row's states as the queue took them one by one, each change once ("Running",
    // "Checking", "Done").
    QHash<quint64, QStringList> statusSteps;

    // A row's state by name ("Waiting", "Running", "Stalled", "Checking", "Done", "Failed",
    // "Skipped", "Canceled"), and every row's in queue order.
    QString state(int row) const;
    QStringList states() const;
    QString failureLog(int row) const { return model.at(row).failureLog; }

private:
    std::unique_ptr<BatchSession> current;
    QSet<quint64> encoding;
    QSet<quint64> checking;
};

} // namespace tovana::test
