#pragma once

#include "core/engine/batchplan.h"
#include "core/engine/batchrunner.h"
#include "core/engine/encodeslots.h"
#include "core/engine/sourceanalysis.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace tovana {

class MediaProbe;
class Queue;
class SourceAnalyzer;

// One batch over the queue: plans the outputs, runs the files through a BatchRunner, and writes
// every file's state into the queue by id. Files moved or removed while they wait follow the
// queue; a file whose length is still being probed waits for the probe, which goes first, and a
// file whose settings need a look at the source first (crop detection, an ASS subtitle's script
// resolution) gets it in the background before its job is made.
class BatchSession : public QObject {
    Q_OBJECT

public:
    BatchSession(Queue *queue, MediaProbe *probe, QObject *parent = nullptr,
                 const Tools &tools = Tools::located());

    // Runs every queued file that is left to run (waiting, failed or cancelled; see leftToRun).
    // The settings and outputs are fixed from here on; files whose output exists are handled as
    // `existing` says (a skipped file shows "건너뜀").
    void start(const ConversionSettings &settings, const OutputOptions &output,
               ExistingOutputs existing = ExistingOutputs::Overwrite);
    // Runs the files as planned already (planOutputs over the queue as it is now), so a caller
    // that planned them to ask about existing outputs does not plan them twice.
    void start(const ConversionSettings &settings, QList<PlannedFile> files);
    // Starts a long batch whose plan is still being made: `order` is every file of the batch in
    // queue order, `files` its first planned ones; a file not planned yet keeps its place and
    // waits until addPlanned brings it, so the first encodes run meanwhile.
    void startFirst(const ConversionSettings &settings, QList<PlannedFile> files,
                    const QList<quint64> &order);
    // More of the plan startFirst began (files it already has are left as they are); nothing
    // once the batch ended.
    void addPlanned(QList<PlannedFile> files);
    // The plan is complete: files of the order it never brought leave the batch.
    void endPlan();
    // Encodes at once instead of the settings' own number (the command line offers more than the
    // window's four). Before start().
    void setConcurrency(int files) { concurrency = files; }
    // The files it stops show "취소됨".
    void cancel();
    void pause() { runner->pause(); }
    void resume() { runner->resume(); }
    // What the machine offers to the jobs made from here on (OpenCL for tone mapping).
    void setMachineSupport(const MachineSupport &support) { machine = support; }
    // Every output decoded to its end before it takes its name, beyond the quick check.
    void setFullDecodeCheck(bool on) { fullDecodeCheck = on; }
    bool isRunning() const { return runner->isRunning(); }
    bool isPaused() const { return runner->isPaused(); }
    // The batch was cancelled: the files it ended were stopped, not failed.
    bool isCanceled() const { return runner->isCanceled(); }
    // The running file the preview follows: the one that started first.
    std::optional<quint64> followed() const { return runner->followed(); }
    void setPreviewFrames(bool on) { runner->setPreviewFrames(on); }

    BatchRunner *batchRunner() const { return runner; }
    // How many files run at once and the threads of each, from start() on (for "자동", as the
    // batch's probed pictures say so far).
    const EncodeSlots &chosenSlots() const { return chosen; }
    const QList<PlannedFile> &files() const { return planned; }

signals:
    // These files joined the batch: their rows are set (waiting or skipped, and where each file
    // will be written) and none of them has started yet. Once for a batch started whole, once
    // for every part of a plan that streams (startFirst, addPlanned).
    void aboutToRun(const QList<tovana::PlannedFile> &files);
    // The runner's reports, once the queue has them (see BatchRunner).
    void fileStarted(quint64 id, int index1, int total, const QString &name);
    void fileProgress(quint64 id, int percent, const QString &speed, const QString &eta);
    void fileStalled(quint64 id, bool stalled);
    void fileChecking(quint64 id);
    void overallProgress(int percent);
    void fileEnded(quint64 id, bool ok, const tovana::EncodeJob &job, const QString &ffmpegOutput);
    void fileFinished(quint64 id, bool ok, const QString &errorLog);
    void previewFrame(quint64 id, const QByteArray &source, const QByteArray &encoded);
    void pausedChanged(bool paused);
    void finished(const tovana::BatchSummary &summary);

private:
    // Adds the files to the batch's plan and sets their rows; returns the ids of those that run.
    QList<quint64> join(QList<PlannedFile> files);
    void runOrder(const ConversionSettings &settings, const QList<quint64> &order);
    void prepare(quint64 id, const BatchRunner::Ready &ready);
    // Whether this turn of the event loop made jobs long enough: starting many files at once
    // (each a new process) holds up the window, so the next ones start on the next turn.
    bool turnSpent();
    void prepareDeferred();
    // Once the probe is in: looks at the source if the settings need it, then makes the job.
    void makeWhenKnown(quint64 id, const SourceFile &source, const BatchRunner::Ready &ready);
    void readyWithJob(const BatchRunner::Ready &ready, const EncodeJob &job);
    void stopAnalysis(quint64 id);
    // A target size encode: what its sound takes is measured first, and an encoder that has two
    // passes runs the first here, then the job reads its log.
    void runFirstPass(quint64 id, EncodeJob job, const BatchRunner::Ready &ready);
    void runPicturePass(quint64 id, EncodeJob job, const BatchRunner::Ready &ready);
    // Runs ffmpeg on the file before its job, then `then` unless the file left the batch.
    void runLook(quint64 id, const QList<AnalysisRun> &runs, double seconds,
                 std::function<void()> then);
    QString passLogPrefix(quint64 id);
    MachineSupport jobMachine() const;
    // "자동" again for a batch whose largest picture grew to `pixels`; jobs made later follow it.
    void choosePictureSlots(int pixels);

    Queue *queue;
    Tools tools;
    MediaProbe *probe;
    BatchRunner *runner;
    QList<PlannedFile> planned;
    QHash<quint64, int> plannedIndex;
    QHash<QString, int> outputUses; // how many planned files have each output
    QHash<quint64, BatchRunner::Ready> awaitingProbe;
    QHash<quint64, BatchRunner::Ready> awaitingPlan; // given a place before the plan had them
    QList<quint64> nextTurnOrder;                    // given a place once this turn was spent
    QHash<quint64, BatchRunner::Ready> nextTurn;
    QElapsedTimer turnClock;
    int jobsThisTurn = 0;
    QSet<QString> madeFolders; // the outputs' folders, made once each
    QList<quint64> leaving;    // ids of the rows being removed
    std::optional<int> concurrency;
    bool canceling = false;
    QHash<quint64, SourceAnalyzer *> analyzers;
    MachineSupport machine;
    std::unique_ptr<QTemporaryDir> passLogs; // the first passes' logs, made when one runs
    bool fullDecodeCheck = false;
    EncodeSlots chosen;
    // What "자동" chose from, while the batch's pictures may still change it.
    std::optional<SlotsInput> autoInput;
};

} // namespace tovana
