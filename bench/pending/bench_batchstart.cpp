// Time that startBatch spends before the first ffmpeg runs, for 100 queued files.
#include "../tests/support/mainwindowprobe.h"
#include "app/mainwindow.h"
#include "engine/encoder.h"
#include "engine/tools.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace tovana;

namespace {

constexpr int fileCount = 100;

// False when ffmpeg exits with an error, never starts, or is still running after 60 seconds.
bool makeClip(const QString &path)
{
    QProcess p;
    p.start("ffmpeg", {"-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                       "testsrc=size=160x90:rate=25:duration=2", "-f", "lavfi", "-i",
                       "sine=duration=2", "-shortest", path});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Wall time, so waiting for child processes counts too.
double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and the window go into a scratch home, never the user's.
    QTemporaryDir home;
    // Set before QApplication and the window exist, because both may read these paths while being
    // built.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString first = dir.filePath("clip000.mp4");
    if (!makeClip(first)) {
        std::fprintf(stderr, "cannot make a clip with ffmpeg\n");
        return 1;
    }
    // Only the first clip is encoded; the other 99 are copies, so each file is a real video and
    // setup stays short.
    QStringList inputs{first};
    for (int i = 1; i < fileCount; ++i) {
        // Padded to three digits: i = 7 gives clip007.mp4, and the last is clip099.mp4.
        inputs << dir.filePath(QString("clip%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
        QFile::copy(first, inputs.last());
    }
    QDir().mkpath(dir.filePath("out"));

    MainWindow window;
    MainWindowProbe probe(window);
    for (const QString &input : inputs)
        window.addPath(input);
    probe.outputDirEdit()->setText(dir.filePath("out"));

    // startBatch returns right after the first ffmpeg was started (and the dialog shown).
    const double batchStart = secondsOf([&] { probe.startBatch(); });
    // The batch itself is not measured. Cancelling it keeps its encodes from competing with the
    // probes timed below.
    if (probe.encoder())
        probe.encoder()->cancel();

    // The second argument is twice the ideal thread count, so 16 where Qt reports 8.
    const double parallel =
        secondsOf([&] { probeDurations(inputs, 2 * QThread::idealThreadCount()); });
    const double serial = secondsOf([&] {
        for (const QString &input : inputs)
            probeDuration(input);
    });
    // This and both probe times are measured again on their own after the batch start, so they
    // need not add up to batchStart.
    const double version = secondsOf([] { ffmpegAvailable(); });

    std::printf("files: %d\n", fileCount);
    std::printf("startBatch until the first ffmpeg runs: %.3f s (goal <= 1.5 s)\n", batchStart);
    std::printf("  of which: ffmpeg -version %.3f s, probes side by side %.3f s\n", version,
                parallel);
    std::printf("  for comparison, the probes one after another: %.3f s\n", serial);
    return 0;
}
