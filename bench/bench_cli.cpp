// 20 short clips through `tovana-cli -j 1` against a plain loop that runs ffmpeg on them one after
// another with the same arguments; prints both times and their ratio (goal: at most 1.03).
#include "core/engine/batchplan.h"
#include "core/queue/queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

using namespace tovana;

namespace {

constexpr int clipCount = 20;
constexpr int rounds = 6;

bool run(const QString &program, const QStringList &args, const QString &workDir = {})
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// User and system seconds of every finished child process so far (theirs and their children's).
double childCpuSeconds()
{
#ifdef Q_OS_WIN
    return 0; // not measured there
#else
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

// Wall and processor seconds of one piece of work.
struct Times {
    double wall = -1;
    double cpu = 0;
};

template <typename Work> Times timed(Work work)
{
    const double cpu = childCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    if (!work())
        return {};
    return {clock.nsecsElapsed() / 1e9, childCpuSeconds() - cpu};
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString clips = dir.filePath("clips");
    QDir().mkpath(clips);
    // Long enough that each encode takes a good part of a second, as real short clips do.
    for (int i = 0; i < clipCount; ++i) {
        const QString path =
            QStringLiteral("%1/clip%2.mp4").arg(clips).arg(i, 2, 10, QLatin1Char('0'));
        if (!run("ffmpeg", {"-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                            "testsrc2=size=480x270:rate=30:duration=3", "-f", "lavfi", "-i",
                            "sine=duration=3", "-shortest", path})) {
            std::fprintf(stderr, "cannot make a clip with ffmpeg\n");
            return 1;
        }
    }

    // The loop's commands: the same plan and argument builder as tovana-cli's.
    Queue queue;
    for (const QString &name : QDir(clips).entryList(QDir::Files, QDir::Name))
        queue.append(queueFilesFor(clips + '/' + name));
    QList<QueueItem> items;
    for (int row = 0; row < queue.count(); ++row)
        items << queue.at(row);
    OutputOptions loopOut;
    loopOut.folder = dir.filePath("loop");
    prepareOutputFolder(loopOut);
    const QList<PlannedFile> plan = planOutputs(items, ConversionSettings(), loopOut);

    // Each round times both back to back, in turns first and second, so that a busy spell of the
    // machine weighs on both alike.
    const auto loopOnce = [&plan] {
        return timed([&plan] {
            for (const PlannedFile &file : plan) {
                const FfmpegCommand command =
                    buildFfmpegCommand(file.settings, file.subtitle, file.input, file.output);
                if (!run("ffmpeg", command.args, command.workDir))
                    return false;
            }
            return true;
        });
    };
    const auto cliOnce = [&](int round) {
        const QString out = dir.filePath(QStringLiteral("cli%1").arg(round));
        return timed([&] {
            return run(QStringLiteral(TOVANA_CLI_EXECUTABLE), {"-j", "1", "-o", out, clips});
        });
    };
    QList<double> loopTimes, cliTimes, ratios, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        Times loop, cli;
        if (round % 2 == 0) {
            loop = loopOnce();
            cli = cliOnce(round);
        } else {
            cli = cliOnce(round);
            loop = loopOnce();
        }
        if (loop.wall < 0 || cli.wall < 0) {
            std::fprintf(stderr, "a conversion failed\n");
            return 1;
        }
        loopTimes << loop.wall;
        cliTimes << cli.wall;
        ratios << cli.wall / loop.wall;
        cpuRatios << cli.cpu / loop.cpu;
        std::printf("round %d: ffmpeg loop %.2f s (cpu %.2f s), tovana-cli -j 1 %.2f s (cpu %.2f "
                    "s), ratio %.3f\n",
                    round + 1, loop.wall, loop.cpu, cli.wall, cli.cpu, ratios.last());
    }
    std::printf("%d clips, median of %d rounds: ffmpeg loop %.2f s, tovana-cli -j 1 %.2f s, "
                "ratio %.3f (goal <= 1.03); processor time ratio %.3f\n",
                clipCount, rounds, median(loopTimes), median(cliTimes), median(ratios),
                median(cpuRatios));
    return 0;
}
