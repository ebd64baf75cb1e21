/*
 * Keeps up to N encodes going from a list of file ids and sums up how they ended. fill moves an id
 * from pending to active and asks the prepare callback for its job; launch numbers the file, and
 * run starts a process whose signals lead to onEncoded and onFinished. The callback may answer
 * before it returns, so launch can run inside fill. An entry leaving active frees its place for
 * the next file, and endIfDone reports the summary once nothing is active or waiting.
 */
#include "core/engine/batchrunner.h"

#include "core/command/targetsize.h"
#include "core/engine/afterencode.h"
#include "core/engine/framegrab.h"
#include "core/engine/jobprocess.h"
#include "core/engine/progress.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <utility>

namespace tovana {

BatchRunner::BatchRunner(QObject *parent, const Tools &tools) : QObject(parent), tools(tools) {}

BatchRunner::~BatchRunner() = default;

void BatchRunner::start(const QList<quint64> &order, int files, Prepare makeJob)
{
    // A second call is ignored, even after the batch ended: a runner serves one batch.
    if (started)
        return;
    started = true;
    prepare = std::move(makeJob);
    concurrency = std::max(files, 1);
    plan = order;
    pending = order;
    overall.start(order);
    if (previewFrames)
        startPreview();
    fill();
    // An empty order, or one whose files are all skipped or refused at once, ends here, so
    // finished can come before start returns.
    endIfDone();
}

void BatchRunner::setConcurrency(int files)
{
    // At least 1, since with 0 places fill would never take a file. Lowering the number stops
    // nothing: fill just takes no more until enough places are free.
    concurrency = std::max(files, 1);
    if (isRunning())
        fill();
}

void BatchRunner::setDuration(quint64 id, double seconds)
{
    overall.setDuration(id, seconds);
}

bool BatchRunner::drop(quint64 id)
{
    return drop(QList<quint64>{id}) == 1;
}

int BatchRunner::drop(const QList<quint64> &ids)
{
    int dropped = 0;
    for (quint64 id : ids) {
        const auto it = active.find(id);
        // An entry without a process has not started: its job is still being made, or was made
        // during a pause and is held. Files that are encoding or being checked do have one and are
        // not dropped.
        const bool beingMade = it != active.end() && !it->process;
        if (!pending.removeOne(id) && !beingMade)
            continue;
        if (beingMade)
            active.erase(it); // its job arrives later and is thrown away
        plan.removeOne(id);
        overall.remove(id);
        ++dropped;
    }
    if (dropped > 0 && isRunning()) {
        // Only after the loop. Filling inside it could start an id that stands later in the same
        // list.
        fill();
        reportOverall();
        endIfDone();
    }
    return dropped;
}

// Ids missing from the new order go last, and the stable sort keeps them in their present
// sequence: pending 5, 7, 9 with the order 9, 5 becomes 9, 5, 7.
void BatchRunner::reorder(const QList<quint64> &order)
{
    QHash<quint64, int> place;
    for (int i = 0; i < order.size(); ++i)
        place.insert(order.at(i), i);
    const auto byPlace = [&place](quint64 a, quint64 b) {
        return place.value(a, INT_MAX) < place.value(b, INT_MAX);
    };
    std::stable_sort(pending.begin(), pending.end(), byPlace);
    std::stable_sort(plan.begin(), plan.end(), byPlace);
}

void BatchRunner::cancel()
{
    if (!isRunning())
        return;
    // Set before any kill, because each end runs onFinished, which calls fill: the flag keeps fill
    // from starting files and makes launch ignore jobs that arrive late.
    summary.canceled = true;
    // Killing needs no resume: a stopped ffmpeg dies of SIGKILL (or TerminateProcess) as it is.
    pending.clear();
    if (grabber)
        grabber->stop();
    // Files whose job is still being made never started: they simply stay behind.
    for (auto it = active.begin(); it != active.end();) {
        if (!it->process)
            it = active.erase(it);
        else
            ++it;
    }
    // Each kill reports that file's end before it returns, which may end the batch.
    const QList<quint64> running = active.keys();
    for (quint64 id : running) {
        const auto it = active.constFind(id);
        if (it != active.constEnd() && it->process)
            it->process->kill();
    }
    // Needed when no process was running, as then no kill reports an end that would finish the
    // batch.
    endIfDone();
}

bool BatchRunner::abort(quint64 id)
{
    const auto it = active.constFind(id);
    if (it == active.constEnd() || !it->process)
        return false;
    it->process->kill(); // reports the file's end before it returns
    return true;
}

void BatchRunner::pause()
{
    if (!isRunning() || paused)
        return;
    paused = true;
    for (const Active &a : std::as_const(active)) {
        if (a.process)
            a.process->pause();
    }
    if (grabber)
        grabber->pause();
    emit pausedChanged(true);
}

void BatchRunner::resume()
{
    if (!paused)
        return;
    // Cleared before the held jobs are launched, or launch would put them straight back into held.
    paused = false;
    QList<quint64> held;
    for (auto it = active.begin(); it != active.end(); ++it) {
        if (it->process)
            it->process->resume();
        else if (it->held)
            held << it.key();
    }
    if (grabber)
        grabber->resume();
    emit pausedChanged(false);
    for (quint64 id : std::as_const(held)) {
        // Looked up again because a slot on pausedChanged, or an earlier launch, may have dropped
        // the file or cancelled the batch. The exchange empties held first, so the same job is not
        // launched twice.
        const auto it = active.find(id);
        if (it != active.end() && it->held)
            launch(id, *std::exchange(it->held, std::nullopt));
    }
    fill();
    endIfDone();
}

void BatchRunner::setPreviewFrames(bool on)
{
    previewFrames = on;
    if (grabber)
        grabber->setEnabled(on);
    else if (on && isRunning())
        startPreview();
}

void BatchRunner::startPreview()
{
    grabber = new FrameGrabber(this, tools, shortestPreviewMs);
    connect(grabber, &FrameGrabber::frame, this, &BatchRunner::previewFrame);
    grabber->start([this]() -> std::optional<GrabTarget> {
        const std::optional<quint64> id = followed();
        if (!id)
            return std::nullopt;
        // followed returns only ids that have a process, so the pointer is set here. Ordinals
        // count from 1 and the target's number from 0.
        const Active &a = active.value(*id);
        return GrabTarget{*id, a.ordinal - 1, a.process->job(), a.process->position()};
    });
    if (paused)
        grabber->pause();
}

std::optional<quint64> BatchRunner::followed() const
{
    // The hash has no useful order, so the lowest ordinal is searched for. With 3 being checked
    // and 4 and 6 encoding, the answer is 4.
    std::optional<quint64> first;
    int ordinal = INT_MAX;
    for (auto it = active.cbegin(); it != active.cend(); ++it) {
        if (it->process && !it->checking && it->ordinal < ordinal) {
            ordinal = it->ordinal;
            first = it.key();
        }
    }
    return first;
}

void BatchRunner::fill()
{
    // A job made at once for a file that is not run frees its place inside this loop.
    const bool outer = !std::exchange(filling, true);
    while (!summary.canceled && !paused && placesTaken() < concurrency && !pending.isEmpty()) {
        const quint64 id = pending.takeFirst();
        // Entered before prepare is called: launch ignores an id that is not in active, and the
        // entry already takes its place while the job is being made.
        active.insert(id, Active{});
        QPointer<BatchRunner> self(this);
        prepare(id, [self, id](const EncodeJob &job) {
            if (self)
                self->launch(id, job);
        });
    }
    if (outer)
        filling = false;
}

int BatchRunner::placesTaken() const
{
    return int(std::count_if(active.cbegin(), active.cend(),
                             [](const Active &a) { return a.holdsPlace; }));
}

void BatchRunner::onEncoded(quint64 id)
{
    const auto it = active.find(id);
    if (it == active.end())
        return;
    overall.setDone(id, 1);
    it->checking = true;
    emit fileChecking(id);
    reportOverall();
    // A target size output may be encoded again: it keeps its place until that is decided. At
    // most N checks run beside the encodes, so full decodes of quick copies cannot pile up.
    const int checksBeside = int(std::count_if(active.cbegin(), active.cend(), [](const Active &a) {
        return a.checking && !a.holdsPlace;
    }));
    if (it->process->job().sizeLimit > 0 || checksBeside >= concurrency)
        return;
    it->holdsPlace = false;
    fill();
}

void BatchRunner::launch(quint64 id, const EncodeJob &job)
{
    const auto it = active.find(id);
    if (it == active.end() || it->process || summary.canceled)
        return; // dropped or cancelled while its job was being made
    // Before the pause test and the numbering: files that are not run end even during a pause and
    // use up no ordinal.
    if (!job.skipNote.isEmpty() || !job.refusal.isEmpty()) {
        endUnrun(id, job);
        return;
    }
    if (paused) {
        it->held = job;
        return;
    }
    it->ordinal = ++startedCount;
    emit fileStarted(id, it->ordinal, int(plan.size()), job.name);
    run(id, job);
}

// Also used for another attempt at the same file. That attempt keeps its ordinal, gets no second
// fileStarted, and its share of the overall progress goes back to 0.
void BatchRunner::run(quint64 id, const EncodeJob &job)
{
    const auto it = active.find(id);
    auto *process = new JobProcess(job, this, stallTimeoutMs, tools);
    it->process = process;
    overall.setDone(id, 0);
    it->checking = false;
    it->holdsPlace = true;
    if (job.duration > 0)
        overall.setDuration(id, job.duration);
    connect(process, &JobProcess::progress, this,
            [this, id](int percent, const QString &speed, const QString &eta) {
                if (!active.contains(id))
                    return;
                overall.setDone(id, percent / 100.0);
                emit fileProgress(id, percent, speed, eta);
                reportOverall();
            });
    connect(process, &JobProcess::stalled, this,
            [this, id](bool stalled) { emit fileStalled(id, stalled); });
    connect(process, &JobProcess::encoded, this, [this, id] { onEncoded(id); });
    connect(process, &JobProcess::finished, this,
            [this, id](bool ok, const QString &log) { onFinished(id, ok, log); });
    process->start();
}

void BatchRunner::onFinished(quint64 id, bool ok, const QString &log)
{
    const auto it = active.find(id);
    if (it == active.end())
        return;
    JobProcess *process = it->process;
    // Deleted later because the process is still emitting the signal that led here, and its job
    // and log are read below.
    process->deleteLater();
    if (ok && !settleOutput(id, process->job(), process->outcome()))
        return; // runs again, or ended otherwise
    active.remove(id);
    overall.setDone(id, 1);
    if (ok) {
        // Stored before the signals, so that a slot on fileFinished can already ask writtenOutput.
        written.insert(id, process->job().output);
        ++summary.converted;
    } else {
        ++summary.failed;
    }
    emit fileEnded(id, ok, process->job(), ok ? process->logText() : log);
    emit fileFinished(id, ok, log);
    fill();
    endIfDone();
}

// Returns true only for Keep, where onFinished does the counting and reporting. In the other cases
// the file is counted and reported here, or is running again, so onFinished must not touch it any
// more.
bool BatchRunner::settleOutput(quint64 id, const EncodeJob &job, const AfterEncode &after)
{
    switch (after.kind) {
    case AfterEncode::Keep:
        // Only to the trash, never deleted: a desktop without one keeps the source.
        if (after.trashSource)
            QFile::moveToTrash(job.input);
        return true;
    case AfterEncode::Retry: {
        if (summary.canceled) {
            const QString reason =
                QStringLiteral("목표 크기에 맞춰 다시 인코딩하기 전에 취소했습니다.");
            release(id);
            ++summary.failed;
            emit fileEnded(id, false, job, reason);
            emit fileFinished(id, false, reason);
            break;
        }
        // The copy differs only in its video rate and attempt number. The entry stays in active,
        // so no place is freed and fill is not called.
        EncodeJob next = job;
        next.args = withVideoKbps(job.args, after.videoKbps);
        next.videoKbps = after.videoKbps;
        ++next.attempt;
        run(id, next);
        return false;
    }
    case AfterEncode::Remove:
        release(id);
        ++summary.skipped;
        emit fileSkipped(id, after.note);
        break;
    case AfterEncode::Fail:
        release(id);
        ++summary.failed;
        emit fileEnded(id, false, job, after.note);
        emit fileFinished(id, false, after.note);
        break;
    }
    fill();
    endIfDone();
    return false;
}

void BatchRunner::endUnrun(quint64 id, const EncodeJob &job)
{
    release(id);
    // A skip note wins over a refusal when a job has both, so the file counts as skipped, not
    // failed.
    if (!job.skipNote.isEmpty()) {
        ++summary.skipped;
        emit fileSkipped(id, job.skipNote);
    } else {
        ++summary.failed;
        emit fileEnded(id, false, job, job.refusal);
        emit fileFinished(id, false, job.refusal);
    }
    if (!filling) {
        fill();
        endIfDone();
    }
}

void BatchRunner::release(quint64 id)
{
    active.remove(id);
    // Files that fail or are skipped count as fully done too, otherwise the overall percentage
    // would stay short of its end.
    overall.setDone(id, 1);
}

void BatchRunner::reportOverall()
{
    emit overallProgress(overall.percent());
}

void BatchRunner::endIfDone()
{
    // Waiting files keep the batch open even when nothing is active, as can happen during a pause;
    // resume then goes on with them.
    if (!started || ended || !active.isEmpty() || (!pending.isEmpty() && !summary.canceled))
        return;
    // Set before the signals, so isRunning is already false in their slots and a nested call
    // cannot emit finished twice.
    ended = true;
    if (grabber)
        grabber->stop();
    if (std::exchange(paused, false))
        emit pausedChanged(false);
    emit finished(summary);
}

} // namespace tovana
