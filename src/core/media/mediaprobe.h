#pragma once

#include "core/common/toolprocess.h"
#include "core/media/mediainfo.h"
#include "core/media/tools.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <deque>
#include <optional>

// Asks ffprobe about files in the background: one JSON call per file, a bounded number at a
// time, each with its own deadline. Results come back by the caller's id. A file probed before
// and unchanged since is answered from the program's ProbeCache, without a run. With a probe
// helper in the tools, the program's ProbeHelpers read the files instead of an ffprobe each.
namespace tovana {

class ProbeHelpers;
struct ProbeKey;

// The most ffprobe may write about one file; more is no media description but a broken tool.
inline constexpr qint64 maxProbeOutputBytes = 16 * 1024 * 1024;

struct MediaProbeResult {
    bool ok = false;
    MediaInfo info;
    QString error; // why the file could not be read, for a tool tip
};

// Reads a finished probe's outputs: a file reads when ffprobe found a picture, a sound or a length
// in it, whatever its exit code.
MediaProbeResult mediaProbeResult(bool crashed, const QByteArray &standardOutput,
                                  const QByteArray &standardError);

class MediaProbe : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 8000;

    explicit MediaProbe(QObject *parent = nullptr, int parallel = defaultParallelProbes(),
                        int timeoutMs = defaultTimeoutMs, const Tools &tools = Tools::located());
    ~MediaProbe() override;

    // A probe spends most of its time starting the tool, so a few more than the cores keep the
    // machine busy without flooding it.
    static int defaultParallelProbes();

    void enqueue(quint64 id, const QString &path);
    // Forgets a waiting probe, or ends a running one; nothing is reported for it.
    void cancel(quint64 id);
    void cancelAll();
    // These ids go first, in this order (the ones still waiting).
    void prioritise(const QList<quint64> &ids);
    bool isPending(quint64 id) const;
    int pendingCount() const
    {
        return int(waitingPaths.size()) + runningCount() + int(answered.size());
    }

signals:
    void finished(quint64 id, const tovana::MediaProbeResult &result);

private:
    void startMore();
    void startRun(quint64 id, const QString &path, const std::optional<ProbeKey> &key);
    // A run's end: what the file holds is kept in the cache, a missing tool or a timeout is not.
    void finishRun(quint64 id, const std::optional<ProbeKey> &key, ToolEnd end,
                   const QByteArray &output, const QByteArray &log);
    int runningCount() const { return int(running.size()) + int(asked.size()); }
    // A known answer, given on the loop's next turn like a probe's.
    void answer(quint64 id, const MediaProbeResult &known);
    void deliverAnswered();
    void settle(quint64 id, const MediaProbeResult &result);
    // Ends a running probe and lets its place go; false when none runs for `id`.
    bool forget(quint64 id);
    void stop(ToolProcess *process);

    int parallel;
    int timeoutMs;
    QString ffprobe;
    ProbeHelpers *helpers = nullptr; // the program's, when the tools have a probe helper
    QString prober;                  // what reads the files, for the cache's key
    std::deque<std::pair<quint64, QString>> waiting;
    QHash<quint64, QString> waitingPaths; // the ids in `waiting`, to cancel and look up quickly
    QHash<quint64, ToolProcess *> running;
    QHash<quint64, quint64> asked;             // id → the helpers' ticket
    QHash<quint64, MediaProbeResult> answered; // from the cache, until delivered
    QList<quint64> answerOrder;
    bool answerPosted = false;
    bool starting = false;
    qint64 startingNanos = 0; // spent starting probes since the last pass posted to the loop
    bool startPosted = false;
};

} // namespace tovana
