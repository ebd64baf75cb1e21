#pragma once

#include "cli/reporter.h"
#include "cli/stallfollower.h"
#include "core/engine/batchplan.h"
#include "core/watch/folderwatch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace tovana {

class BatchSession;
class InterruptWatcher;
class MediaProbe;
class Queue;

// tovana-cli --watch: every file the FolderWatch hands over is converted, one batch after
// another, until SIGINT or SIGTERM ends the running encodes. Ends with the exit status.
class WatchRun : public QObject {
    Q_OBJECT

public:
    struct Request {
        FolderWatch::Options watch;
        ConversionSettings settings;
        OutputOptions output;
        ExistingOutputs existing = ExistingOutputs::Rename;
        std::optional<int> jobs;
        std::optional<int> stallTimeout; // seconds; none: a stalled file is waited for
        QString moveDone; // converted sources go here, keeping their place below the folder
        bool trashSource = false;
        bool fullDecodeCheck = false; // --verify full
    };

    WatchRun(Request request, std::unique_ptr<Reporter> reporter, QObject *parent = nullptr);
    ~WatchRun() override;

    // An error when a folder cannot be watched.
    QString start();

signals:
    void done(int exitStatus);

private:
    void take(const QString &path);
    void startBatch();
    void onFileFinished(quint64 id, bool ok, const QString &log);
    void onBatchFinished();
    void interrupt();
    void end();
    void putAway(const QString &source);

    Request request;
    std::unique_ptr<Reporter> reporter;
    InterruptWatcher *interrupts;
    FolderWatch *watcher;
    Queue *queue;
    MediaProbe *probe;
    StallFollower *stalls;
    BatchSession *session = nullptr;
    QStringList waiting;
    bool batchDue = false;
    QHash<quint64, PlannedFile> running; // the batch's files by id
    HeldReports held;
    BatchCounts counts;
    bool stopping = false;
    QElapsedTimer clock;
};

} // namespace tovana
