#pragma once

#include "core/command/ffmpegargs.h"
#include "core/engine/batchplan.h"
#include "core/engine/batchstatus.h"
#include "core/media/tools.h"
#include "core/queue/queueitem.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QWidget;

namespace tovana {

class BatchRecorder;
class BatchSession;
class MediaProbe;
class ProgressDialog;
class Queue;
class QueueTally;
class RowCopy;
class SleepInhibitor;
class ToolCheck;
struct BatchSummary;
struct EncodeJob;

// The bottom bar's parts a batch drives; the window lays them out.
struct BatchBar {
    QProgressBar *progress = nullptr;
    QLabel *line = nullptr;         // files, speed and remaining time of the running batch
    QPushButton *pause = nullptr;   // "일시 정지" / "계속" while a batch runs
    QPushButton *details = nullptr; // brings the progress dialog back
    QPushButton *start = nullptr;   // "중지" while a batch runs
    QPushButton *report = nullptr;  // "결과 보기", once a batch has ended
};

// What a start converts with, read once ffmpeg was found.
struct BatchRequest {
    ConversionSettings settings;
    OutputOptions output;
    MachineSupport machine;
};

// Runs the window's batches: the checks and questions before a start, the plan of the outputs,
// then the latest batch's `BatchSession`, `ProgressDialog` and `BatchRecorder` (an earlier
// batch's go when a new one starts), the sleep lock from the first file to the end, the
// end-of-batch notification, and the bottom bar's state.
class BatchController : public QObject {
    Q_OBJECT

public:
    using Request = std::function<BatchRequest()>;
    // Boxes and the progress dialog open over `window`, which owns the controller.
    BatchController(Queue *queue, MediaProbe *probe, const Tools &tools, const BatchBar &bar,
                    Request request, QWidget *window);
    ~BatchController() override;

    // "인코딩 시작": refuses an empty queue or one with nothing left with a box, checks ffmpeg in
    // the background, then the output folder, the copies that become encodes and the outputs
    // already there. Does nothing while a batch runs or a start is being checked; pressed after a
    // stop while that batch's rest is still planned, it starts once that plan ends.
    void start();
    // The running files end as cancelled; the rest keep waiting.
    void stop();
    // What the start button does: stops a running batch, else starts one.
    void startOrStop();
    bool isRunning() const;
    // A start is being checked or planned: nothing runs yet (or, in a long batch, only its first
    // files while the rest is planned).
    bool isStarting() const { return startCheck || copying || planning; }
    // The bar between batches: the queue's counts, and whether there is anything to start.
    void showQueueState();

    // Lets an ended batch's session and plan go (a cleared queue has none of its rows left);
    // its report and progress dialog stay. Nothing while a batch runs or starts.
    void forgetEnded();

    // The latest batch's, null before the first and once forgotten.
    BatchSession *session() const { return current; }
    ProgressDialog *progressDialog() const { return dialog; }

signals:
    // A start is about to look at the queue: rows still owed to it come in before this returns.
    void startRequested();
    // Every row of the batch is set and nothing has started; `files` are the batch's.
    void aboutToRun(const QList<tovana::PlannedFile> &files);
    void fileEnded(quint64 id, bool ok, const tovana::EncodeJob &job, const QString &ffmpegOutput);
    void finished(const tovana::BatchSummary &summary);

private:
    // The outputs of the queue as it was when planned, and those of them already on disk.
    struct PlannedOutputs {
        QList<PlannedFile> files;
        QStringList existing;
    };
    using Items = std::shared_ptr<const QList<QueueItem>>;
    using Replan = std::function<QList<PlannedFile>(ExistingOutputs)>;
    // Once ffmpeg was found and the rows were copied.
    void whenChecked();
    void startChecked(QList<QueueItem> copied);
    // Asks whether files whose picture copy becomes an encode may start so; false: do not start.
    bool acceptCopyRefusals(const ConversionSettings &settings, const QList<QueueItem> &items);
    void startPlanned(const BatchRequest &request, PlannedOutputs planned);
    // A long batch's first files, planned before the rest: they run at once unless one of their
    // outputs exists (the question then comes with the whole plan) or the rows changed.
    // `order`: the ids of the rows the whole plan is made of.
    void startFirst(const BatchRequest &request, PlannedOutputs first, const QList<quint64> &order);
    // The rest of a batch whose first files run: asked about its existing outputs (not those the
    // batch writes itself), then handed to the session a slice per turn.
    void planRest(const BatchRequest &request, const Items &items, PlannedOutputs planned);
    void addInSlices(QPointer<BatchSession> session, std::shared_ptr<QList<PlannedFile>> rest,
                     qsizetype from);
    // The batch's plan, asked about existing outputs (less `own`) where there are some, planned
    // again with the answer; none: the user cancelled.
    std::optional<QList<PlannedFile>> planWithExisting(PlannedOutputs planned, const Replan &replan,
                                                       const QSet<QString> &own = {});
    // `order`: the whole batch of a plan that streams (see BatchSession::startFirst).
    void run(const BatchRequest &request, QList<PlannedFile> plan,
             const QList<quint64> &order = {});
    // Copies of the rows a start converts (see leftToRun), in queue order.
    QList<QueueItem> itemsLeftToRun() const;

    void showControls(bool running);
    void showStatus();
    double runningSec() const;
    void onPausedChanged(bool paused);
    void onFileStarted(quint64 id, int index1, int total, const QString &name);
    void onOverallProgress(int pct);
    void onFileFinished(quint64 id);
    void onFinished(const BatchSummary &summary);
    void showPreviewFrame(quint64 id, const QByteArray &source, const QByteArray &encoded);
    void showReport();
    void showDialog();
    void togglePause();

    Queue *queue;
    MediaProbe *probe;
    Tools tools;
    BatchBar bar;
    Request request;
    QWidget *window;
    SleepInhibitor *sleepInhibitor;
    QueueTally *tally;               // the bar's counts between batches
    ToolCheck *startCheck = nullptr; // the ffmpeg check of a batch about to start
    RowCopy *copying = nullptr;      // meanwhile the rows it converts are copied
    std::optional<QList<QueueItem>> copied;
    QThread *planning = nullptr; // then its outputs, planned away from the window
    bool firstRunning = false;   // the batch's first files run while the rest is planned
    bool startAfterPlan = false; // pressed after their stop: starts once that plan ends
    BatchSession *current = nullptr;
    ProgressDialog *dialog = nullptr;
    QPointer<BatchRecorder> recorder; // the latest batch's, owned by its session or, once
                                      // that is forgotten, by the controller
    BatchStatus status;
    QElapsedTimer clock;
    QElapsedTimer pausedClock; // runs while the batch is paused
    qint64 pausedMs = 0;
};

} // namespace tovana
