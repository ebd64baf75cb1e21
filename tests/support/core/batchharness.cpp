/*
 * Runs a real queue, probe and batch session without a window and records what the runner signals.
 * A test adds files, waits for the probes, calls start(), waits for a number of starts or for the
 * end, and then reads the records. These are filled by signal handlers while an event loop runs,
 * which is what the wait methods provide. Each successful start() replaces the session and empties
 * the records.
 */
#include "support/core/batchharness.h"

#include "support/core/statusnames.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace tovana::test {

BatchHarness::BatchHarness(int probeParallel, int probeTimeoutMs, const Tools &tools)
    : tools(tools), probe(nullptr, probeParallel, probeTimeoutMs, tools)
{
    connectProbe(&model, &probe);
    // Keeps the distinct statuses an item passes through. A repeated change to the same status
    // adds nothing, so Running, Running, Done is kept as two steps. An id no longer in the model
    // gives a null item.
    QObject::connect(&model, &Queue::changed, &model, [this](quint64 id, QueueChanges what) {
        const QueueItem *item = model.find(id);
        QStringList &steps = statusSteps[id];
        if (item && what.testFlag(QueueChange::Status) &&
            (steps.isEmpty() || steps.last() != statusName(item->status)))
            steps << statusName(item->status);
    });
    // Files start one after another, in a known order, unless a test asks for more at once.
    settings.concurrent = Concurrency::One;
}

BatchHarness::~BatchHarness() = default;

QList<quint64> BatchHarness::add(const QStringList &paths)
{
    // The files of all paths are joined first, so the model gets them in one append, in the order
    // of the paths.
    QList<QueueFile> files;
    for (const QString &path : paths)
        files += queueFilesFor(path);
    return model.append(files);
}

bool BatchHarness::waitForProbes(int timeoutMs)
{
    return QTest::qWaitFor([this] { return probe.pendingCount() == 0; }, timeoutMs);
}

BatchSession *BatchHarness::start()
{
    // If the folder cannot be prepared, the previous session and its records stay as they were.
    if (const QString problem = prepareOutputFolder(output); !problem.isEmpty()) {
        qWarning("%s", qPrintable(problem));
        return nullptr;
    }
    // The old session goes first, so that none of its signals can land in the records cleared
    // below.
    current.reset();
    summary.reset();
    overall.clear();
    started.clear();
    totals.clear();
    percents.clear();
    statusSteps.clear();
    mostRunning = startedBesideCheck = 0;
    encoding.clear();
    checking.clear();
    checked.clear();
    current = std::make_unique<BatchSession>(&model, &probe, nullptr, tools);
    // The runner is also the context object of these connections, so they end with it. They are
    // made before the session starts, so that no early signal is missed.
    BatchRunner *runner = current->batchRunner();
    QObject::connect(runner, &BatchRunner::finished, runner,
                     [this](const BatchSummary &s) { summary = s; });
    QObject::connect(runner, &BatchRunner::overallProgress, runner,
                     [this](int percent) { overall << percent; });
    QObject::connect(runner, &BatchRunner::fileStarted, runner, [this](quint64 id, int, int total) {
        started << id;
        totals << total;
        encoding.insert(id);
        // Files being checked have left `encoding`, so this is the peak of files encoding at once,
        // not of all files in work.
        mostRunning = std::max(mostRunning, int(encoding.size()));
        // Looks at the file started just before this one: if file 1 is being checked when file 2
        // starts, `started` is {1, 2}, the value at index 0 is 1, and the start is counted. For
        // the first file the index is -1 and value() gives 0.
        if (checking.contains(started.value(started.size() - 2)))
            ++startedBesideCheck;
    });
    QObject::connect(runner, &BatchRunner::fileChecking, runner, [this](quint64 id) {
        encoding.remove(id);
        checking.insert(id);
        checked << id;
    });
    QObject::connect(runner, &BatchRunner::fileFinished, runner, [this](quint64 id) {
        // Removed from both sets, since a file can finish without having reached the check.
        encoding.remove(id);
        checking.remove(id);
    });
    QObject::connect(runner, &BatchRunner::fileProgress, runner,
                     [this](quint64 id, int percent) { percents[id] << percent; });
    runner->setStallTimeout(stallTimeoutMs);
    current->start(settings, output, existing);
    // The harness owns the session; the pointer is valid until the next successful start() or the
    // end of the harness.
    return current.get();
}

bool BatchHarness::waitForEnd(int timeoutMs)
{
    return QTest::qWaitFor([this] { return summary.has_value(); }, timeoutMs);
}

bool BatchHarness::waitForStarted(int count, int timeoutMs)
{
    if (started.size() >= count)
        return true;
    if (!current)
        return false;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The handler from start() was connected earlier and so runs earlier: `started` already holds
    // the new file when it is counted here. The loop as context ends the connection on return.
    QObject::connect(current->batchRunner(), &BatchRunner::fileStarted, &loop,
                     [this, count, &loop] {
                         if (started.size() >= count)
                             loop.quit();
                     });
    loop.exec();
    return started.size() >= count;
}

QString BatchHarness::state(int row) const
{
    const QueueItem &item = model.at(row);
    // The stalled flag counts only while the item is Running; with any other status the plain
    // status name is given.
    return item.stalled && item.status == QueueStatus::Running ? QStringLiteral("Stalled")
                                                               : statusName(item.status);
}

QStringList BatchHarness::states() const
{
    QStringList all;
    for (int row = 0; row < model.count(); ++row)
        all << state(row);
    return all;
}

} // namespace tovana::test
