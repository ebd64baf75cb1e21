// 20 short clips with the same settings four ways: a batch one file at a time, a batch of four
// at once (both with the previews the app makes: the source frame and a one-frame encode of the
// job's own chain, decoded back), a batch one at a time without previews, and the same ffmpeg
// argument lists run one after another in a plain loop. The rounds interleave them, so a busy
// machine slows all of them alike; the best of each is compared. Three more runs of the same jobs
// one at a time without previews weigh the check every output gets before it takes its name:
// unchecked, the quick check (ffprobe, beside the next encode) and the full check (every frame
// decoded). Then, with a CPU load beside (half the cores, or N, kept busy by threads at normal
// priority for the whole phase, started and stopped here), the batch one at a time with and
// without previews again, interleaved. Every leg prints the files it encoded and the files it ran
// at once.
//   bench_encoder [--clips N] [--rounds R] [--load-threads N] [--keep-done]
// --keep-done leaves the rows of one round done for the next, which then converts nothing: the
// run fails, showing that a set-up that did not happen is caught.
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
        BatchSession session(&model, &probe);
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
        p.start(ffmpegPath(), job.args, QIODevice::ReadWrite);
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
    BatchRunner runner;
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

// The median of each round's a / b: the two ran back to back, so a load that comes and goes
// between rounds weighs less in it than in the best of each.
double pairedMedian(const QList<Run> &a, const QList<Run> &b)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios << a.at(i).seconds / b.at(i).seconds;
    std::sort(ratios.begin(), ratios.end());
    const qsizetype n = ratios.size();
    return n == 0 ? 0 : n % 2 ? ratios.at(n / 2) : (ratios.at(n / 2 - 1) + ratios.at(n / 2)) / 2;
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

} // namespace

int main(int argc, char **argv)
{
    ScratchHome home;
    QCoreApplication app(argc, argv);
    int clipCount = 20;
    int rounds = 3;
    int loadThreads = std::max(1, QThread::idealThreadCount() / 2);
    if (!readBenchOptions(
            {{"--clips", &clipCount},
             {"--rounds", &rounds},
             {"--load-threads", &loadThreads},
             {"--keep-done", nullptr, nullptr, &keepDone}},
            "bench_encoder [--clips N] [--rounds R] [--load-threads N] [--keep-done]"))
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
    MediaProbe probe;
    connectProbe(&model, &probe);
    for (const ClipSpec &clip : std::as_const(clips))
        model.append(queueFilesFor(clip.path));
    waitUntil([&] { return probe.pendingCount() == 0; }, 60000);

    ConversionSettings one; // the defaults (H.264 in MP4, AAC), one file at a time
    one.concurrent = Concurrency::One;
    ConversionSettings four = one;
    four.concurrent = Concurrency::Four;

    printMachine(); // before the rounds add their own load
    QList<Run> plain;
    QList<Run> single;
    QList<Run> parallel;
    QList<Run> bare;
    QList<Run> unchecked;
    QList<Run> quick;
    QList<Run> full;
    for (int r = 0; r < rounds; ++r) {
        // A different one goes first each round.
        for (int k = 0; k < 7; ++k) {
            switch ((r + k) % 7) {
            case 0:
                plain << runPlainLoop(model, one, freshOutput(home, QStringLiteral("plain")));
                break;
            case 1:
                single << runBatch(model, probe, one, freshOutput(home, QStringLiteral("one")));
                break;
            case 2:
                parallel << runBatch(model, probe, four, freshOutput(home, QStringLiteral("four")));
                break;
            case 3:
                bare << runBatch(model, probe, one, freshOutput(home, QStringLiteral("bare")),
                                 false);
                break;
            case 4:
                unchecked << runChecked(model, one, freshOutput(home, QStringLiteral("unchecked")),
                                        Check::Off);
                break;
            case 5:
                quick << runChecked(model, one, freshOutput(home, QStringLiteral("quick")),
                                    Check::Quick);
                break;
            case 6:
                full << runChecked(model, one, freshOutput(home, QStringLiteral("full")),
                                   Check::Full);
                break;
            }
        }
    }

    // The same batch with and without previews beside a load that runs all through the phase, so
    // that the load average the preview spacing reads has risen with it.
    QList<Run> loadedPreview;
    QList<Run> loadedBare;
    const double loadBefore = machineLoad();
    double loadAfter = 0;
    int spinning = 0;
    {
        CpuLoad load(loadThreads);
        waitUntil([&] { return load.running() == loadThreads; }, 10000);
        spinning = load.running();
        for (int r = 0; r < rounds; ++r) {
            for (int k = 0; k < 2; ++k) {
                const bool preview = (r + k) % 2 == 0;
                (preview ? loadedPreview : loadedBare)
                    << runBatch(model, probe, one,
                                freshOutput(home, preview ? QStringLiteral("loaded")
                                                          : QStringLiteral("loaded-bare")),
                                preview);
            }
        }
        loadAfter = machineLoad();
    }

    std::printf("clips: %d (640x360, 3 s), default settings, %d rounds interleaved\n", clipCount,
                rounds);
    print("(c) plain sequential ffmpeg loop", plain);
    print("(a) batch, 1 at a time", single);
    print("(b) batch, 4 at once", parallel);
    print("(d) batch, 1 at a time, no previews", bare);
    print("(e) runner, 1 at a time, unchecked", unchecked);
    print("(f) runner, 1 at a time, quick check", quick);
    print("(g) runner, 1 at a time, full check", full);
    std::printf("under load: %d busy threads at normal priority, load average %.2f before, %.2f "
                "after\n",
                spinning, loadBefore, loadAfter);
    print("(h) batch, 1 at a time, under load", loadedPreview);
    print("(i) (h) without previews", loadedBare);
    const double quickShare = best(quick) / best(unchecked) - 1;
    std::printf("quick check: (f)/(e) - 1:                  %+.4f (goal < %.2f)\n", quickShare,
                quickCheckGoal);
    std::printf("full check:  (g)/(e) - 1:                  %+.4f\n",
                best(full) / best(unchecked) - 1);
    const double ratioParallel = best(parallel) / best(single);
    const double ratioOverhead = best(single) / best(plain);
    const double ratioPreview = best(single) / best(bare);
    const double ratioLoaded = best(loadedPreview) / best(loadedBare);
    RanWhat ran;
    expectRan(ran, "(c)", plain, clipCount, 1);
    expectRan(ran, "(a)", single, clipCount, 1);
    expectRan(ran, "(b)", parallel, clipCount, 4);
    expectRan(ran, "(d)", bare, clipCount, 1);
    expectRan(ran, "(e)", unchecked, clipCount, 1);
    expectRan(ran, "(f)", quick, clipCount, 1);
    expectRan(ran, "(g)", full, clipCount, 1);
    expectRan(ran, "(h)", loadedPreview, clipCount, 1);
    expectRan(ran, "(i)", loadedBare, clipCount, 1);
    ran.expect("busy threads beside (h) and (i)", loadThreads, spinning);
    std::printf("ratio (b)/(a) four at once / one at a time: %.3f (goal <= %.2f)\n", ratioParallel,
                parallelGoal);
    std::printf("ratio (a)/(c) batch / plain loop:           %.3f (goal <= %.2f)\n", ratioOverhead,
                overheadGoal);
    std::printf("ratio (a)/(d) previews on / off:            %.3f (goal <= %.2f)\n", ratioPreview,
                previewGoal);
    std::printf("ratio (h)/(i) previews on / off under load: %.3f (goal <= %.2f)\n", ratioLoaded,
                previewGoal);
    std::printf("  median of the rounds' (h)/(i):            %.3f (goal <= %.2f)\n",
                pairedMedian(loadedPreview, loadedBare), previewGoal);
    printMachine();
    return ran.status();
}
