// "자동" at work: `tovana-cli` with no -j (so -j auto) against a plain loop that runs ffmpeg on the
// same files one after another with the same arguments, for three sets of files, the two legs in
// turns (loop first in odd rounds, tovana-cli first in even ones): wall time and processor time
// ratios over all rounds next to their goals, with the load each round ran under. What tovana-cli
// really ran is read from its ffmpeg children while it runs (encodes, how many at once, their
// "-threads", the arguments it adds to the loop's); a run that differs from what "자동" chooses
// for the set fails.
//   bench_jobs [--set short|long|tiny]... [--clips N] [--rounds R] [--links]
// Without --set, all three; two rounds. --links names one clip N times (tovana-cli rightly
// converts it once), so the run fails: it shows that a set-up that did not happen is caught.
#include "common/childencodes.h"
#include "common/clips.h"
#include "common/machine.h"
#include "common/options.h"
#include "common/plainloop.h"
#include "common/ranwhat.h"
#include "core/engine/batchplan.h"
#include "core/engine/encodeslots.h"
#include "core/queue/queuefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace tovana;
using namespace tovana::bench;

namespace {

struct FileSet {
    const char *name;
    int width;
    int height;
    double seconds;
    int files;   // 0: --clips, 20 when not given
    double goal; // tovana-cli's wall time over the loop's, at most
    // Each encode lasts long enough for all the places "자동" chose to be seen busy at once (a
    // tiny clip's encode ends before the next probe is in).
    bool fillsPlaces;
};
constexpr FileSet fileSets[] = {
    {"short", 1920, 1080, 2, 0, 0.45, true},
    {"long", 3840, 2160, 8, 1, 1.02, true},
    {"tiny", 160, 90, 0.5, 0, 0.35, false},
};
constexpr double tinyCpuGoal = 1.10;

const char *verdict(double ratio, double goal)
{
    return ratio <= goal ? "met" : "NOT met";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList sets;
    int clips = 20;
    int rounds = 2;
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
    const int cores = QThread::idealThreadCount();
    RanWhat ran;
    for (const FileSet &set : fileSets) {
        if (!sets.isEmpty() && !sets.contains(QLatin1String(set.name)))
            continue;
        const int files = set.files > 0 ? set.files : clips;
        const QString size = QStringLiteral("%1x%2").arg(set.width).arg(set.height);
        const QString folder = dir.filePath(QLatin1String(set.name));
        QDir().mkpath(folder);
        QList<ClipSpec> specs;
        for (int i = 0; i < (links ? 1 : files); ++i)
            specs.append(
                {QStringLiteral("%1/clip%2.mp4").arg(folder).arg(i, 3, 10, QLatin1Char('0')), size,
                 set.seconds, 300 + 20 * i});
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
        const EncodeSlots chosen =
            autoSlots({cores, files, QStringLiteral("libx264"), set.width * set.height});
        std::printf("%s: %d files asked (%s H.264, %.1f s each); 자동 on %d cores: %d at once, "
                    "-threads %s each\n",
                    set.name, files, qPrintable(size), set.seconds, cores, chosen.files,
                    chosen.threadsEach > 0 ? qPrintable(QString::number(chosen.threadsEach))
                                           : "not given");
        Times loopSum{0, 0}, cliSum{0, 0};
        ChildEncodes seen;
        QStringList loopArgs;
        QByteArray loads;
        for (int round = 0; round < rounds; ++round) {
            OutputOptions loopOut;
            loopOut.folder = dir.filePath(QStringLiteral("%1-loop%2").arg(set.name).arg(round));
            prepareOutputFolder(loopOut);
            const QList<PlannedFile> plan = planOutputs(items, ConversionSettings(), loopOut);
            if (loopArgs.isEmpty() && !plan.isEmpty()) {
                const PlannedFile &first = plan.first();
                loopArgs =
                    buildFfmpegCommand(first.settings, first.subtitle, first.input, first.output)
                        .args;
            }
            const QString cliOut =
                dir.filePath(QStringLiteral("%1-cli%2").arg(set.name).arg(round));
            const auto loopOnce = [&] { return plainFfmpegLoop(plan); };
            const auto cliOnce = [&] {
                return timedWatchingEncodes(QStringLiteral(TOVANA_CLI_EXECUTABLE),
                                            {"-o", cliOut, folder}, &seen);
            };
            const QByteArray load = loadAverage();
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
            loopSum.wall += loop.wall;
            loopSum.cpu += loop.cpu;
            cliSum.wall += cli.wall;
            cliSum.cpu += cli.cpu;
            loads += (loads.isEmpty() ? "" : ", ") + load;
            std::printf("  round %d (%s first, load %s): ffmpeg loop %.2f s (cpu %.2f s), "
                        "tovana-cli -j auto %.2f s (cpu %.2f s): wall ratio %.3f\n",
                        round + 1, round % 2 == 0 ? "loop" : "tovana-cli", load.constData(),
                        loop.wall, loop.cpu, cli.wall, cli.cpu, cli.wall / loop.wall);
        }
        ran.expect("ffmpeg encodes tovana-cli ran", qint64(files) * rounds, seen.encodes);
        if (set.fillsPlaces)
            ran.expect("encodes at once, most seen", chosen.files, seen.mostAtOnce);
        else
            ran.expectAtMost("encodes at once, most seen", chosen.files, seen.mostAtOnce);
        // 0: no "-threads" (ffmpeg's own choice); -1: the encodes differed.
        const QString threads = seen.threads.size() == 1 ? *seen.threads.cbegin() : "-1";
        ran.expect("-threads of each encode (0: not given)", chosen.threadsEach, threads.toInt());
        std::printf("ran: the loop one ffmpeg at a time; tovana-cli's ffmpeg adds to its "
                    "arguments: %s\n",
                    qPrintable(addedArguments(seen.firstArgs, loopArgs).join(' ')));
        const double ratio = cliSum.wall / loopSum.wall;
        const double cpuRatio = cliSum.cpu / loopSum.cpu;
        std::printf("  %s over %d rounds (load %s): wall ratio %.3f (goal <= %.2f: %s), "
                    "processor time ratio %.3f",
                    set.name, rounds, loads.constData(), ratio, set.goal, verdict(ratio, set.goal),
                    cpuRatio);
        if (QLatin1String(set.name) == QLatin1String("tiny"))
            std::printf(" (goal <= %.2f: %s)", tinyCpuGoal, verdict(cpuRatio, tinyCpuGoal));
        std::printf("\n");
        printMachine();
    }
    return ran.status();
}
