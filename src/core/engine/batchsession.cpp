#include "core/engine/batchsession.h"

#include "core/command/cuecut.h"
#include "core/command/targetsize.h"
#include "core/common/fileidentity.h"
#include "core/engine/encodeslots.h"
#include "core/engine/outputfiles.h"
#include "core/engine/sourceanalysis.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "core/settings/compat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace tovana {

namespace {

// The picture every output gets when the settings ask for a size; 0 when each keeps its own.
int requestedPixels(const ConversionSettings &compatible)
{
    const RequestedSize size = requestedSize(compatible);
    return size.width > 0 && size.height > 0 ? size.width * size.height : 0;
}

// What "자동" weighs: the encoder the batch's settings use and the largest picture it writes
// (the requested size, else the largest source probed so far).
SlotsInput slotsInput(const ConversionSettings &settings, const Queue &queue, int files)
{
    const ConversionSettings s = compatibleSettings(settings);
    SlotsInput input;
    input.cores = QThread::idealThreadCount();
    input.files = files;
    if (s.extract != ExtractMode::AudioOnly)
        input.videoEncoder = videoEncoderName(s.vcodec, s.encoder);
    if (const int pixels = requestedPixels(s); pixels > 0) {
        input.pixels = pixels;
        return input;
    }
    for (int row = 0; row < queue.count(); ++row) {
        const QueueItem &item = queue.at(row);
        if (item.probe == ProbeState::Probed && item.media.hasVideo)
            input.pixels = std::max(input.pixels, item.media.video.width * item.media.video.height);
    }
    return input;
}

} // namespace

BatchSession::BatchSession(Queue *queue, MediaProbe *probe, QObject *parent, const Tools &tools)
    : QObject(parent), queue(queue), tools(tools), probe(probe),
      runner(new BatchRunner(this, tools))
{
    connect(runner, &BatchRunner::fileStarted, this,
            [this](quint64 id) { this->queue->setStatus(id, QueueStatus::Running); });
    connect(runner, &BatchRunner::fileProgress, this,
            [this](quint64 id, int percent, const QString &speed, const QString &eta) {
                // A target size output over its limit is encoded again after its check.
                if (const QueueItem *item = this->queue->find(id);
                    item && item->status == QueueStatus::Checking)
                    this->queue->setStatus(id, QueueStatus::Running);
                this->queue->setProgress(id, percent, speed, eta);
            });
    connect(runner, &BatchRunner::fileStalled, this,
            [this](quint64 id, bool stalled) { this->queue->setStalled(id, stalled); });
    // Written to its end: the row is checked at 100 % until its output passed the check.
    connect(runner, &BatchRunner::fileChecking, this,
            [this](quint64 id) { this->queue->setStatus(id, QueueStatus::Checking); });
    connect(runner, &BatchRunner::fileFinished, this,
            [this](quint64 id, bool ok, const QString &log) {
                if (!ok && canceling)
                    this->queue->setCanceled(id, log);
                else
                    this->queue->setFinished(id, ok, log);
            });
    connect(runner, &BatchRunner::fileSkipped, this,
            [this](quint64 id, const QString &note) { this->queue->setSkipped(id, note); });
    connect(runner, &BatchRunner::finished, this, [this] {
        awaitingProbe.clear();
        awaitingPlan.clear();
        nextTurn.clear();
        for (quint64 id : analyzers.keys())
            stopAnalysis(id);
    });
    // Told on after the queue took them, so whoever follows the session sees the rows updated.
    connect(runner, &BatchRunner::fileStarted, this, &BatchSession::fileStarted);
    connect(runner, &BatchRunner::fileProgress, this, &BatchSession::fileProgress);
    connect(runner, &BatchRunner::fileStalled, this, &BatchSession::fileStalled);
    connect(runner, &BatchRunner::fileChecking, this, &BatchSession::fileChecking);
    connect(runner, &BatchRunner::overallProgress, this, &BatchSession::overallProgress);
    connect(runner, &BatchRunner::fileEnded, this, &BatchSession::fileEnded);
    connect(runner, &BatchRunner::fileFinished, this, &BatchSession::fileFinished);
    connect(runner, &BatchRunner::previewFrame, this, &BatchSession::previewFrame);
    connect(runner, &BatchRunner::pausedChanged, this, &BatchSession::pausedChanged);
    connect(runner, &BatchRunner::finished, this, &BatchSession::finished);

    // The files leave the batch together once their rows are gone: a place one of them frees
    // goes to none of the others, and the next file's start changes the queue only after the
    // removal.
    connect(queue, &Queue::aboutToRemove, this, [this](int first, int last) {
        for (int row = first; row <= last; ++row) {
            leaving << this->queue->at(row).id;
            awaitingProbe.remove(leaving.last());
            awaitingPlan.remove(leaving.last());
            nextTurn.remove(leaving.last());
            stopAnalysis(leaving.last());
        }
    });
    connect(queue, &Queue::removed, this, [this] {
        const QList<quint64> gone = std::exchange(leaving, {});
        runner->drop(gone);
    });
    connect(queue, &Queue::moved, this, [this] { runner->reorder(this->queue->ids()); });
    connect(probe, &MediaProbe::finished, this, [this](quint64 id, const MediaProbeResult &result) {
        if (!plannedIndex.contains(id))
            return;
        runner->setDuration(id, result.info.duration);
        if (autoInput && result.ok && result.info.hasVideo)
            choosePictureSlots(result.info.video.width * result.info.video.height);
        if (const BatchRunner::Ready ready = awaitingProbe.take(id)) {
            SourceFile source(planned.at(plannedIndex.value(id)).input);
            if (result.ok)
                source.media = result.info;
            makeWhenKnown(id, source, ready);
        }
    });
}

void BatchSession::start(const ConversionSettings &settings, const OutputOptions &output,
                         ExistingOutputs existing)
{
    QList<QueueItem> items;
    items.reserve(queue->count());
    for (int row = 0; row < queue->count(); ++row) {
        if (leftToRun(queue->at(row).status))
            items.append(queue->at(row));
    }
    start(settings, planOutputs(items, settings, output, existing));
}

void BatchSession::start(const ConversionSettings &settings, QList<PlannedFile> files)
{
    const QList<quint64> order = join(std::move(files));
    runOrder(settings, order);
}

void BatchSession::startFirst(const ConversionSettings &settings, QList<PlannedFile> files,
                              const QList<quint64> &order)
{
    QSet<quint64> first;
    for (const PlannedFile &file : std::as_const(files))
        first.insert(file.id);
    const QList<quint64> runs = join(std::move(files));
    const QSet<quint64> running(runs.cbegin(), runs.cend());
    QList<quint64> all;
    all.reserve(order.size());
    for (quint64 id : order) {
        if (!first.contains(id) || running.contains(id))
            all << id;
    }
    runOrder(settings, all);
}

void BatchSession::addPlanned(QList<PlannedFile> files)
{
    if (!runner->isRunning())
        return; // stopped meanwhile: the rest of its rows stay as they were
    QList<PlannedFile> fresh;
    fresh.reserve(files.size());
    for (PlannedFile &file : files) {
        // A row removed meanwhile has left the batch already.
        if (!plannedIndex.contains(file.id) && queue->find(file.id))
            fresh.append(std::move(file));
    }
    const QList<quint64> runs = join(fresh);
    const QSet<quint64> running(runs.cbegin(), runs.cend());
    QList<quint64> skipped;
    for (const PlannedFile &file : std::as_const(fresh)) {
        if (!running.contains(file.id)) {
            skipped << file.id;
            awaitingPlan.remove(file.id);
        }
    }
    runner->drop(skipped);
    for (quint64 id : runs) {
        if (const BatchRunner::Ready ready = awaitingPlan.take(id))
            prepare(id, ready);
    }
}

void BatchSession::endPlan()
{
    QList<quint64> unplanned;
    for (quint64 id : runner->waitingOrder()) {
        if (!plannedIndex.contains(id))
            unplanned << id;
    }
    for (auto it = awaitingPlan.cbegin(); it != awaitingPlan.cend(); ++it)
        unplanned << it.key();
    awaitingPlan.clear();
    runner->drop(unplanned);
}

QList<quint64> BatchSession::join(QList<PlannedFile> files)
{
    QList<quint64> order;
    order.reserve(files.size());
    int skipped = 0;
    QList<Queue::BatchRow> rows;
    rows.reserve(files.size());
    plannedIndex.reserve(planned.size() + files.size());
    outputUses.reserve(planned.size() + files.size());
    for (PlannedFile &file : files) {
        const quint64 id = file.id;
        plannedIndex.insert(id, int(planned.size()));
        ++outputUses[file.output];
        if (file.skip) {
            rows.append({id, {}, true, file.skipNote});
            ++skipped;
        } else {
            // A tree kept below the output folder has many.
            if (const QString folder = folderText(file.output); !madeFolders.contains(folder)) {
                madeFolders.insert(folder);
                QDir().mkpath(folder); // ffmpeg says why when it cannot write there
                // What runs that died left there goes before this one writes there.
                removeStalePartialOutputs(folder);
            }
            order << id;
            rows.append({id, file.output, false, {}});
            if (const QueueItem *item = queue->find(id); item && item->probe == ProbeState::Probed)
                runner->setDuration(id, item->media.duration);
        }
        planned.append(std::move(file));
    }
    queue->setBatchRows(rows);
    // The files of the batch are probed before anything else that is still waiting.
    probe->prioritise(order);
    runner->countSkipped(skipped);
    emit aboutToRun(planned.mid(planned.size() - files.size()));
    return order;
}

void BatchSession::runOrder(const ConversionSettings &settings, const QList<quint64> &order)
{
    if (concurrency) {
        chosen = {*concurrency, 0};
    } else {
        const SlotsInput input = slotsInput(settings, *queue, int(order.size()));
        chosen = encodeSlots(settings, input);
        // Pictures probed from here on may change what "자동" chose (a command line batch starts
        // before any of its files is probed).
        if (settings.concurrent == Concurrency::Auto &&
            requestedPixels(compatibleSettings(settings)) == 0)
            autoInput = input;
    }
    runner->start(order, chosen.files,
                  [this](quint64 id, const BatchRunner::Ready &ready) { prepare(id, ready); });
}

void BatchSession::cancel()
{
    canceling = runner->isRunning();
    runner->cancel();
}

void BatchSession::choosePictureSlots(int pixels)
{
    if (pixels <= autoInput->pixels)
        return;
    autoInput->pixels = pixels;
    chosen = autoSlots(*autoInput);
    runner->setConcurrency(chosen.files);
}

MachineSupport BatchSession::jobMachine() const
{
    MachineSupport support = machine;
    support.threadsEach = chosen.threadsEach;
    return support;
}

void BatchSession::prepare(quint64 id, const BatchRunner::Ready &ready)
{
    if (!plannedIndex.contains(id)) {
        awaitingPlan.insert(id, ready);
        return;
    }
    if (turnSpent()) {
        if (nextTurnOrder.isEmpty())
            QTimer::singleShot(0, this, &BatchSession::prepareDeferred);
        nextTurnOrder << id;
        nextTurn.insert(id, ready);
        return;
    }
    const QueueItem *item = queue->find(id);
    if (item && item->probe == ProbeState::Pending) {
        awaitingProbe.insert(id, ready);
        if (!probe->isPending(id))
            probe->enqueue(id, item->path);
        probe->prioritise({id});
        return;
    }
    const PlannedFile &file = planned.at(plannedIndex.value(id));
    makeWhenKnown(id, item ? sourceOf(*item) : SourceFile(file.input), ready);
}

bool BatchSession::turnSpent()
{
    // The first few jobs of a turn always start, so a batch gets going however busy the machine
    // is; past them a turn starts files for 20 ms at most. Each start forks the program, which
    // takes milliseconds once it holds a long queue: sixteen at once held up the window for 60.
    constexpr qint64 turnNanos = 20'000'000;
    constexpr int alwaysPerTurn = 4;
    if (!turnClock.isValid()) {
        turnClock.start();
        jobsThisTurn = 0;
        QTimer::singleShot(0, this, [this] { turnClock.invalidate(); });
    }
    return ++jobsThisTurn > alwaysPerTurn && turnClock.nsecsElapsed() > turnNanos;
}

void BatchSession::prepareDeferred()
{
    const QList<quint64> ids = std::exchange(nextTurnOrder, {});
    for (quint64 id : ids) {
        if (const BatchRunner::Ready ready = nextTurn.take(id))
            prepare(id, ready);
    }
}

void BatchSession::makeWhenKnown(quint64 id, const SourceFile &source,
                                 const BatchRunner::Ready &ready)
{
    PlannedFile &file = planned[plannedIndex.value(id)];
    if (source.media) {
        // Asked only for a file whose extension changes.
        const auto taken = [this, &file](const QString &path) {
            return outputUses.value(path) > (file.output == path ? 1 : 0);
        };
        // The row takes it with its job (readyWithJob).
        if (QString output = outputForProbedSource(file, source, taken); output != file.output) {
            if (--outputUses[file.output] == 0)
                outputUses.remove(file.output);
            ++outputUses[output];
            file.output = std::move(output);
        }
    }
    const QList<AnalysisRun> runs = analysisRuns(file.settings, file.subtitle, source);
    const auto made = [this, id, ready](const SourceFile &looked) {
        EncodeJob job = makeJob(planned.at(plannedIndex.value(id)), looked, jobMachine());
        job.fullDecodeCheck = fullDecodeCheck;
        if (job.sizeLimit > 0 && job.refusal.isEmpty())
            runFirstPass(id, std::move(job), ready);
        else
            readyWithJob(ready, job);
    };
    if (runs.isEmpty()) {
        made(source);
        return;
    }
    auto *analyzer = new SourceAnalyzer(this, analysisTimeoutMs, tools);
    analyzers.insert(id, analyzer);
    connect(analyzer, &SourceAnalyzer::finished, this, [this, id, made](const SourceFile &looked) {
        stopAnalysis(id);
        if (plannedIndex.contains(id))
            made(looked);
    });
    analyzer->start(source, runs);
}

QString BatchSession::passLogPrefix(quint64 id)
{
    if (!passLogs)
        passLogs = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                   QStringLiteral("/tovana-passes-XXXXXX"));
    return passLogs->isValid() ? passLogs->filePath(QString::number(id)) : QString();
}

void BatchSession::runFirstPass(quint64 id, EncodeJob job, const BatchRunner::Ready &ready)
{
    const QString prefix = passLogPrefix(id);
    if (prefix.isEmpty()) {
        readyWithJob(ready, job);
        return;
    }
    // The sound first: the first pass must run at the rate the second one gets (x264 misses a
    // target the first pass did not aim at).
    const QString sound =
        prefix + QStringLiteral("-sound.") + QFileInfo(job.output).suffix().toLower();
    if (!writesSound(job.args)) {
        runPicturePass(id, std::move(job), ready);
        return;
    }
    // The subtitle cut comes with the encode: these runs write no subtitles.
    const QStringList uncutArgs = withoutCueInput(job.args, job.cueFile);
    runLook(id, {{AnalysisRun::FirstPass, soundOnlyArgs(uncutArgs, sound), job.workDir}},
            job.duration, [this, id, job, sound, ready]() mutable {
                // What the sound really took leaves the rest to the picture.
                if (const int kbps = measuredAudioKbps(QFileInfo(sound).size(), job.duration);
                    kbps > 0) {
                    const PlannedFile &file = planned.at(plannedIndex.value(id));
                    const TargetRate rate =
                        targetVideoRate(job.sizeLimit, job.duration, kbps,
                                        compatibleSettings(file.settings).container);
                    job.refusal = rate.refusal;
                    if (rate.refusal.isEmpty()) {
                        job.videoKbps = rate.videoKbps;
                        job.args = withVideoKbps(job.args, rate.videoKbps);
                    }
                }
                QFile::remove(sound);
                if (job.refusal.isEmpty())
                    runPicturePass(id, std::move(job), ready);
                else
                    readyWithJob(ready, job);
            });
}

void BatchSession::runPicturePass(quint64 id, EncodeJob job, const BatchRunner::Ready &ready)
{
    if (!encodesInTwoPasses(job.args)) {
        readyWithJob(ready, job);
        return;
    }
    const QString prefix = passLogPrefix(id);
    const QString scratch =
        prefix + QStringLiteral("-picture.") + QFileInfo(job.output).suffix().toLower();
    const QStringList uncutArgs = withoutCueInput(job.args, job.cueFile);
    runLook(id, {{AnalysisRun::FirstPass, firstPassArgs(uncutArgs, prefix, scratch), job.workDir}},
            job.duration, [this, job, prefix, scratch, ready]() mutable {
                QFile::remove(scratch);
                // Without the first pass's log the encode runs in one pass, at the same rate.
                if (QFileInfo::exists(prefix + QStringLiteral("-0.log")))
                    job.args = secondPassArgs(job.args, prefix);
                readyWithJob(ready, job);
            });
}

void BatchSession::runLook(quint64 id, const QList<AnalysisRun> &runs, double seconds,
                           std::function<void()> then)
{
    // These read the whole file: the deadline grows with its length.
    const int timeoutMs = int(std::min(60000.0 + seconds * 10000.0, 24 * 3600 * 1000.0));
    auto *analyzer = new SourceAnalyzer(this, timeoutMs, tools);
    analyzers.insert(id, analyzer);
    connect(analyzer, &SourceAnalyzer::finished, this, [this, id, then] {
        stopAnalysis(id);
        if (plannedIndex.contains(id))
            then();
    });
    analyzer->start(SourceFile(planned.at(plannedIndex.value(id)).input), runs);
}

void BatchSession::readyWithJob(const BatchRunner::Ready &ready, const EncodeJob &job)
{
    // Recorded before ffmpeg writes it, so a start after a crash finds it.
    queue->setPartial(job.id, job.output, job.partial);
    ready(job);
}

void BatchSession::stopAnalysis(quint64 id)
{
    if (SourceAnalyzer *analyzer = analyzers.take(id)) {
        analyzer->disconnect(this);
        // It may be reporting right now.
        analyzer->deleteLater();
    }
}

} // namespace tovana
