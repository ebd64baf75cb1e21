// "자동" at work: `tovana-cli` with no -j (so -j auto) against a plain loop that runs ffmpeg on the
// same files one after another with the same arguments, for three sets of files, each pair timed
// back to back within one run: wall time and processor time ratios next to their goals.
//   bench_jobs [--set short|long|tiny]... [--clips N] [--rounds R] [--links]
// Without --set, all three. --links names one clip N times (tovana-cli rightly converts it once),
// so the run fails: it shows that a set-up that did not happen is caught.
#include "common/clips.h"
#include "common/machine.h"
#include "common/options.h"
#include "common/plainloop.h"
#include "common/ranwhat.h"
#include "core/engine/batchplan.h"
#include "core/queue/queuefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

struct FileSet {
    const char *name;
    const char *size;
    double seconds;
    int files;   // 0: --clips, 20 when not given
    double goal; // tovana-cli's wall time over the loop's, at most
};
constexpr FileSet fileSets[] = {
    {"short", "1920x1080", 2, 0, 0.45},
    {"long", "3840x2160", 8, 1, 1.02},
    {"tiny", "160x90", 0.5, 0, 0.35},
};
constexpr double tinyCpuGoal = 1.10;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList sets;
    int clips = 20;
    int rounds = 1;
    bool links = false;
    if (!readBenchOptions(
            {{"--set", nullptr, &sets},
             {"--clips", &clips},
             {"--rounds", &rounds},
             {"--links", nullptr, nullptr, &links}},
            "bench_jobs [--set short|long|tiny]... [--clips N] [--rounds R] [--links]"))
        return 2;
    QTemporaryDir dir;
    printMachine();
    RanWhat ran;
    for (const FileSet &set : fileSets) {
        if (!sets.isEmpty() && !sets.contains(QLatin1String(set.name)))
            continue;
        const int files = set.files > 0 ? set.files : clips;
        const QString folder = dir.filePath(QLatin1String(set.name));
        QDir().mkpath(folder);
        QList<ClipSpec> specs;
        for (int i = 0; i < (links ? 1 : files); ++i)
            specs.append(
                {QStringLiteral("%1/clip%2.mp4").arg(folder).arg(i, 3, 10, QLatin1Char('0')),
                 QLatin1String(set.size), set.seconds, 300 + 20 * i});
        if (!makeClips(specs)) {
            std::fprintf(stderr, "cannot make the %s clips with ffmpeg\n", set.name);
            return 1;
        }
        for (int i = 1; links && i < files; ++i)
            QFile::link(
                specs.first().path,
                QStringLiteral("%1/clip%2.mp4").arg(folder).arg(i, 3, 10, QLatin1Char('0')));

        // The loop's commands: the same plan and argument builder as tovana-cli's.
        QList<QueueItem> items;
        quint64 id = 0;
        for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            for (const QueueFile &file : queueFilesFor(folder + '/' + name)) {
                QueueItem item;
                item.id = ++id;
                item.path = file.path;
                items << item;
            }
        }
        std::printf("%s: %d files asked (%s, %.1f s each)\n", set.name, files, set.size,
                    set.seconds);
        double ratio = 0, cpuRatio = 0;
        for (int round = 0; round < rounds; ++round) {
            OutputOptions loopOut;
            loopOut.folder = dir.filePath(QStringLiteral("%1-loop%2").arg(set.name).arg(round));
            prepareOutputFolder(loopOut);
            const QList<PlannedFile> plan = planOutputs(items, ConversionSettings(), loopOut);
            const QString cliOut =
                dir.filePath(QStringLiteral("%1-cli%2").arg(set.name).arg(round));
            const auto loopOnce = [&] { return plainFfmpegLoop(plan); };
            const auto cliOnce = [&] {
                return timed([&] {
                    return runQuietly(QStringLiteral(TOVANA_CLI_EXECUTABLE),
                                      {"-o", cliOut, folder});
                });
            };
            // In turns first and second, so that a busy spell weighs on both alike.
            Times loop, cli;
            if (round % 2 == 0) {
                loop = loopOnce();
                cli = cliOnce();
            } else {
                cli = cliOnce();
                loop = loopOnce();
            }
            if (loop.wall < 0 || cli.wall < 0) {
                std::fprintf(stderr, "a conversion failed\n");
                return 1;
            }
            ran.expect("files encoded by the loop", files, filesIn(loopOut.folder));
            ran.expect("files encoded by tovana-cli", files, filesIn(cliOut));
            ratio = std::max(ratio, cli.wall / loop.wall);
            cpuRatio = std::max(cpuRatio, cli.cpu / loop.cpu);
            std::printf("  round %d: ffmpeg loop %.2f s (cpu %.2f s), tovana-cli -j auto %.2f s "
                        "(cpu %.2f s)\n",
                        round + 1, loop.wall, loop.cpu, cli.wall, cli.cpu);
        }
        std::printf("  %s, worst of %d: wall ratio %.3f (goal <= %.2f), processor time ratio %.3f",
                    set.name, rounds, ratio, set.goal, cpuRatio);
        if (QLatin1String(set.name) == QLatin1String("tiny"))
            std::printf(" (goal <= %.2f)", tinyCpuGoal);
        std::printf("\n");
        printMachine();
    }
    return ran.status();
}
