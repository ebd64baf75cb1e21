// A library of 100,000 files in a tree (100 folders of 10 subfolders of 100 files, the same names
// in every folder): how long the recursive scan takes, how long planning the batch's outputs with
// the tree kept takes (each folder's names apart, so no numbered names), then the same tree added
// to the window with "하위 폴더 포함" (until every row is in, and the longest the event loop went
// without a turn from the add until the queue is kept in queue.json, the probes starting
// meanwhile), and the peak memory. Sizes and probes play no part in the core's figures (empty
// files). Flat outputs of repeated names are the naming benchmark's.
//   bench_library [top folders] [--not-videos]
// Fewer top folders make a smaller tree (the goals are for 100); --not-videos names the files
// .txt, which nobody queues, so the run fails: it shows that a set-up that did not happen is
// caught.
#include "common/machine.h"
#include "common/memory.h"
#include "common/ranwhat.h"
#include "common/scratchhome.h"
#include "common/stallmeter.h"
#include "common/startup.h"
#include "common/wait.h"
#include "core/common/dialogfolders.h"
#include "core/engine/batchplan.h"
#include "core/queue/queue.h"
#include "core/queue/queuefiles.h"
#include "core/queue/queuestore.h"
#include "gui/window/mainwindow.h"
#include "support/gui/mainwindowprobe.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <future>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr int goalTopFolders = 100;
constexpr int subFolders = 10;
constexpr int filesEach = 100;
constexpr double scanGoalMs = 10000;
constexpr double planGoalMs = 1000;
constexpr double memoryGoalMegabytes = 1024;
constexpr double addGoalMs = 10000;
constexpr double addStallGoalMs = 200;
constexpr int keptWaitMs = 60000;

// The files made.
int makeTree(const QString &root, int topFolders, const QString &extension)
{
    int made = 0;
    for (int t = 0; t < topFolders; ++t) {
        for (int s = 0; s < subFolders; ++s) {
            const QString folder = QStringLiteral("%1/시즌 %2/디스크 %3").arg(root).arg(t).arg(s);
            QDir().mkpath(folder);
            for (int f = 0; f < filesEach; ++f)
                made += QFile(QStringLiteral("%1/%2화.%3").arg(folder).arg(f).arg(extension))
                            .open(QIODevice::WriteOnly);
        }
    }
    return made;
}

// "12 ms (goal <= 1000 ms, ratio 0.01)"; a smaller run names the goal's size instead.
QByteArray againstGoal(double ms, double goalMs, bool goalSize)
{
    QByteArray text = QByteArray::number(ms, 'f', 0) + " ms";
    if (goalSize)
        return text + " (goal <= " + QByteArray::number(goalMs, 'f', 0) + " ms, ratio " +
               QByteArray::number(ms / goalMs, 'f', 2) + ")";
    return text + " (the goal is " + QByteArray::number(goalMs, 'f', 0) + " ms for 100,000 files)";
}

double planMs(const QList<QueueItem> &items, bool keepTree, const QString &out, int *planned)
{
    OutputOptions options;
    options.folder = out;
    options.keepTree = keepTree;
    QElapsedTimer clock;
    clock.start();
    *planned = int(planOutputs(items, ConversionSettings(), options).size());
    return clock.nsecsElapsed() / 1e6;
}

struct WindowAdd {
    double rowsMs = -1; // from the add until every row is in
    double stallMs = 0; // longest event-loop gap from the add until the queue is kept
    int rows = 0;
    int kept = -1; // rows in queue.json once written
};

// The window's "폴더 추가" with "하위 폴더 포함": the tree read, the rows put in, the probes
// queued and the queue written, the window's event loop turning throughout. `expected` is what
// the scan found; when it found nothing, there is nothing to wait for.
WindowAdd addToWindow(const QString &root, int expected)
{
    rememberIncludeSubfolders(true);
    MainWindow w;
    MainWindowProbe window(w);
    showAndSettle(w);
    Queue *model = window.queueModel();
    const QString store = QueueStore::defaultPath();
    WindowAdd figures;
    StallMeter meter;
    QElapsedTimer clock;
    const QDateTime addedAt = QDateTime::currentDateTime();
    meter.restart();
    clock.start();
    w.addPath(root);
    if (expected > 0 && waitUntil([&] { return model->count() >= expected; }, keptWaitMs))
        figures.rowsMs = clock.nsecsElapsed() / 1e6;
    // queue.json is written after a quiet time, whole or not at all (a file put in place). Each
    // new version is read on a thread of its own, so the reading is no stall of the window.
    std::future<int> reading;
    QDateTime readVersion;
    const auto kept = [&] {
        if (figures.kept == expected)
            return true;
        if (reading.valid()) {
            if (reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return false;
            figures.kept = reading.get();
        }
        const QDateTime modified = QFileInfo(store).lastModified();
        if (model->count() < expected || !modified.isValid() || modified <= addedAt ||
            modified == readVersion)
            return false;
        readVersion = modified;
        reading = std::async(std::launch::async,
                             [store] { return int(QueueStore::read(store).items.size()); });
        return false;
    };
    if (figures.rowsMs >= 0)
        waitUntil(kept, keptWaitMs);
    meter.stop();
    figures.stallMs = meter.longestStall();
    figures.rows = model->count();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    home.quietWindow();
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes
    int topFolders = goalTopFolders;
    QString extension = QStringLiteral("mp4");
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        bool ok = false;
        if (arg == QLatin1String("--not-videos")) {
            extension = QStringLiteral("txt");
        } else if (const int n = arg.toInt(&ok); ok && n > 0) {
            topFolders = n;
        } else {
            std::fprintf(stderr, "usage: bench_library [top folders] [--not-videos]\n");
            return 2;
        }
    }
    const int asked = topFolders * subFolders * filesEach;
    const bool goalSize = topFolders == goalTopFolders;
    printMachine();
    const QString root = home.filePath(QStringLiteral("library"));
    QElapsedTimer clock;
    clock.start();
    RanWhat ran;
    ran.expect("files made", asked, makeTree(root, topFolders, extension));
    std::printf("made them in %d folders in %.1f s\n", topFolders * subFolders,
                clock.elapsed() / 1000.0);

    // The second scan finds the folders in the kernel's cache, as a folder added twice does.
    for (const char *pass : {"cold", "warm"}) {
        clock.restart();
        const QList<QueueFile> files = queueFilesFor(root, nullptr, true);
        const double scanMs = clock.nsecsElapsed() / 1e6;
        std::printf("scan (%s): %lld files in %s\n", pass, static_cast<long long>(files.size()),
                    againstGoal(scanMs, scanGoalMs, goalSize).constData());
    }

    int queued = 0;
    { // the core's queue and plan go before the window's
        Queue queue;
        clock.restart();
        queue.append(queueFilesFor(root, nullptr, true));
        std::printf("scan and queue: %d rows in %.0f ms\n", queue.count(),
                    clock.nsecsElapsed() / 1e6);
        QList<QueueItem> items;
        items.reserve(queue.count());
        for (int row = 0; row < queue.count(); ++row)
            items << queue.at(row);
        ran.expect("files queued", asked, queue.count());
        queued = queue.count();
        const QString out = home.filePath(QStringLiteral("out"));
        int planned = 0;
        const double ms = planMs(items, true, out, &planned);
        ran.expect("outputs planned", asked, planned);
        std::printf("plan, tree kept: %d outputs in %s\n", planned,
                    againstGoal(ms, planGoalMs, goalSize).constData());
    }
    const WindowAdd added = addToWindow(root, queued);
    ran.expect("rows added in the window", asked, added.rows);
    ran.expect("rows kept in queue.json", asked, added.kept);
    std::printf("window, tree added: %d rows in %s\n", added.rows,
                againstGoal(added.rowsMs, addGoalMs, goalSize).constData());
    std::printf("window, longest stall from the add until the queue is kept: %.1f ms (goal <= "
                "%.0f ms, ratio %.2f)\n",
                added.stallMs, addStallGoalMs, added.stallMs / addStallGoalMs);
    const double peak = peakResidentMegabytes();
    std::printf("peak memory: %.0f MB (goal <= %.0f MB, ratio %.2f)\n", peak, memoryGoalMegabytes,
                peak / memoryGoalMegabytes);
    printMachine(); // the load it ran under, at the end too
    return ran.status();
}
