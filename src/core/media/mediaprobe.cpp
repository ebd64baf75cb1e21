#include "core/media/mediaprobe.h"

#include "core/common/toolprocess.h"
#include "core/media/probecache.h"
#include "core/media/probehelpers.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <utility>

namespace tovana {

namespace {

// Starting a process returns once the system has made it, which takes milliseconds on a busy
// machine. Past this much time spent starting, the next probes wait for the event loop's next
// turn, so a folder added at once does not freeze the window.
constexpr qint64 startBudgetNanos = 10'000'000;
// Answers from the cache handed out in one turn, for as long.
constexpr qint64 answerBudgetNanos = 5'000'000;

QString firstLine(const QByteArray &text)
{
    const QString decoded = QString::fromUtf8(text).trimmed();
    return decoded.section(QLatin1Char('\n'), -1).trimmed();
}

} // namespace

MediaProbeResult mediaProbeResult(bool crashed, const QByteArray &standardOutput,
                                  const QByteArray &standardError)
{
    MediaProbeResult result;
    // What ffprobe could read counts even when it also reported an error: a file cut short
    // still probes, and still converts as far as it goes.
    if (!crashed && parseMediaInfo(standardOutput, &result.info) &&
        (result.info.hasVideo || !result.info.audio.isEmpty() || result.info.duration > 0)) {
        result.ok = true;
        return result;
    }
    const QString reason = firstLine(standardError);
    result.error = reason.isEmpty()
                       ? QStringLiteral("영상 정보를 읽을 수 없습니다.")
                       : QStringLiteral("영상 정보를 읽을 수 없습니다: %1").arg(reason);
    return result;
}

int MediaProbe::defaultParallelProbes()
{
    return std::clamp(QThread::idealThreadCount() + 2, 4, 16);
}

MediaProbe::MediaProbe(QObject *parent, int parallel, int timeoutMs, const Tools &tools)
    : QObject(parent), parallel(std::max(parallel, 1)), timeoutMs(timeoutMs),
      ffprobe(tools.ffprobe),
      helpers(tools.probe.isEmpty() ? nullptr : &sharedProbeHelpers(tools.probe)),
      prober(helpers ? tools.probe : tools.ffprobe)
{
}

MediaProbe::~MediaProbe()
{
    cancelAll();
}

void MediaProbe::enqueue(quint64 id, const QString &path)
{
    if (isPending(id))
        return;
    waiting.emplace_back(id, path);
    waitingPaths.insert(id, path);
    startMore();
}

void MediaProbe::cancel(quint64 id)
{
    if (waitingPaths.remove(id) || answered.remove(id)) {
        // The entry stays in the deque and is skipped when it comes up.
        return;
    }
    if (forget(id))
        startMore();
}

void MediaProbe::cancelAll()
{
    waiting.clear();
    waitingPaths.clear();
    answered.clear();
    answerOrder.clear();
    for (const quint64 ticket : std::as_const(asked))
        helpers->cancel(ticket);
    asked.clear();
    const QList<ToolProcess *> runs = running.values();
    running.clear();
    for (ToolProcess *process : runs)
        stop(process);
}

void MediaProbe::prioritise(const QList<quint64> &ids)
{
    // Copies go to the front, last first; the entries they leave behind are skipped when they
    // come up (startMore), so a few files cost the same however long the queue.
    QSet<quint64> moved;
    for (auto id = ids.crbegin(); id != ids.crend(); ++id) {
        const auto it = waitingPaths.constFind(*id);
        if (it != waitingPaths.constEnd() && !moved.contains(*id)) {
            waiting.emplace_front(*id, *it);
            moved.insert(*id);
        }
    }
}

bool MediaProbe::isPending(quint64 id) const
{
    return waitingPaths.contains(id) || running.contains(id) || asked.contains(id) ||
           answered.contains(id);
}

void MediaProbe::startMore()
{
    if (starting || startPosted)
        return; // a failed start reports from inside start(); the outer loop goes on
    starting = true;
    while (runningCount() < parallel && !waiting.empty()) {
        if (startingNanos >= startBudgetNanos) {
            startPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    startPosted = false;
                    startingNanos = 0;
                    startMore();
                },
                Qt::QueuedConnection);
            break;
        }
        // Plain variables: lambdas below capture them (C++17 cannot capture a structured binding).
        const quint64 id = waiting.front().first;
        const QString path = waiting.front().second;
        waiting.pop_front();
        // Skip entries cancelled while waiting, and the stale copies prioritise leaves behind.
        const auto it = waitingPaths.find(id);
        if (it == waitingPaths.end() || *it != path)
            continue;
        waitingPaths.erase(it);

        QElapsedTimer clock;
        clock.start();
        const std::optional<ProbeKey> key = probeKeyOf(path, prober);
        if (const auto known = key ? sharedProbeCache().find(*key) : std::nullopt) {
            answer(id, *known);
            startingNanos += clock.nsecsElapsed();
            continue;
        }
        startRun(id, path, key);
        startingNanos += clock.nsecsElapsed();
    }
    starting = false;
}

void MediaProbe::startRun(quint64 id, const QString &path, const std::optional<ProbeKey> &key)
{
    if (helpers) {
        asked.insert(id, helpers->ask(path, timeoutMs, [this, id, key](const ProbeAnswer &o) {
            finishRun(id, key, o.end, o.reply.json, o.reply.log);
        }));
        return;
    }
    auto *process = new ToolProcess(this);
    process->setDeadline(timeoutMs);
    process->setOutputCap(maxProbeOutputBytes);
    running.insert(id, process);
    connect(process, &ToolProcess::finished, this, [this, id, key, process](ToolEnd end, int) {
        finishRun(id, key, end, process->output(), process->logTail());
    });
    process->start(ffprobe, mediaProbeArgs(path));
}

void MediaProbe::finishRun(quint64 id, const std::optional<ProbeKey> &key, ToolEnd end,
                           const QByteArray &output, const QByteArray &log)
{
    switch (end) {
    case ToolEnd::NotStarted:
        settle(id,
               {false,
                {},
                QStringLiteral("%1를 실행할 수 없습니다.")
                    .arg(helpers ? QStringLiteral("tovana-probe") : QStringLiteral("ffprobe"))});
        break;
    case ToolEnd::TimedOut:
        settle(id, {false, {}, QStringLiteral("영상 정보를 읽는 시간이 초과되었습니다.")});
        break;
    case ToolEnd::TooMuchData:
        settle(id, {false,
                    {},
                    QStringLiteral("영상 정보를 읽을 수 없습니다: %1의 출력이 %2 MB를 넘었습니다.")
                        .arg(helpers ? QStringLiteral("tovana-probe") : QStringLiteral("ffprobe"))
                        .arg(maxProbeOutputBytes / (1024 * 1024))});
        break;
    case ToolEnd::Exited:
    case ToolEnd::Crashed: {
        // What the file holds, unlike a missing tool or a busy machine's timeout.
        const MediaProbeResult result = mediaProbeResult(end == ToolEnd::Crashed, output, log);
        if (key)
            sharedProbeCache().insert(*key, result);
        settle(id, result);
        break;
    }
    }
}

void MediaProbe::answer(quint64 id, const MediaProbeResult &known)
{
    answered.insert(id, known);
    answerOrder << id;
    if (std::exchange(answerPosted, true))
        return;
    QMetaObject::invokeMethod(this, &MediaProbe::deliverAnswered, Qt::QueuedConnection);
}

void MediaProbe::deliverAnswered()
{
    answerPosted = false;
    // Each answer may enqueue or cancel others (a caller's slot). A queue added again is answered
    // from the cache by the thousand, and each answer updates its row: past the budget the rest
    // waits for the next turn.
    QElapsedTimer clock;
    clock.start();
    const QList<quint64> order = std::exchange(answerOrder, {});
    for (qsizetype next = 0; next < order.size(); ++next) {
        if (clock.nsecsElapsed() >= answerBudgetNanos) {
            answerOrder = order.mid(next) + answerOrder;
            answerPosted = true;
            QMetaObject::invokeMethod(this, &MediaProbe::deliverAnswered, Qt::QueuedConnection);
            return;
        }
        const auto it = answered.find(order.at(next));
        if (it == answered.end())
            continue; // cancelled meanwhile
        const MediaProbeResult result = *it;
        answered.erase(it);
        emit finished(order.at(next), result);
    }
}

void MediaProbe::settle(quint64 id, const MediaProbeResult &result)
{
    if (!forget(id))
        return;
    emit finished(id, result);
    startMore();
}

bool MediaProbe::forget(quint64 id)
{
    if (const auto ticket = asked.find(id); ticket != asked.end()) {
        helpers->cancel(*ticket);
        asked.erase(ticket);
        return true;
    }
    auto it = running.find(id);
    if (it == running.end())
        return false;
    ToolProcess *process = *it;
    running.erase(it);
    stop(process);
    return true;
}

void MediaProbe::stop(ToolProcess *process)
{
    // Ends the process without its end reaching us, and frees it once control is back in the
    // event loop (we may be inside one of its signals).
    process->discard();
    process->deleteLater();
}

} // namespace tovana
