// Short clips through `tovana-cli -j 1` against a plain loop that runs ffmpeg on them one after
// another with the same arguments; prints both times and their ratio (goal: at most 1.03), and
// what each round encoded.
//   bench_cli [--clips N] [--rounds R] [--links]
// --links names one clip N times (tovana-cli rightly converts it once), so the run fails: it
// shows that a set-up that did not happen is caught.
#include "common/machine.h"
#include "common/options.h"
#include "common/plainloop.h"
#include "common/ranwhat.h"
#include "core/engine/batchplan.h"
#include "core/queue/queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int clipCount = 20;
    int rounds = 6;
    bool links = false;
    if (!readBenchOptions(
            {{"--clips", &clipCount}, {"--rounds", &rounds}, {"--links", nullptr, nullptr, &links}},
            "bench_cli [--clips N] [--rounds R] [--links]"))
        return 2;
    QTemporaryDir dir;
    const QString clips = dir.filePath("clips");
    QDir().mkpath(clips);
    const auto clipPath = [&clips](int i) {
        return QStringLiteral("%1/clip%2.mp4").arg(clips).arg(i, 2, 10, QLatin1Char('0'));
    };
    // Long enough that each encode takes a good part of a second, as real short clips do.
    for (int i = 0; i < clipCount; ++i) {
        if (links && i > 0) {
            QFile::link(clipPath(0), clipPath(i));
            continue;
        }
        if (!runQuietly("ffmpeg", {"-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                   "testsrc2=size=480x270:rate=30:duration=3", "-f", "lavfi", "-i",
                                   "sine=duration=3", "-shortest", clipPath(i)})) {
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

    printMachine();
    RanWhat ran;
    // Each round times both back to back, in turns first and second, so that a busy spell of the
    // machine weighs on both alike.
    QList<double> loopTimes, cliTimes, ratios, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        QDir(loopOut.folder).removeRecursively();
        prepareOutputFolder(loopOut);
        const QList<PlannedFile> plan = planOutputs(items, ConversionSettings(), loopOut);
        const QString out = dir.filePath(QStringLiteral("cli%1").arg(round));
        const auto cliOnce = [&] {
            return timed([&] {
                return runQuietly(QStringLiteral(TOVANA_CLI_EXECUTABLE),
                                  {"-j", "1", "-o", out, clips});
            });
        };
        Times loop, cli;
        if (round % 2 == 0) {
            loop = plainFfmpegLoop(plan);
            cli = cliOnce();
        } else {
            cli = cliOnce();
            loop = plainFfmpegLoop(plan);
        }
        if (loop.wall < 0 || cli.wall < 0) {
            std::fprintf(stderr, "a conversion failed\n");
            return 1;
        }
        ran.expect("files encoded by the loop", clipCount, filesIn(loopOut.folder));
        ran.expect("files encoded by tovana-cli", clipCount, filesIn(out));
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
    printMachine();
    return ran.status();
}
