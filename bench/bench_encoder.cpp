// 20 short clips with the same settings, each leg a whole batch. First a batch one file at a time
// and four at once (both with the previews the app makes: the source frame and a one-frame encode
// of the job's own chain, decoded back) against the same ffmpeg argument lists run one after
// another in a plain loop, the best of each compared. Then the figures the noise of a shared
// machine would drown: the batch one at a time with previews on and off, the runner one at a time
// with its outputs unchecked, quick-checked and fully checked (every frame decoded), and the
// previews pairs again with a CPU load beside (half the cores, or N, kept busy by threads at normal
// priority for the whole phase, started and stopped here). Each of these runs its legs in rounds
// of balanced order after a warm-up round not counted, and its figure is the median of the rounds'
// ratios, each printed with the ffmpeg processor time of both legs. The tools are the ones the
// program finds beside itself, the probe helper among them, and the benchmark says which. Every
// leg prints the files it encoded and the files it ran at once.
//   bench_encoder [--clips N] [--rounds R] [--pairs P] [--load-threads N] [--keep-done]
//                 [--previews-only]
// --previews-only runs the previews pairs alone, with and without the load.
// --keep-done leaves the rows of one round done for the next, which then converts nothing: the
// run fails, showing that a set-up that did not happen is caught.
#include "common/balancedpairs.h"
#include "common/clips.h"
#include "common/cpuload.h"
#include "common/machine.h"
#include "common/options.h"
#include "common/plainloop.h"
#include "common/ranwhat.h"
#include "common/scratchhome.h"
#include "common/wait.h"
#include "core/engine/batchsession.h"
#include "core/engine/previewspacing.h"
#include "core/media/mediaprobe.h"
#include "core/media/tools.h"
#include "core/queue/queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr double parallelGoal = 0.35;
constexpr double overheadGoal = 1.03;
constexpr double previewGoal = 1.03; // previews on / off, with and without a load beside
constexpr double quickCheckGoal = 0.02;

struct Run {
    double seconds = 0;
    double childCpuSeconds = 0; // user and system time of the ffmpeg runs (grabs included)
    int frames = 0;             // previews delivered
    int encodedFrames = 0;      // of them, with the encoded frame
    int files = 0;              // outputs written
    int atOnce = 1;             // files the batch ran at once
    bool ok = false;
};

bool keepDone = false; // --keep-done: the rows of a round stay done for the next

// The tools as the program finds them beside itself: ffmpeg and ffprobe, and the probe helper that
// reads the files and checks the outputs in ffprobe's place.
const Tools &tools()
{
    static const Tools found =
        Tools::located(QFileInfo(QStringLiteral(TOVANA_PROBE_EXECUTABLE)).absolutePath());
    return found;
}

OutputOptions freshOutput(const ScratchHome &home, const QString &tag)
{
    OutputOptions output;
    output.folder = home.filePath(QStringLiteral("out/") + tag);
    QDir(output.folder).removeRecursively();
    if (const QString problem = prepareOutputFolder(output); !problem.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    return output;
}

Run runBatch(Queue &model, MediaProbe &probe, const ConversionSettings &settings,
             const OutputOptions &output, bool preview = true)
{
    Run run;
    // Each batch converts every file again.
    if (!keepDone)
        model.requeue(model.ids());
    const double cpuBefore = childCpuSeconds();
    {
        BatchSession session(&model, &probe, nullptr, tools());
        bool ended = false;
        session.batchRunner()->setPreviewFrames(preview);
        QObject::connect(session.batchRunner(), &BatchRunner::previewFrame,
                         [&](quint64, const QByteArray &, const QByteArray &encoded) {
                             ++run.frames;
                             run.encodedFrames += encoded.isEmpty() ? 0 : 1;
                         });
        QObject::connect(session.batchRunner(), &BatchRunner::finished,
                         [&](const BatchSummary &summary) {
                             run.ok = summary.ok();
                             ended = true;
                         });
        QElapsedTimer clock;
        clock.start();
        session.start(settings, output);
        waitUntil([&] { return ended; }, 600000);
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.atOnce = session.chosenSlots().files;
    }
    run.files = filesIn(output.folder);
    // Counted once the session is gone, with any frame grab it still had running.
    run.childCpuSeconds = childCpuSeconds() - cpuBefore;
    return run;
}

// The jobs the batch would run, each ffmpeg started after the previous one ended.
Run runPlainLoop(const Queue &model, const ConversionSettings &settings,
                 const OutputOptions &output)
{
    QList<QueueItem> items;
    for (int row = 0; row < model.count(); ++row)
        items << model.at(row);
    QList<EncodeJob> jobs;
    for (const PlannedFile &file : planOutputs(items, settings, output))
        jobs << makeJob(file, sourceOf(*model.find(file.id)));
    Run run;
    run.ok = true;
    const double cpuBefore = childCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    for (const EncodeJob &job : std::as_const(jobs)) {
        QProcess p;
        if (!job.workDir.isEmpty())
            p.setWorkingDirectory(job.workDir);
        p.start(tools().ffmpeg, job.args, QIODevice::ReadWrite);
        p.waitForFinished(-1);
        run.ok = run.ok && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.childCpuSeconds = childCpuSeconds() - cpuBefore;
    // Each wrote where the job's arguments say: its private partial file.
    run.files = int(std::count_if(jobs.cbegin(), jobs.cend(), [](const EncodeJob &job) {
        return QFileInfo(job.partial).size() > 0;
    }));
    return run;
}

// The batch's jobs through a runner one at a time without previews, each output checked before
// it takes its name (quick or full) or, with `check` off, left where ffmpeg wrote it unchecked.
enum class Check { Off, Quick, Full };
Run runChecked(const Queue &model, const ConversionSettings &settings, const OutputOptions &output,
               Check check)
{
    QList<QueueItem> items;
    for (int row = 0; row < model.count(); ++row)
        items << model.at(row);
    QHash<quint64, EncodeJob> jobs;
    QList<quint64> order;
    QStringList written; // where ffmpeg's files end up
    for (const PlannedFile &file : planOutputs(items, settings, output)) {
        EncodeJob job = makeJob(file, sourceOf(*model.find(file.id)));
        written << (check == Check::Off ? job.partial : job.output);
        if (check == Check::Off)
            job.partial.clear(); // nothing to check or rename; ffmpeg's file stays as it is
        job.fullDecodeCheck = check == Check::Full;
        jobs.insert(file.id, job);
        order << file.id;
    }
    Run run;
    const double cpuBefore = childCpuSeconds();
    BatchRunner runner(nullptr, tools());
    runner.setPreviewFrames(false);
    bool ended = false;
    QObject::connect(&runner, &BatchRunner::finished, [&](const BatchSummary &summary) {
        run.ok = summary.ok();
        ended = true;
    });
    QElapsedTimer clock;
    clock.start();
    runner.start(order, 1,
                 [&jobs](quint64 id, const BatchRunner::Ready &ready) { ready(jobs.value(id)); });
    waitUntil([&] { return ended; }, 600000);
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.childCpuSeconds = childCpuSeconds() - cpuBefore;
    run.files = int(std::count_if(written.cbegin(), written.cend(),
                                  [](const QString &path) { return QFileInfo::exists(path); }));
    return run;
}

double best(const QList<Run> &runs, double Run::*figure = &Run::seconds)
{
    double value = runs.first().*figure;
    for (const Run &run : runs)
        value = std::min(value, run.*figure);
    return value;
}

// Each leg once per round, after one warm-up round that is not kept (caches, the first ffmpeg
// starts). Round r starts at leg r/2 and every other round runs backwards, so over the rounds each
// leg goes first and last alike and a load that rises or falls during a round weighs on none more.
QList<QList<Run>> interleaved(int rounds, const QList<std::function<Run()>> &legs)
{
    const int n = int(legs.size());
    QList<QList<Run>> runs(n);
    for (const auto &leg : legs)
        leg();
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < n; ++k) {
            const int step = r % 2 ? n - 1 - k : k;
            const int leg = (r / 2 + step) % n;
            runs[leg] << legs.at(leg)();
        }
    }
    return runs;
}

// Each round's a / b: the two ran side by side in time, so the machine's own ups and downs
// between rounds cancel out of it.
QList<double> roundRatios(const QList<Run> &a, const QList<Run> &b,
                          double Run::*figure = &Run::seconds)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios << a.at(i).*figure / b.at(i).*figure;
    return ratios;
}

// Every round of a leg wrote all its files, as many at once as asked.
void expectRan(RanWhat &ran, const char *leg, const QList<Run> &runs, int clips, int atOnce)
{
    int files = 0;
    int most = 0;
    for (const Run &run : runs) {
        files += run.files;
        most = std::max(most, run.atOnce);
    }
    ran.expect(qPrintable(QStringLiteral("files encoded over the rounds by %1").arg(leg)),
               clips * runs.size(), files);
    ran.expect(qPrintable(QStringLiteral("files at once in %1").arg(leg)), atOnce, most);
}

void print(const char *label, const QList<Run> &runs)
{
    std::printf("%-34s best %6.2f s  (rounds:", label, best(runs));
    for (const Run &run : runs)
        std::printf(" %.2f%s", run.seconds, run.ok ? "" : " FAILED");
    std::printf("), ffmpeg CPU best %.2f s", best(runs, &Run::childCpuSeconds));
    if (runs.first().frames || runs.last().frames) {
        std::printf(" previews (encoded):");
        for (const Run &run : runs)
            std::printf(" %d (%d)", run.frames, run.encodedFrames);
    }
    std::printf("\n");
}

// Each round's time and ffmpeg CPU of `a` against `b`, then the median of the rounds' ratios
// (against `goal` where there is one).
double printPaired(const char *title, const char *aName, const QList<Run> &a, const char *bName,
                   const QList<Run> &b, double goal)
{
    std::printf("%s, %lld rounds after a warm-up, in balanced order:\n", title,
                static_cast<long long>(a.size()));
    const QList<double> times = roundRatios(a, b);
    const QList<double> cpu = roundRatios(a, b, &Run::childCpuSeconds);
    for (qsizetype i = 0; i < times.size(); ++i) {
        const Run &x = a.at(i);
        const Run &y = b.at(i);
        std::printf("  round %2lld: %s %6.2f s (ffmpeg CPU %6.2f s", static_cast<long long>(i + 1),
                    aName, x.seconds, x.childCpuSeconds);
        if (x.frames)
            std::printf(", %d previews", x.frames);
        std::printf(")%s  %s %6.2f s (CPU %6.2f s)%s  ratio %.3f  CPU %+.1f %%\n",
                    x.ok ? "" : " FAILED", bName, y.seconds, y.childCpuSeconds,
                    y.ok ? "" : " FAILED", times.at(i), 100 * (cpu.at(i) - 1));
    }
    const double figure = median(times);
    const auto [low, high] = std::minmax_element(times.cbegin(), times.cend());
    std::printf("  median ratio %.3f", figure);
    if (goal > 0)
        std::printf(" (goal <= %.2f)", goal);
    std::printf(", rounds %.3f to %.3f, median ffmpeg CPU %+.1f %%\n", times.isEmpty() ? 0 : *low,
                times.isEmpty() ? 0 : *high, 100 * (median(cpu) - 1));
    return figure;
}

} // namespace

int main(int argc, char **argv)
{
    ScratchHome home;
    QCoreApplication app(argc, argv);
    int clipCount = 20;
    int rounds = 3;
    int pairs = 8;
    int loadThreads = std::max(1, QThread::idealThreadCount() / 2);
    bool previewsOnly = false;
    if (!readBenchOptions(
            {{"--clips", &clipCount},
             {"--rounds", &rounds},
             {"--pairs", &pairs},
             {"--load-threads", &loadThreads},
             {"--keep-done", nullptr, nullptr, &keepDone},
             {"--previews-only", nullptr, nullptr, &previewsOnly}},
            "bench_encoder [--clips N] [--rounds R] [--pairs P] [--load-threads N] [--keep-done] "
            "[--previews-only]"))
        return 2;

    QList<ClipSpec> clips;
    for (int i = 0; i < clipCount; ++i)
        clips.append(
            {home.filePath(QStringLiteral("in/clip%1.mp4").arg(i, 2, 10, QLatin1Char('0'))),
             QStringLiteral("640x360"), 3, 300 + 10 * i});
    QDir().mkpath(home.filePath(QStringLiteral("in")));
    if (!makeClips(clips)) {
        std::fprintf(stderr, "cannot make the clips with ffmpeg\n");
        return 1;
    }

    // Queued and probed as in the window, before any batch.
    Queue model;
    MediaProbe probe(nullptr, MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                     tools());
    connectProbe(&model, &probe);
    for (const ClipSpec &clip : std::as_const(clips))
        model.append(queueFilesFor(clip.path));
    waitUntil([&] { return probe.pendingCount() == 0; }, 60000);

    ConversionSettings one; // the defaults (H.264 in MP4, AAC), one file at a time
    one.concurrent = Concurrency::One;
    ConversionSettings four = one;
    four.concurrent = Concurrency::Four;

    printMachine(); // before the rounds add their own load
    const auto batch = [&](const ConversionSettings &settings, const QString &tag, bool preview) {
        return [&, settings, tag, preview] {
            return runBatch(model, probe, settings, freshOutput(home, tag), preview);
        };
    };
    const auto checked = [&](const QString &tag, Check check) {
        return [&, tag, check] { return runChecked(model, one, freshOutput(home, tag), check); };
    };
    QList<QList<Run>> overall(3);
    QList<QList<Run>> checks(3);
    if (!previewsOnly) {
        overall = interleaved(
            rounds,
            {[&] { return runPlainLoop(model, one, freshOutput(home, QStringLiteral("plain"))); },
             batch(one, QStringLiteral("one"), true), batch(four, QStringLiteral("four"), true)});
    }
    const QList<QList<Run>> previews =
        interleaved(pairs, {batch(one, QStringLiteral("previews"), true),
                            batch(one, QStringLiteral("bare"), false)});
    if (!previewsOnly) {
        checks = interleaved(pairs, {checked(QStringLiteral("unchecked"), Check::Off),
                                     checked(QStringLiteral("quick"), Check::Quick),
                                     checked(QStringLiteral("full"), Check::Full)});
    }

    // The same pairs beside a load that runs all through the phase, so that what the preview
    // spacing reads of the machine has risen with it.
    QList<QList<Run>> loaded;
    const double loadBefore = machineLoad();
    double loadAfter = 0;
    int spinning = 0;
    {
        CpuLoad load(loadThreads);
        waitUntil([&] { return load.running() == loadThreads; }, 10000);
        spinning = load.running();
        loaded = interleaved(pairs, {batch(one, QStringLiteral("loaded"), true),
                                     batch(one, QStringLiteral("loaded-bare"), false)});
        loadAfter = machineLoad();
    }

    std::printf("clips: %d (640x360, 3 s), default settings; probe helper: %s\n", clipCount,
                tools().probe.isEmpty() ? "none, ffprobe reads the files"
                                        : qPrintable(tools().probe));
    if (!previewsOnly) {
        std::printf("%d rounds interleaved:\n", rounds);
        const QList<Run> &plain = overall.at(0);
        const QList<Run> &single = overall.at(1);
        const QList<Run> &parallel = overall.at(2);
        print("(c) plain sequential ffmpeg loop", plain);
        print("(a) batch, 1 at a time", single);
        print("(b) batch, 4 at once", parallel);
        const double ratioParallel = best(parallel) / best(single);
        const double ratioOverhead = best(single) / best(plain);
        std::printf("ratio (b)/(a) four at once / one at a time: %.3f (goal <= %.2f)\n",
                    ratioParallel, parallelGoal);
        std::printf("ratio (a)/(c) batch / plain loop:           %.3f (goal <= %.2f)\n",
                    ratioOverhead, overheadGoal);
    }
    printPaired("(a)/(d) batch, 1 at a time, previews on / off", "on", previews.at(0), "off",
                previews.at(1), previewGoal);
    if (!previewsOnly) {
        const QList<Run> &unchecked = checks.at(0);
        const QList<Run> &quick = checks.at(1);
        const QList<Run> &full = checks.at(2);
        printPaired("(f)/(e) runner, 1 at a time, quick check / unchecked", "quick", quick,
                    "unchecked", unchecked, 1 + quickCheckGoal);
        printPaired("(g)/(e) runner, 1 at a time, full check / unchecked", "full", full,
                    "unchecked", unchecked, 0);
    }
    std::printf("under load: %d busy threads at normal priority, load average %.2f before, %.2f "
                "after\n",
                spinning, loadBefore, loadAfter);
    printPaired("(h)/(i) the same under load, previews on / off", "on", loaded.at(0), "off",
                loaded.at(1), previewGoal);
    RanWhat ran;
    if (!previewsOnly) {
        expectRan(ran, "(c)", overall.at(0), clipCount, 1);
        expectRan(ran, "(a)", overall.at(1), clipCount, 1);
        expectRan(ran, "(b)", overall.at(2), clipCount, 4);
        expectRan(ran, "(e)", checks.at(0), clipCount, 1);
        expectRan(ran, "(f)", checks.at(1), clipCount, 1);
        expectRan(ran, "(g)", checks.at(2), clipCount, 1);
    }
    expectRan(ran, "(a) beside (d)", previews.at(0), clipCount, 1);
    expectRan(ran, "(d)", previews.at(1), clipCount, 1);
    expectRan(ran, "(h)", loaded.at(0), clipCount, 1);
    expectRan(ran, "(i)", loaded.at(1), clipCount, 1);
    ran.expect("busy threads beside (h) and (i)", loadThreads, spinning);
    ran.expect("probe helper found beside the program", 1, tools().probe.isEmpty() ? 0 : 1);
    printMachine();
    return ran.status();
}
