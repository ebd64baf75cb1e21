// A folder of 20,000 empty video files added to the window's queue: the time it takes and the
// peak memory, then the longest the event loop went without a turn over the next seconds, while
// the background probe works through them (each empty file fails fast).
//   bench_queue [--files N] [--links]
// --links names one file N times (the queue rightly takes it once), so the run fails: it shows
// that a set-up that did not happen is caught.
#include "common/machine.h"
#include "common/memory.h"
#include "common/ranwhat.h"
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
#include <QFile>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr int probingMs = 5000;
constexpr double queueGoalSeconds = 2;
constexpr double memoryGoalMegabytes = 200;
constexpr double responsiveMs = 100;

} // namespace

int main(int argc, char **argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    home.quietWindow();
    int fileCount = 20000;
    bool links = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args.at(i) == QLatin1String("--files") && i + 1 < args.size())
            fileCount = args.at(++i).toInt(&ok);
        else if (args.at(i) == QLatin1String("--links"))
            links = true;
        else
            ok = false;
        if (!ok || fileCount < 1) {
            std::fprintf(stderr, "usage: bench_queue [--files N] [--links]\n");
            return 2;
        }
    }

    const QString folder = home.filePath(QStringLiteral("videos"));
    QDir().mkpath(folder);
    const char *extensions[] = {"mp4", "mkv", "avi", "mov", "webm"};
    const auto filePath = [&](int i) {
        return QDir(folder).filePath(QStringLiteral("clip_%1.%2")
                                         .arg(i, 5, 10, QLatin1Char('0'))
                                         .arg(QLatin1String(extensions[i % 5])));
    };
    for (int i = 0; i < fileCount; ++i) {
        if (links && i > 0) {
            QFile::link(filePath(0), filePath(i));
            continue;
        }
        QFile f(filePath(i));
        f.open(QIODevice::WriteOnly);
    }

    MainWindow w;
    MainWindowProbe window(w);
    showAndSettle(w);
    printMachine(); // before the probes add their own load
    const double before = peakResidentMegabytes();

    QElapsedTimer clock;
    clock.start();
    w.addPath(folder);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double peakAfterAdding = peakResidentMegabytes();

    // From the first turn after adding: the rows painting, the probes starting and failing.
    StallMeter meter;
    meter.restart();
    const int probesBefore = window.mediaProbe()->pendingCount();
    spin(probingMs);
    meter.stop();
    const int probed = probesBefore - window.mediaProbe()->pendingCount();
    const double peak = peakResidentMegabytes();

    std::printf("queued %d files (rows: %d) in %.3f s (goal <= %.0f s, ratio %.2f)\n", fileCount,
                window.queueModel()->count(), seconds, queueGoalSeconds,
                seconds / queueGoalSeconds);
    std::printf("peak memory %.1f MB after adding, %.1f MB after %d s of probing (%.1f MB before "
                "adding; goal <= %.0f MB, ratio %.2f)\n",
                peakAfterAdding, peak, probingMs / 1000, before, memoryGoalMegabytes,
                peak / memoryGoalMegabytes);
    std::printf("longest event-loop stall over %d s of probing after adding: %.1f ms (for "
                "reference, the probe benchmark's goal: <= %.0f ms); %d files probed meanwhile "
                "(%.0f per second)\n",
                probingMs / 1000, meter.longestStall(), responsiveMs, probed,
                probed / (probingMs / 1000.0));
    RanWhat ran;
    ran.expect("rows queued", fileCount, window.queueModel()->count());
    printMachine();
    return ran.status();
}
