#include "cli/sourcelook.h"

#include "core/engine/sourceanalysis.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"

#include <QEventLoop>

namespace tovana {

void probeQueue(Queue &queue)
{
    QEventLoop loop;
    MediaProbe probe;
    int waiting = queue.count();
    QObject::connect(&probe, &MediaProbe::finished, &queue,
                     [&](quint64 id, const MediaProbeResult &result) {
                         queue.setProbeResult(id, result);
                         if (--waiting == 0)
                             loop.quit();
                     });
    for (int row = 0; row < queue.count(); ++row)
        probe.enqueue(queue.at(row).id, queue.at(row).path);
    if (waiting > 0)
        loop.exec();
}

QHash<quint64, SourceFile> lookAtSources(const Queue &queue, const QList<PlannedFile> &plan)
{
    QHash<quint64, SourceFile> sources;
    QEventLoop loop;
    int waiting = 0;
    for (const PlannedFile &file : plan) {
        const QueueItem *item = queue.find(file.id);
        const SourceFile source = item ? sourceOf(*item) : SourceFile(file.input);
        sources.insert(file.id, source);
        const QList<AnalysisRun> runs = analysisRuns(file.settings, file.subtitle, source);
        if (file.skip || runs.isEmpty())
            continue;
        ++waiting;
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
