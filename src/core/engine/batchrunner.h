#pragma once

#include "core/engine/afterencode.h"
#include "core/engine/encodejob.h"
#include "core/engine/framegrab.h"
#include "core/engine/overallprogress.h"
#include "core/engine/stallwatch.h"
#include "core/media/tools.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tovana {

class FrameGrabber;
class JobProcess;

struct BatchSummary {
    int converted = 0;
    int failed = 0;
    int skipped = 0; // not converted: outputs kept, already right, or not smaller
    bool canceled = false;
    bool ok() const { return !canceled && failed == 0; }
};

// Runs the files of a batch through ffmpeg, up to N at once, in queue order. Everything it reports
// names the file by id. Knows nothing of a window.
class BatchRunner : public QObject {
    Q_OBJECT

public:
    // Makes a file's job once a place is free for it; `ready` may be called at once or later
    // (a file whose length is still being probed waits for it).
    using Ready = std::function<void(const EncodeJob &job)>;
    using Prepare = std::function<void(quint64 id, Ready ready)>;

    explicit BatchRunner(QObject *parent = nullptr, const Tools &tools = Tools::located());
    ~BatchRunner() override;

    // Runs the files in this order; the first fileStarted may come before this returns. Once.
    void start(const QList<quint64> &order, int concurrency, Prepare prepare);
    // Files at once from here on: more start at once; fewer let the running ones end first.
    void setConcurrency(int files);
    // Files left out of the batch by its plan, as the summary counts them (a plan that streams
    // tells each part's).
    void countSkipped(int files) { summary.skipped += files; }
    // A length known before the file starts weighs it in the overall percentage.
    void setDuration(quint64 id, double seconds);
    // Takes a file that has not started out of the batch.
    bool drop(quint64 id);
    // Takes several out at once, before any place they free is filled (so none of them gets
    // it); returns how many were still waiting.
    int drop(const QList<quint64> &ids);
    // The files that have not started follow this order.
    void reorder(const QList<quint64> &order);
    // Cancelling works while paused too.
    void cancel();
    // How long a file may go without a step before it is reported stalled (files started later).
    void setStallTimeout(int ms) { stallTimeoutMs = ms; }
    // The shortest time between two preview frames (before the start).
    void setPreviewInterval(int ms) { shortestPreviewMs = ms; }
    // Ends one running file as failed (the batch goes on); false when it is not running.
    bool abort(quint64 id);
    // Where a converted file was written: its planned output, or the numbered name it took when
    // that one appeared meanwhile. Known from its fileFinished on.
    QString writtenOutput(quint64 id) const { return written.value(id); }
    // Every running ffmpeg (and the preview) stands still and no file starts until resumed; the
    // batch still runs. Paused time counts in no speed or remaining time.
    void pause();
    void resume();
    // Whether preview frames of the followed file are taken: on unless turned off, before the
    // start (a program that shows none saves the extra ffmpeg runs) or while the batch runs.
    void setPreviewFrames(bool on);

    // The files that have not been given a place yet, in order.
    const QList<quint64> &waitingOrder() const { return pending; }
    bool isRunning() const { return started && !ended; }
    bool isPaused() const { return paused; }
    // The batch was cancelled: the files it ended were stopped, not failed.
    bool isCanceled() const { return summary.canceled; }
    // The running file the preview follows: the one that started first.
    std::optional<quint64> followed() const;

signals:
    void fileStarted(quint64 id, int index1, int total, const QString &name);
    void fileProgress(quint64 id, int percent, const QString &speed, const QString &eta);
    // A running file stopped moving (it keeps running until it ends or is cancelled), or moves
    // again.
    void fileStalled(quint64 id, bool stalled);
    // ffmpeg wrote the whole file; the file ends (fileFinished) once its output passed the check
    // and took its name. Meanwhile it gives its place to the next file, unless N checks already
    // run beside the encodes or it may be encoded again (a target size).
    void fileChecking(quint64 id);
    void overallProgress(int percent);
    void fileFinished(quint64 id, bool ok, const QString &errorLog);
    // Not converted, with the note its row shows (already what was asked for, or its output was
    // no smaller than the source and is gone).
    void fileSkipped(quint64 id, const QString &note);
    // Just before fileFinished: the job as it ran (its final output) and ffmpeg's log tail,
    // for every end.
    void fileEnded(quint64 id, bool ok, const tovana::EncodeJob &job, const QString &ffmpegOutput);
    void finished(const tovana::BatchSummary &summary);
    // Also once the batch ended: it leaves the paused state then.
    void pausedChanged(bool paused);
    // The source frame (JPEG) and the same moment as the job encodes it (PNG); see FrameGrabber.
    void previewFrame(quint64 id, const QByteArray &source, const QByteArray &encoded);

private:
    struct Active {
        int ordinal = 0;               // 1 for the first file started
        JobProcess *process = nullptr; // null while its job is being made
        std::optional<EncodeJob> held; // made while paused: starts on resume
        bool checking = false;         // ffmpeg ended and its output is being looked at
        bool holdsPlace = true;        // one of the N places; a checked file gives its place up
    };

    void startPreview();
    void fill();
    // Files that hold one of the N places: all but those checked beside the encodes.
    int placesTaken() const;
    void onEncoded(quint64 id);
    void launch(quint64 id, const EncodeJob &job);
    void run(quint64 id, const EncodeJob &job);
    void onFinished(quint64 id, bool ok, const QString &log);
    // Whether what came of a successful encode ends the file (or it runs again).
    bool settleOutput(quint64 id, const EncodeJob &job, const AfterEncode &after);
    void endUnrun(quint64 id, const EncodeJob &job);
    void release(quint64 id);
    void reportOverall();
    void endIfDone();

    Prepare prepare;
    int concurrency = 1;
    int stallTimeoutMs = defaultStallTimeoutMs;
    int shortestPreviewMs = shortestPreviewIntervalMs;
    QList<quint64> plan;    // every file still in the batch, in order
    QList<quint64> pending; // those not started yet
    QHash<quint64, Active> active;
    OverallProgress overall;         // the files of `plan`
    QHash<quint64, QString> written; // converted files' outputs
    int startedCount = 0;
    BatchSummary summary;
    bool started = false;
    bool ended = false;
    bool paused = false;
    bool previewFrames = true;
    bool filling = false;
    Tools tools;
    FrameGrabber *grabber = nullptr;
};

} // namespace tovana
