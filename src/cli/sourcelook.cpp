/*
 * Learns what is needed about queued sources before their commands are printed, holding the caller
 * in a local event loop until the last answer is in. probeAndPlan() plans once to see which files
 * are skipped, probes the others and plans again with the results; lookAtSources() then runs the
 * analyses which that plan calls for.
 */
#include "cli/sourcelook.h"

#include "core/engine/sourceanalysis.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"

#include <QEventLoop>

namespace tovana {

namespace {

QList<QueueItem> itemsOf(const Queue &queue)
{
    QList<QueueItem> items;
    items.reserve(queue.count());
    for (int row = 0; row < queue.count(); ++row)
        items << queue.at(row);
    return items;
}

void probeQueue(Queue &queue, const QList<quint64> &ids)
{
    QEventLoop loop;
    MediaProbe probe;
    int waiting = int(ids.size());
    QObject::connect(&probe, &MediaProbe::finished, &queue,
                     [&](quint64 id, const MediaProbeResult &result) {
                         queue.setProbeResult(id, result);
                         if (--waiting == 0)
                             loop.quit();
                     });
    // Each id must still be in the queue, as the row found is used unchecked.
    for (quint64 id : ids)
        probe.enqueue(id, queue.find(id)->path);
    // With nothing to wait for, no signal would ever end the loop.
    if (waiting > 0)
        loop.exec();
}

} // namespace

QList<PlannedFile> probeAndPlan(Queue &queue, const ConversionSettings &settings,
                                const OutputOptions &output, ExistingOutputs existing)
{
    QList<PlannedFile> plan = planOutputs(itemsOf(queue), settings, output, existing);
    QList<quint64> toProbe;
    for (const PlannedFile &file : std::as_const(plan)) {
        if (!file.skip)
            toProbe << file.id;
    }
    probeQueue(queue, toProbe);
    const QList<PlannedFile> probed = planOutputs(itemsOf(queue), settings, output, existing);
    // Skipped rows keep their first plan: with row 1 of 0 to 2 skipped, only 0 and 2 are replaced.
    // Matching by position needs the queue's rows to stay as they were between the two plans.
    for (qsizetype i = 0; i < plan.size(); ++i) {
        if (!plan.at(i).skip)
            plan[i] = probed.at(i);
    }
    return plan;
}

QHash<quint64, SourceFile> lookAtSources(const Queue &queue, const QList<PlannedFile> &plan)
{
    QHash<quint64, SourceFile> sources;
    QEventLoop loop;
    int waiting = 0;
    for (const PlannedFile &file : plan) {
        const QueueItem *item = queue.find(file.id);
        const SourceFile source = item ? sourceOf(*item) : SourceFile(file.input);
        // Entered for skipped files too; an analysis replaces it with what was found.
        sources.insert(file.id, source);
        const QList<AnalysisRun> runs = analysisRuns(file.settings, file.subtitle, source);
        if (file.skip || runs.isEmpty())
            continue;
        ++waiting;
        // Owned by the local loop, so the analyzers go when this function returns. They are all
        // started before the wait.
        auto *analyzer = new SourceAnalyzer(&loop);
        QObject::connect(analyzer, &SourceAnalyzer::finished, &loop,
                         [&, id = file.id](const SourceFile &looked) {
                             sources.insert(id, looked);
                             if (--waiting == 0)
                                 loop.quit();
                         });
        analyzer->start(source, runs);
    }
    if (waiting > 0)
        loop.exec();
    return sources;
}

} // namespace tovana
