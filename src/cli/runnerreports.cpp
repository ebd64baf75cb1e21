/*
 * Connects a batch runner's signals to the reporter and the stall follower. Reports pass through
 * HeldReports and may wait there, while the stall follower hears of each move at once. The
 * connections hold plain pointers, so the reporter, the held reports and the follower must live as
 * long as the runner and the context do.
 */
#include "cli/runnerreports.h"

#include "cli/reporter.h"
#include "cli/stallfollower.h"
#include "core/engine/batchrunner.h"

namespace tovana {

void reportRunnerProgress(BatchRunner *runner, Reporter *reporter, HeldReports *held,
                          StallFollower *stalls, QObject *context)
{
    runner->setPreviewFrames(false);
    stalls->follow(runner);
    QObject::connect(runner, &BatchRunner::fileStarted, context,
                     [=](quint64 id, int index, int total, const QString &) {
                         held->whenAnnounced([=] { reporter->started(id, index, total); });
                     });
    QObject::connect(runner, &BatchRunner::fileProgress, context,
                     [=](quint64 id, int percent, const QString &speed, const QString &eta) {
                         stalls->moved(id);
                         // The values are copied into the report, which may run long after this
                         // signal has returned.
                         held->whenAnnounced([=] { reporter->progress(id, percent, speed, eta); });
                     });
    QObject::connect(runner, &BatchRunner::fileChecking, context,
                     [=](quint64 id) { held->whenAnnounced([=] { reporter->checking(id); }); });
}

} // namespace tovana
