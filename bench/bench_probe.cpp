// 100 real clips queued in the window: the time until the codec, resolution and length columns
// of every row are filled by the background probe, and the longest the event loop went without
// a turn meanwhile.
#include "common/clips.h"
#include "common/machine.h"
#include "common/scratchhome.h"
#include "common/stallmeter.h"
#include "common/startup.h"
#include "common/wait.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "gui/window/mainwindow.h"
#include "support/gui/mainwindowprobe.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr int clipCount = 100;
constexpr int rounds = 3;
constexpr double filledGoalMs = 2000;
constexpr double stallGoalMs = 100;

bool mediaColumnsFilled(const Queue &model)
{
    for (int row = 0; row < model.count(); ++row) {
        if (model.at(row).probe != ProbeState::Probed)
            return false;
    }
    return model.count() > 0;
}

struct Figures {
    double queueMs = 0; // addPath itself
    double filledMs = -1;
    double stallMs = 0;
};

Figures queueAndWait(MainWindowProbe &window, const QString &folder)
{
    Queue *model = window.queueModel();
    Figures figures;
    StallMeter meter;
    QElapsedTimer clock;
    meter.restart();
    clock.start();
    window.w.addPath(folder);
    figures.queueMs = clock.nsecsElapsed() / 1e6;
    if (waitUntil([&] { return mediaColumnsFilled(*model); }, 60000))
        figures.filledMs = clock.nsecsElapsed() / 1e6;
    meter.stop();
    figures.stallMs = meter.longestStall();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    home.quietWindow();

    // Distinct files of a few sizes and lengths.
    const QString folder = home.filePath(QStringLiteral("clips"));
    QDir().mkpath(folder);
    const QString sizes[] = {"160x90", "320x180", "640x360", "426x240"};
    QList<ClipSpec> clips;
    for (int i = 0; i < clipCount; ++i)
        clips.append(
            {QDir(folder).filePath(QStringLiteral("clip%1.mp4").arg(i, 3, 10, QLatin1Char('0'))),
             sizes[i % 4], 1.0 + (i % 3), 200 + 7 * i});
    if (!makeClips(clips, QThread::idealThreadCount())) {
        std::fprintf(stderr, "cannot make the clips with ffmpeg\n");
        return 1;
    }

    MainWindow w;
    MainWindowProbe window(w);
    showAndSettle(w);

    printMachine();
    std::printf("clips queued: %d distinct files, %d probes at once, %d rounds\n", clipCount,
                MediaProbe::defaultParallelProbes(), rounds);
    double worstFilled = 0;
    double worstStall = 0;
    for (int r = 0; r < rounds; ++r) {
        window.clearQueue();
        spin(200);
        const Figures f = queueAndWait(window, folder);
        std::printf("  round %d: addPath %6.1f ms | media columns filled %7.1f ms | longest "
                    "stall %6.1f ms\n",
                    r + 1, f.queueMs, f.filledMs, f.stallMs);
        // A run that never got there is off the scale.
        worstFilled = std::max(worstFilled, f.filledMs < 0 ? 1e9 : f.filledMs);
        worstStall = std::max(worstStall, f.stallMs);
    }
    std::printf("worst: filled %.1f ms (goal <= %.0f ms, ratio %.2f), longest stall %.1f ms (goal "
                "<= %.0f ms, ratio %.2f)\n",
                worstFilled, filledGoalMs, worstFilled / filledGoalMs, worstStall, stallGoalMs,
                worstStall / stallGoalMs);
    return 0;
}
