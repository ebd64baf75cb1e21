#include "cli/batchrun.h"

#include "cli/interrupts.h"
#include "cli/runnerreports.h"
#include "core/engine/batchreport.h"
#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "core/settings/compat.h"

#include <QFileInfo>

#include <QThread>
#include <algorithm>

namespace tovana {

BatchRun::BatchRun(Request request, std::unique_ptr<Reporter> reporter, QObject *parent)
    : QObject(parent), request(std::move(request)), reporter(std::move(reporter)),
      interrupts(new InterruptWatcher(this)),
      stalls(new StallFollower(
          this->request.stallTimeout,
          [this](quint64 id, bool stalled, int seconds) {
              held.whenAnnounced([=] { this->reporter->stalled(id, stalled, seconds); });
          },
          this))
{
    connect(interrupts, &InterruptWatcher::interrupted, this, &BatchRun::interrupt);
}

BatchRun::~BatchRun() = default;

void BatchRun::start()
{
    if (counts.interrupted)
        return;
    clock.start();
    queue = new Queue(this);
    // Nobody watches columns fill here: a probe only has to be ready before its file starts, and
    // more at once would take processor time from the encodes.
    // "자동" may run a file per core; on brief files half the cores keep the probes ahead.
    const int jobs = request.jobs.value_or(std::max(1, QThread::idealThreadCount() / 2));
    probe = new MediaProbe(this, jobs + 1);
    connect(probe, &MediaProbe::finished, this, [this](quint64 id, const MediaProbeResult &result) {
        held.whenAnnounced([this, id, result] {
            reporter->probed(id, result);
            noteCopyRefusal(id, result);
        });
    });
    QList<QueueFile> files;
    for (const CliInput &input : std::as_const(request.inputs))
        files << input.file;
    // Queued before the probe follows the queue: the batch's plan says which files to probe.
    queue->append(files);
    connectProbe(queue, probe);
    startBatch();
}

// A copy that becomes an encode is said before the file starts, never found out afterwards.
void BatchRun::noteCopyRefusal(quint64 id, const MediaProbeResult &result)
{
    const QueueItem *item = queue->find(id);
    if (!result.ok || !item)
        return;
    SourceFile source(item->path);
    source.media = result.info;
    if (const QString why = videoCopyRefusal(compatibleSettings(request.settings), source);
        !why.isEmpty())
        writeNote(QStringLiteral("%1: %2").arg(QFileInfo(item->path).fileName(), why));
}

void BatchRun::startBatch()
{
    session = new BatchSession(queue, probe, this);
    session->setFullDecodeCheck(request.fullDecodeCheck);
    if (request.jobs)
        session->setConcurrency(*request.jobs);
    else
        request.settings.concurrent = Concurrency::Auto; // the command line's default
    BatchRunner *runner = session->batchRunner();
    reportRunnerProgress(runner, reporter.get(), &held, stalls, this);
    connect(runner, &BatchRunner::fileFinished, this, &BatchRun::onFileFinished);
    connect(runner, &BatchRunner::fileSkipped, this, [this](quint64 id, const QString &note) {
        count(counts, FileResult::Skipped);
        held.whenAnnounced([this, id, note] { reporter->finished(id, FileResult::Skipped, note); });
    });
    if (!request.reportFile.isEmpty())
        recorder = new BatchRecorder(session, queue);
    connect(runner, &BatchRunner::finished, this,
            [this] { held.whenAnnounced([this] { onBatchFinished(); }); });

    session->start(request.settings, request.output, request.existing);
    // A skipped file is never probed; the others are, in queue order, ahead of their encodes.
    for (const PlannedFile &file : session->files()) {
        if (!file.skip)
            probe->enqueue(file.id, file.input);
    }
    announceFiles(*reporter, session->files(), counts);
    held.announce();
}

void BatchRun::onFileFinished(quint64 id, bool ok, const QString &rawLog)
{
    const QString log = stalls->ended(id, rawLog);
    const QString output = ok ? session->batchRunner()->writtenOutput(id) : QString();
    // Ctrl+C reaches ffmpeg too, which may end before the interrupt is read: an interrupt that
    // is already waiting names this file's end.
    const bool interruptWaiting = !ok && !counts.interrupted && interrupts->takePending();
    if (interruptWaiting)
        counts.interrupted = true;
    const FileResult result = ok                   ? FileResult::Converted
                              : counts.interrupted ? FileResult::Canceled
                                                   : FileResult::Failed;
    count(counts, result);
    held.whenAnnounced([this, id, result, log, output] {
        if (!output.isEmpty())
            reporter->written(id, output);
        reporter->finished(id, result, log);
    });
    if (interruptWaiting)
        session->cancel();
}

void BatchRun::onBatchFinished()
{
    // Files the interrupt kept from starting count as ended by it.
    counts.canceled +=
        counts.total - counts.converted - counts.failed - counts.skipped - counts.canceled;
    reporter->summary(counts, clock.elapsed() / 1000.0);
    if (recorder) {
        if (const QString problem = writeReport(request.reportFile, recorder->rows());
            !problem.isEmpty()) {
            writeNote(problem);
            counts.failed = std::max(counts.failed, 1); // the run did not give what was asked
        }
    }
    emit done(int(batchExit(counts)));
}

void BatchRun::interrupt()
{
    if (counts.interrupted)
        return;
    counts.interrupted = true;
    if (!session) // before the start: nothing runs
        emit done(int(CliExit::Interrupted));
    else if (session->isRunning())
        session->cancel(); // every running file ends, its partial output removed
}

} // namespace tovana
