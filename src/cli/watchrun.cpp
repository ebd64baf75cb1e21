/*
 * Converts the files a folder watch hands over, in batches that share one queue and one probe.
 * Paths collect in waiting; startBatch turns them into a BatchSession, onFileFinished passes each
 * result to the watcher, the counts and the reporter, and onBatchFinished starts the next batch or
 * ends the run. One session exists at a time, and a null session means idle. Once interrupt sets
 * stopping, no new batch starts, and end emits done either at once or after the current batch has
 * finished.
 */
#include "cli/watchrun.h"

#include "cli/interrupts.h"
#include "cli/runnerreports.h"
#include "core/cli/watchcommand.h"
#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "core/queue/queuefiles.h"
#include "core/watch/watchedtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace tovana {

WatchRun::WatchRun(Request r, std::unique_ptr<Reporter> rep, QObject *parent)
    : QObject(parent), request(std::move(r)), reporter(std::move(rep)),
      interrupts(new InterruptWatcher(this)), watcher(new FolderWatch(request.watch, this)),
      queue(new Queue(this)),
      // Nobody watches columns fill: a probe only has to be ready before its file starts.
      probe(new MediaProbe(this, request.jobs.value_or(concurrentFiles(request.settings)) + 1)),
      stalls(new StallFollower(
          request.stallTimeout,
          [this](quint64 id, bool stalled, int seconds) {
              // Goes through held, as probe results do, because a batch's files are announced only
              // after its session has started.
              held.whenAnnounced([=] { reporter->stalled(id, stalled, seconds); });
          },
          this))
{
    connectProbe(queue, probe);
    connect(probe, &MediaProbe::finished, this, [this](quint64 id, const MediaProbeResult &result) {
        held.whenAnnounced([this, id, result] { reporter->probed(id, result); });
    });
    connect(interrupts, &InterruptWatcher::interrupted, this, &WatchRun::interrupt);
    connect(watcher, &FolderWatch::fileReady, this, &WatchRun::take);
}

WatchRun::~WatchRun() = default;

QString WatchRun::start()
{
    // Started before the watch, so the summary's time covers the whole run, idle stretches
    // included.
    clock.start();
    QStringList notes;
    const QString error = watcher->start(&notes);
    for (const QString &note : std::as_const(notes))
        writeNote(note);
    if (error.isEmpty())
        writeNote(watchingNote(watcher->folders()));
    return error;
}

void WatchRun::take(const QString &path)
{
    // No batch will take the file any more, so it is handed back without an outcome.
    if (stopping) {
        watcher->finished(path, std::nullopt);
        return;
    }
    waiting << path;
    // Files that settle together go into one batch.
    if (!session && !batchDue) {
        // The zero timer fires once control is back in the event loop, so paths delivered before
        // that join the same batch, and batchDue keeps it to one timer. While a batch runs, paths
        // just wait for onBatchFinished.
        batchDue = true;
        QTimer::singleShot(0, this, &WatchRun::startBatch);
    }
}

void WatchRun::startBatch()
{
    batchDue = false;
    if (stopping || session || waiting.isEmpty())
        return;
    QList<QueueFile> files;
    // Emptying waiting first lets paths that arrive during this batch collect for the next one.
    for (const QString &path : std::exchange(waiting, {})) {
        QList<QueueFile> found = queueFilesFor(path);
        if (found.isEmpty()) // gone since it settled
            watcher->finished(path, std::nullopt);
        // --keep-tree puts it below the output folder where it lies below the watched one.
        for (QueueFile &file : found)
            file.subfolder =
                subfolderBelow(file.path, holdingFolder(file.path, watcher->folders()));
        files << found;
    }
    // session is still null here, so the next path taken schedules a batch again.
    if (files.isEmpty())
        return;
    queue->clear();
    queue->append(files);
    // Must come before the session can produce reports; the matching announce() follows once
    // announceFiles has introduced the files.
    held.reset();
    session = new BatchSession(queue, probe, this);
    if (request.jobs)
        session->setConcurrency(*request.jobs);
    session->setFullDecodeCheck(request.fullDecodeCheck);
    BatchRunner *runner = session->batchRunner();
    reportRunnerProgress(runner, reporter.get(), &held, stalls, this);
    connect(runner, &BatchRunner::fileFinished, this, &WatchRun::onFileFinished);
    connect(runner, &BatchRunner::finished, this,
            [this] { held.whenAnnounced([this] { onBatchFinished(); }); });

    session->start(request.settings, request.output, request.existing);
    // running holds the files that have no result yet: onFileFinished takes each one out, and
    // onBatchFinished hands back whatever is left.
    running.clear();
    for (const PlannedFile &file : session->files()) {
        running.insert(file.id, file);
        watcher->expectOutput(file.output);
    }
    for (const QueuedFile &file : announceFiles(*reporter, session->files(), counts)) {
        // A skipped file is settled here, with the output it keeps, and leaves running so that it
        // is not handed back a second time.
        if (file.skip) {
            running.remove(file.id);
            watcher->finished(file.input, WatchOutcome::Converted, file.output);
        }
    }
    held.announce();
}

void WatchRun::onFileFinished(quint64 id, bool ok, const QString &rawLog)
{
    const QString log = stalls->ended(id, rawLog);
    // The signal that stops the watch may reach ffmpeg first (Ctrl+C, or a service stop that
    // signals every process): its file was interrupted, not failed.
    if (!ok && !stopping && interrupts->takePending())
        interrupt();
    // stopping is read after the interrupt() above, which is what turns that failure into
    // Canceled.
    const FileResult result = ok         ? FileResult::Converted
                              : stopping ? FileResult::Canceled
                                         : FileResult::Failed;
    count(counts, result);
    // The planned name, or the numbered one it took when a file appeared there meanwhile.
    const QString output = ok ? session->batchRunner()->writtenOutput(id) : QString();
    // Captures values, not references, because the report may run after this call has returned.
    // The written name is reported before the result.
    held.whenAnnounced([this, id, result, log, output] {
        if (!output.isEmpty())
            reporter->written(id, output);
        reporter->finished(id, result, log);
    });
    const PlannedFile file = running.take(id);
    switch (result) {
    case FileResult::Converted:
        watcher->finished(file.input, WatchOutcome::Converted,
                          output.isEmpty() ? file.output : output);
        putAway(file.input);
        break;
    case FileResult::Failed:
        watcher->finished(file.input, WatchOutcome::Failed);
        break;
    default:
        watcher->finished(file.input, std::nullopt);
        break;
    }
}

void WatchRun::onBatchFinished()
{
    // Files the stop kept from starting are taken again next time.
    for (const PlannedFile &file : std::as_const(running))
        watcher->finished(file.input, std::nullopt);
    running.clear();
    session->deleteLater();
    session = nullptr;
    queue->clear();
    if (stopping)
        end();
    else if (!waiting.isEmpty())
        startBatch();
}

void WatchRun::interrupt()
{
    if (stopping)
        return;
    stopping = true;
    watcher->stop();
    // A session that exists but no longer runs needs neither branch: onBatchFinished has yet to
    // clear it and will call end().
    if (session && session->isRunning())
        session->cancel(); // every running file ends, its partial output removed
    else if (!session)
        end();
}

void WatchRun::end()
{
    const int signal = interrupts->lastSignal();
    counts.interrupted = watchInterrupted(signal);
    // Counts announced files without a result as canceled: of 10 files with 6 converted, 1 failed,
    // 1 skipped and 1 canceled, 1 is left over, which makes canceled 2.
    counts.canceled +=
        counts.total - counts.converted - counts.failed - counts.skipped - counts.canceled;
    reporter->summary(counts, clock.elapsed() / 1000.0);
    emit done(int(watchExit(signal)));
}

void WatchRun::putAway(const QString &source)
{
    // The trash takes precedence: moveDone is not looked at when trashSource is set.
    if (request.trashSource) {
        if (!QFile::moveToTrash(source))
            writeNote(QStringLiteral("원본을 휴지통으로 옮기지 못했습니다: %1")
                          .arg(QDir::toNativeSeparators(source)));
        return;
    }
    if (request.moveDone.isEmpty())
        return;
    const QString target =
        movedSourcePath(source, holdingFolder(source, watcher->folders()), request.moveDone,
                        [](const QString &p) { return QFileInfo::exists(p); });
    // A failed move is only noted, since the conversion has already been counted and told to the
    // watcher. The folder is made first because a rename does not create it.
    QString error;
    if (!QDir().mkpath(QFileInfo(target).path()))
        error = QStringLiteral("폴더를 만들 수 없음");
    else if (QFile file(source); !file.rename(target))
        error = file.errorString();
    if (!error.isEmpty())
        writeNote(
            QStringLiteral("원본을 %1(으)로 옮기지 못했습니다 (%2): %3")
                .arg(QDir::toNativeSeparators(target), error, QDir::toNativeSeparators(source)));
}

} // namespace tovana
