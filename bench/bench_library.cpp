// A library of 100,000 files in a tree (100 folders of 10 subfolders of 100 files, the same names
// in every folder): how long the recursive scan takes, how long planning the batch's outputs with
// the tree kept takes (each folder's names apart, so no numbered names), and the peak memory.
// Sizes and probes play no part (empty files). Flat outputs of repeated names are the naming
// benchmark's.
#include "common/machine.h"
#include "common/memory.h"
#include "common/scratchhome.h"
#include "core/engine/batchplan.h"
#include "core/queue/queue.h"
#include "core/queue/queuefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr int topFolders = 100;
constexpr int subFolders = 10;
constexpr int filesEach = 100;
constexpr double scanGoalMs = 10000;
constexpr double planGoalMs = 1000;

void makeTree(const QString &root)
{
    for (int t = 0; t < topFolders; ++t) {
        for (int s = 0; s < subFolders; ++s) {
            const QString folder = QStringLiteral("%1/시즌 %2/디스크 %3").arg(root).arg(t).arg(s);
            QDir().mkpath(folder);
            for (int f = 0; f < filesEach; ++f)
                QFile(QStringLiteral("%1/%2화.mp4").arg(folder).arg(f)).open(QIODevice::WriteOnly);
        }
    }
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

} // namespace

int main(int argc, char **argv)
{
    ScratchHome home;
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes
    printMachine();
    const QString root = home.filePath(QStringLiteral("library"));
    QElapsedTimer clock;
    clock.start();
    makeTree(root);
    std::printf("made %d files in %d folders in %.1f s\n", topFolders * subFolders * filesEach,
                topFolders * subFolders, clock.elapsed() / 1000.0);

    // The second scan finds the folders in the kernel's cache, as a folder added twice does.
    for (const char *pass : {"cold", "warm"}) {
        clock.restart();
        const QList<QueueFile> files = queueFilesFor(root, nullptr, true);
        const double scanMs = clock.nsecsElapsed() / 1e6;
        std::printf("scan (%s): %lld files in %.0f ms (goal <= %.0f ms: %s)\n", pass,
                    static_cast<long long>(files.size()), scanMs, scanGoalMs,
                    scanMs <= scanGoalMs ? "met" : "missed");
    }

    Queue queue;
    clock.restart();
    queue.append(queueFilesFor(root, nullptr, true));
    std::printf("scan and queue: %d rows in %.0f ms\n", queue.count(), clock.nsecsElapsed() / 1e6);
    QList<QueueItem> items;
    items.reserve(queue.count());
    for (int row = 0; row < queue.count(); ++row)
        items << queue.at(row);
    const QString out = home.filePath(QStringLiteral("out"));
    int planned = 0;
    const double ms = planMs(items, true, out, &planned);
    std::printf("plan, tree kept: %d outputs in %.0f ms (goal <= %.0f ms: %s)\n", planned, ms,
                planGoalMs, ms <= planGoalMs ? "met" : "missed");
    std::printf("peak memory: %.0f MB (goal <= 1024 MB)\n", peakResidentMegabytes());
    return 0;
}
