#pragma once

#include "cli/reporter.h"
#include "cli/stallfollower.h"
#include "core/cli/batchevents.h"
#include "core/cli/cliinputs.h"
#include "core/engine/batchplan.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

namespace tovana {

class BatchRecorder;
class BatchSession;
class InterruptWatcher;
class MediaProbe;
class Queue;

// One batch of tovana-cli: queues the files, runs them with the window's BatchSession and reports
// every event; an interrupt ends the running encodes. Ends with the exit status.
class BatchRun : public QObject {
    Q_OBJECT

public:
    struct Request {
        QList<CliInput> inputs;
        ConversionSettings settings;
        OutputOptions output;
        ExistingOutputs existing = ExistingOutputs::Rename;
        std::optional<int> jobs;         // none: "자동"
        std::optional<int> stallTimeout; // seconds; none: a stalled file is waited for
        bool fullDecodeCheck = false;
        QString reportFile; // written at the end; empty: none
    };

    BatchRun(Request request, std::unique_ptr<Reporter> reporter, QObject *parent = nullptr);
    ~BatchRun() override;

    void start();

signals:
    void done(int exitStatus);

private:
    void noteCopyRefusal(quint64 id, const MediaProbeResult &result);
    void startBatch();
    void onFileFinished(quint64 id, bool ok, const QString &log);
    void onBatchFinished();
    void interrupt();

    Request request;
    std::unique_ptr<Reporter> reporter;
    InterruptWatcher *interrupts;
    Queue *queue = nullptr;
    MediaProbe *probe = nullptr;
    BatchSession *session = nullptr;
    BatchRecorder *recorder = nullptr;
    HeldReports held;
    BatchCounts counts;
    StallFollower *stalls;
    QElapsedTimer clock;
};

} // namespace tovana
