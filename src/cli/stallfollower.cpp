/*
 * Turns a runner's stall signals into reports and, where a give-up time is set, into an abort.
 * onStalled records what happened to a file, moved announces that it resumed, and ended drops the
 * file's state. ended must run when a file finishes, since it also consumes the mark that adds the
 * give-up line to the log.
 */
#include "cli/stallfollower.h"

#include "core/engine/batchrunner.h"

#include <QTimer>

namespace tovana {

StallFollower::StallFollower(std::optional<int> giveUpSeconds, Report report, QObject *parent)
    : QObject(parent), times(stallTimes(giveUpSeconds)), report(std::move(report))
{
}

void StallFollower::follow(BatchRunner *batchRunner)
{
    runner = batchRunner;
    runner->setStallTimeout(times.reportMs);
    connect(runner, &BatchRunner::fileStalled, this, &StallFollower::onStalled);
}

void StallFollower::onStalled(quint64 id, bool stalled)
{
    // A file also stops being stalled when it ends: only a step that moved it says "resumed",
    // and the runner reports each step's progress right after it.
    if (stalled) {
        moving.remove(id);
        report(id, true, reportSeconds());
    } else {
        moving.insert(id);
    }
    if (times.giveUpMs == 0)
        return;
    QTimer *&timer = giveUpTimers[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        // The stall is signaled after reportMs, so the timer covers just the rest: giving up at 40
        // s means a report at 20 s and a timer of 20 s.
        timer->setInterval(times.giveUpMs - times.reportMs);
        connect(timer, &QTimer::timeout, this, [this, id, r = runner] {
            if (!r)
                return;
            givenUp.insert(id);
            r->abort(id);
        });
    }
    if (stalled)
        timer->start();
    else
        timer->stop();
}

void StallFollower::moved(quint64 id)
{
    if (moving.remove(id))
        report(id, false, reportSeconds());
}

QString StallFollower::ended(quint64 id, const QString &log)
{
    delete giveUpTimers.take(id);
    moving.remove(id);
    return givenUp.remove(id) ? log + QLatin1Char('\n') + givenUpLine(times.giveUpMs / 1000) : log;
}

} // namespace tovana
