// From the press of the start button to the first running ffmpeg, with 1,000 files queued in the
// real window: the longest the event loop went without a turn, and the time to the first encode.
// Once right after queueing (the probes still at work) and once with every file probed.
#include "common/clips.h"
#include "common/machine.h"
#include "common/scratchhome.h"
#include "common/stallmeter.h"
#include "common/startup.h"
#include "common/wait.h"
#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queuemodel.h"
#include "gui/window/mainwindow.h"
#include "support/gui/mainwindowprobe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr int fileCount = 1000;
constexpr int rounds = 3;
constexpr double stallGoalMs = 200;
constexpr double firstEncodeGoalMs = 1500;

struct StartFigures {
    double startBatchMs = 0; // the call itself
    double stallMs = 0;      // longest event-loop gap from the press to the first encode
    double firstEncodeMs = -1;
};

// Presses start, waits for the first file to start (the session marks its row as running when
// the runner reports fileStarted), then cancels the batch.
StartFigures pressStart(MainWindowProbe &window)
{
    QueueModel *model = window.queueModel();
    StartFigures figures;
    QElapsedTimer sincePress;
    const auto watch =
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                             if (figures.firstEncodeMs >= 0)
                                 return;
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                                 if (model->at(row).status == QueueStatus::Running) {
                                     figures.firstEncodeMs = sincePress.nsecsElapsed() / 1e6;
                                     return;
                                 }
                             }
                         });
    StallMeter meter;
    meter.restart();
    sincePress.start();
    window.startBatch();
    figures.startBatchMs = sincePress.nsecsElapsed() / 1e6;
    waitUntil([&] { return figures.firstEncodeMs >= 0; }, 60000);
    meter.stop();
    figures.stallMs = meter.longestStall();
    QObject::disconnect(watch);
    if (window.session())
        window.session()->cancel();
    waitUntil([&] { return !window.batchRunning(); }, 10000);
    return figures;
}

void queueFolder(MainWindowProbe &window, const QString &folder)
{
    window.clearQueue();
    QElapsedTimer clock;
    clock.start();
    window.w.addPath(folder);
    std::printf("  queued %d files in %.1f ms\n", window.queueModel()->count(),
                clock.nsecsElapsed() / 1e6);
}

void print(const char *label, const StartFigures &f)
{
    std::printf("  %-28s startBatch %6.1f ms | longest stall %6.1f ms | first encode %7.1f ms\n",
                label, f.startBatchMs, f.stallMs, f.firstEncodeMs);
}

void printWorst(const QList<StartFigures> &runs)
{
    double stall = 0;
    double first = 0;
    for (const StartFigures &f : runs) {
        stall = std::max(stall, f.stallMs);
        // A run that never got there is off the scale.
        first = std::max(first, f.firstEncodeMs < 0 ? 1e9 : f.firstEncodeMs);
    }
    std::printf("  worst: longest stall %.1f ms (goal <= %.0f ms, ratio %.2f), first encode "
                "%.1f ms (goal <= %.0f ms, ratio %.2f)\n",
                stall, stallGoalMs, stall / stallGoalMs, first, firstEncodeGoalMs,
                first / firstEncodeGoalMs);
}

} // namespace

int main(int argc, char **argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    home.quietWindow();

    // One short clip behind every queued name.
    const QString folder = home.filePath(QStringLiteral("clips"));
    const QString clip = home.filePath(QStringLiteral("clip.mp4"));
    QDir().mkpath(folder);
    if (!makeClips({{clip, QStringLiteral("320x180"), 2, 440}})) {
        std::fprintf(stderr, "cannot make a clip with ffmpeg\n");
        return 1;
    }
    for (int i = 0; i < fileCount; ++i)
        QFile::link(clip, QDir(folder).filePath(
                              QStringLiteral("clip%1.mp4").arg(i, 4, 10, QLatin1Char('0'))));

    MainWindow w;
    MainWindowProbe window(w);
    window.outputDirEdit()->setText(home.filePath(QStringLiteral("out")));
    showAndSettle(w);

    printMachine();
    std::printf("files queued: %d (links to one 2 s clip), %d rounds each\n", fileCount, rounds);

    std::printf("right after queueing, probes still running:\n");
    QList<StartFigures> fresh;
    for (int r = 0; r < rounds; ++r) {
        queueFolder(window, folder);
        fresh << pressStart(window);
        print(qPrintable(QStringLiteral("round %1").arg(r + 1)), fresh.last());
    }
    printWorst(fresh);

    std::printf("after every probe finished:\n");
    queueFolder(window, folder);
    QElapsedTimer probing;
    probing.start();
    waitUntil([&] { return window.mediaProbe()->pendingCount() == 0; }, 120000);
    std::printf("  (probing all %d took %.0f ms)\n", fileCount, probing.nsecsElapsed() / 1e6);
    QList<StartFigures> probed;
    for (int r = 0; r < rounds; ++r) {
        probed << pressStart(window);
        print(qPrintable(QStringLiteral("round %1").arg(r + 1)), probed.last());
    }
    printWorst(probed);
    return 0;
}
