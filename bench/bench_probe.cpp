// 100 real clips queued in the window: the time until the codec, resolution and length columns
// of every row are filled by the background probe, and the longest the event loop went without
// a turn meanwhile. Each round probes anew (the program's probe cache is emptied first).
// --helper has the built probe helper read the files instead of an ffprobe each.
//   bench_probe [--clips N] [--rounds R] [--links] [--helper]
// --links names one clip N times (the queue rightly takes it once), so the run fails: it shows
// that a set-up that did not happen is caught.
#include "common/clips.h"
#include "common/machine.h"
#include "common/options.h"
#include "common/ranwhat.h"
#include "common/scratchhome.h"
#include "common/stallmeter.h"
#include "common/startup.h"
#include "common/wait.h"
#include "core/media/mediaprobe.h"
#include "core/media/probecache.h"
#include "core/queue/queue.h"
#include "gui/window/mainwindow.h"
#include "support/gui/mainwindowprobe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr double filledGoalMs = 2000;
constexpr double stallGoalMs = 100;

int rowsFilled(const Queue &model)
{
    int filled = 0;
    for (int row = 0; row < model.count(); ++row)
        filled += model.at(row).probe == ProbeState::Probed ? 1 : 0;
    return filled;
}

bool mediaColumnsFilled(const Queue &model)
{
    return model.count() > 0 && rowsFilled(model) == model.count();
}

struct Figures {
    double queueMs = 0; // addPath itself
    double filledMs = -1;
    double stallMs = 0;
    int rows = 0;   // queued
    int filled = 0; // rows whose media columns were filled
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
    figures.rows = model->count();
    figures.filled = rowsFilled(*model);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    home.quietWindow();
    int clipCount = 100;
    int rounds = 3;
    bool links = false;
    bool helper = false;
    if (!readBenchOptions({{"--clips", &clipCount},
                           {"--rounds", &rounds},
                           {"--links", nullptr, nullptr, &links},
                           {"--helper", nullptr, nullptr, &helper}},
                          "bench_probe [--clips N] [--rounds R] [--links] [--helper]"))
        return 2;

    // Distinct files of a few sizes and lengths.
    const QString folder = home.filePath(QStringLiteral("clips"));
    QDir().mkpath(folder);
    const QString sizes[] = {"160x90", "320x180", "640x360", "426x240"};
    QList<ClipSpec> clips;
    const auto clipPath = [&folder](int i) {
        return QDir(folder).filePath(QStringLiteral("clip%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
    };
    for (int i = 0; i < (links ? 1 : clipCount); ++i)
        clips.append({clipPath(i), sizes[i % 4], 1.0 + (i % 3), 200 + 7 * i});
    if (!makeClips(clips, QThread::idealThreadCount())) {
        std::fprintf(stderr, "cannot make the clips with ffmpeg\n");
        return 1;
    }
    for (int i = 1; links && i < clipCount; ++i)
        QFile::link(clipPath(0), clipPath(i));

    Tools tools = Tools::located();
    tools.probe = helper ? QStringLiteral(TOVANA_PROBE_EXECUTABLE) : QString();
    MainWindow w(tools);
    MainWindowProbe window(w);
    showAndSettle(w);

    printMachine();
    std::printf("clips queued: %d distinct files, %d probes at once, %d rounds, read by %s\n",
                clipCount, MediaProbe::defaultParallelProbes(), rounds,
                helper ? "the probe helper" : "ffprobe");
    double worstFilled = 0;
    double worstStall = 0;
    int rowsQueued = 0;
    int rowsFilledIn = 0;
    for (int r = 0; r < rounds; ++r) {
        window.clearQueue();
        sharedProbeCache().clear();
        spin(200);
        const Figures f = queueAndWait(window, folder);
        rowsQueued += f.rows;
        rowsFilledIn += f.filled;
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
    RanWhat ran;
    ran.expect("rows queued over the rounds", qint64(clipCount) * rounds, rowsQueued);
    ran.expect("rows whose columns were filled", qint64(clipCount) * rounds, rowsFilledIn);
    printMachine();
    return ran.status();
}
