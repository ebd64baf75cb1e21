// "자동" at work: `tovana-cli` with no -j (so -j auto) against a plain loop that runs ffmpeg on the
// same files one after another with the same arguments, for three sets of files. The clips are
// made and read once before any timing, one pair of runs warms up uncounted, then the legs run in
// pairs whose order turns every pair (loop first, tovana-cli first, ...); the figure is the
// median of the per-pair wall and processor time ratios, next to its goal, with each pair, the
// ratio of the sums, and the load each pair ran under. What each leg really ran is read from its
// ffmpeg processes while they run (encodes, how many at once, their "-threads" and nice value,
// their whole argument lists, how long each leg ran with no ffmpeg); a run that differs from
// what "자동" chooses for the set fails.
//   bench_jobs [--set short|long|tiny]... [--clips N] [--rounds R] [--links]
// Without --set, all three; R pairs (6 by default). --links names one clip N times (tovana-cli
// rightly converts it once), so the run fails: it shows that a set-up that did not happen is
// caught.
#include "common/balancedpairs.h"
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
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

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

// An argument list as one line, each path by its file name (the legs write to folders of their
// own).
QString argumentLine(const QStringList &args)
{
    QStringList shown;
    for (const QString &arg : args)
        shown << (arg.contains('/') ? QFileInfo(arg).fileName() : arg);
    return shown.join(' ');
}

int ownNice()
{
#ifdef Q_OS_WIN
    return 0;
#else
    return getpriority(PRIO_PROCESS, 0);
#endif
}

// One timed run of a leg, and of it the time no ffmpeg ran: tovana-cli's own work before, between
// and after its encodes; of the loop, starting each ffmpeg and reaping it.
struct Leg {
    Times times;
    double outsideEncodes = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each pair as it ends
    QStringList sets;
    int clips = 20;
    int rounds = 6;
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
        if (!readThrough(specs)) {
            std::fprintf(stderr, "cannot read the %s clips\n", set.name);
            return 1;
        }
        ChildEncodes loopSeen, seen;
        // Each run writes to a folder of its own, so that every run plans the same names.
        const auto loopLeg = [&](const QString &tag) {
            OutputOptions out;
            out.folder = dir.filePath(QStringLiteral("%1-loop%2").arg(set.name, tag));
            prepareOutputFolder(out);
            const QList<PlannedFile> plan = planOutputs(items, ConversionSettings(), out);
            const double aliveBefore = loopSeen.aliveSeconds;
            Leg leg{watchedFfmpegLoop(plan, &loopSeen), 0};
            leg.outsideEncodes = leg.times.wall - (loopSeen.aliveSeconds - aliveBefore);
            return std::pair(leg, out.folder);
        };
        const auto cliLeg = [&](const QString &tag) {
            const QString out = dir.filePath(QStringLiteral("%1-cli%2").arg(set.name, tag));
            const double aliveBefore = seen.aliveSeconds;
            Leg leg{timedWatchingEncodes(QStringLiteral(TOVANA_CLI_EXECUTABLE), {"-o", out, folder},
                                         &seen),
                    0};
            leg.outsideEncodes = leg.times.wall - (seen.aliveSeconds - aliveBefore);
            return std::pair(leg, out);
        };
        // Uncounted: the first runs of ffmpeg and tovana-cli load their libraries from the disk
        // and fault in memory the later ones reuse.
        if (loopLeg(QStringLiteral("-warm")).first.times.wall < 0 ||
            cliLeg(QStringLiteral("-warm")).first.times.wall < 0) {
            std::fprintf(stderr, "a conversion failed\n");
            return 1;
        }
        Times loopSum{0, 0}, cliSum{0, 0};
        QList<double> wallRatios, cpuRatios, loopWalls, loopOutside, cliOutside;
        QByteArray loads;
        for (int pair = 0; pair < rounds; ++pair) {
            const QString tag = QString::number(pair);
            const QByteArray load = loadAverage();
            const bool loopFirst = firstLegOpens(pair);
            std::pair<Leg, QString> loop, cli;
            if (loopFirst) {
                loop = loopLeg(tag);
                cli = cliLeg(tag);
            } else {
                cli = cliLeg(tag);
                loop = loopLeg(tag);
            }
            const Times &l = loop.first.times;
            const Times &c = cli.first.times;
            if (l.wall < 0 || c.wall < 0) {
                std::fprintf(stderr, "a conversion failed\n");
                return 1;
            }
            ran.expect("files encoded by the loop", files, filesIn(loop.second));
            ran.expect("files encoded by tovana-cli", files, filesIn(cli.second));
            loopSum.wall += l.wall;
            loopSum.cpu += l.cpu;
            cliSum.wall += c.wall;
            cliSum.cpu += c.cpu;
            wallRatios << c.wall / l.wall;
            cpuRatios << c.cpu / l.cpu;
            loopWalls << l.wall;
            loopOutside << loop.first.outsideEncodes;
            cliOutside << cli.first.outsideEncodes;
            loads += (loads.isEmpty() ? "" : ", ") + load;
            std::printf("  pair %d (%s first, load %s): ffmpeg loop %.2f s (cpu %.2f s; %.2f s "
                        "with no ffmpeg running), tovana-cli -j auto %.2f s (cpu %.2f s; %.2f "
                        "s): wall ratio %.3f, processor time ratio %.3f\n",
                        pair + 1, loopFirst ? "loop" : "tovana-cli", load.constData(), l.wall,
                        l.cpu, loop.first.outsideEncodes, c.wall, c.cpu, cli.first.outsideEncodes,
                        c.wall / l.wall, c.cpu / l.cpu);
        }
        ran.expect("ffmpeg encodes the loop ran (a warm-up run and the counted ones)",
                   qint64(files) * (rounds + 1), loopSeen.encodes);
        ran.expect("ffmpeg encodes tovana-cli ran (a warm-up run and the counted ones)",
                   qint64(files) * (rounds + 1), seen.encodes);
        ran.expect("loop's encodes at once, most seen", 1, loopSeen.mostAtOnce);
        if (set.fillsPlaces)
            ran.expect("encodes at once, most seen", chosen.files, seen.mostAtOnce);
        else
            ran.expectAtMost("encodes at once, most seen", chosen.files, seen.mostAtOnce);
        // 0: no "-threads" (ffmpeg's own choice); -1: the encodes differed.
        const QString threads = seen.threads.size() == 1 ? *seen.threads.cbegin() : "-1";
        ran.expect("-threads of each encode (0: not given)", chosen.threadsEach, threads.toInt());
        // The loop's ffmpeg runs at this program's own priority; -100: the encodes differed.
        const int nice = seen.nices.size() == 1 ? *seen.nices.cbegin() : -100;
        ran.expect("nice of tovana-cli's encodes (the loop's own)", ownNice(), nice);
        std::printf("ran: the loop's first ffmpeg: ffmpeg %s\n",
                    qPrintable(argumentLine(loopSeen.firstArgs)));
        std::printf("ran: tovana-cli's first ffmpeg: ffmpeg %s\n",
                    qPrintable(argumentLine(seen.firstArgs)));
        std::printf("ran: tovana-cli's ffmpeg adds to its arguments: %s; leaves out: %s\n",
                    qPrintable(addedArguments(seen.firstArgs, loopSeen.firstArgs).join(' ')),
                    qPrintable(addedArguments(loopSeen.firstArgs, seen.firstArgs).join(' ')));
        const double ratio = median(wallRatios);
        const double cpuRatio = median(cpuRatios);
        std::printf("  %s over %d pairs after a warm-up pair (load %s): wall ratio %.3f, the "
                    "median of the pairs' (goal <= %.2f: %s; of the sums %.3f), processor time "
                    "ratio %.3f",
                    set.name, rounds, loads.constData(), ratio, set.goal, verdict(ratio, set.goal),
                    cliSum.wall / loopSum.wall, cpuRatio);
        if (QLatin1String(set.name) == QLatin1String("tiny"))
            std::printf(" (goal <= %.2f: %s)", tinyCpuGoal, verdict(cpuRatio, tinyCpuGoal));
        // What the encodes' own speed, the part the load moves most, leaves out.
        const double ownWork = median(cliOutside) - median(loopOutside);
        std::printf(" (of the sums %.3f); with no ffmpeg running, a run (median): the loop %.2f "
                    "s, tovana-cli %.2f s: %.2f s more, %.1f %% of the loop's median run\n",
                    cliSum.cpu / loopSum.cpu, median(loopOutside), median(cliOutside), ownWork,
                    100 * ownWork / median(loopWalls));
        printMachine();
    }
    return ran.status();
}
