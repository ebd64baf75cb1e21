#pragma once

#include "core/media/mediainfo.h"
#include "core/media/tools.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <deque>

// Asks ffprobe about files in the background: one JSON call per file, a bounded number at a
// time, each with its own deadline. Results come back by the caller's id. A file probed before
// and unchanged since is answered from the program's ProbeCache, without a run.
namespace tovana {

class ToolProcess;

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
        return int(waitingPaths.size()) + int(running.size()) + int(answered.size());
    }

signals:
    void finished(quint64 id, const tovana::MediaProbeResult &result);

private:
    void startMore();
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
    std::deque<std::pair<quint64, QString>> waiting;
    QHash<quint64, QString> waitingPaths; // the ids in `waiting`, to cancel and look up quickly
    QHash<quint64, ToolProcess *> running;
    QHash<quint64, MediaProbeResult> answered; // from the cache, until delivered
    QList<quint64> answerOrder;
    bool answerPosted = false;
    bool starting = false;
    qint64 startingNanos = 0; // spent starting probes since the last pass posted to the loop
    bool startPosted = false;
};

} // namespace tovana
