// Adds a folder of 20,000 (empty) video files to the queue; prints the time and peak memory.
#include "app/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

// A high-water mark for the whole process: it never falls, even after memory is freed.
static double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is built, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    QApplication app(argc, argv);

    const int count = 20000;
    QTemporaryDir folder;
    const char *extensions[] = {"mp4", "mkv", "avi", "mov", "webm"};
    for (int i = 0; i < count; ++i) {
        // Extensions take turns, 4,000 files each: i = 7 gives clip_00007.avi.
        QFile f(folder.filePath(QStringLiteral("clip_%1.%2")
                                    .arg(i, 5, 10, QLatin1Char('0'))
                                    .arg(QLatin1String(extensions[i % 5]))));
        // Opening for writing creates the file; the destructor closes it in each pass, so open
        // handles do not pile up.
        f.open(QIODevice::WriteOnly);
    }

    tovana::MainWindow window;
    // Taken once the files and window exist, so a rise from here to the second reading comes from
    // addPath.
    const double before = peakMegabytes();
    QElapsedTimer clock;
    clock.start();
    window.addPath(folder.path());
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double peak = peakMegabytes();

    std::printf("queued %d files in %.3f s (goal 2 s, ratio %.2f)\n", count, seconds,
                seconds / 2.0);
    std::printf("peak memory %.1f MB (%.1f MB before adding; goal 200 MB, ratio %.2f)\n", peak,
                before, peak / 200.0);
    return 0;
}
