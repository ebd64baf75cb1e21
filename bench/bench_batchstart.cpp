// From the press of the start button to the first running ffmpeg, with N distinct files queued in
// the real window (N from the command line, 1,000 when not given): the longest the event loop went
// without a turn, the time to the first encode and the peak memory. Right after queueing (the
// probes still at work), and, up to 5,000 files, once more with every file probed.
//   bench_batchstart [N] [--rounds R] [--one-clip]
// Every round is a press in the same window, cleared ("모두 제거") and filled again before it, so
// the rounds after the first are the later presses of a window in use (R is 3 unless given).
// Each round's figures (its own peak memory too) stand next to their goals with the load they ran
// under, and the worst of the later presses is printed apart; a run whose queue or batch did not
// hold the N distinct files, or whose clear left rows behind, says MISMATCH and fails. --one-clip
// names one clip N times through links (the queue rightly holds it once), so the run fails: it
// shows that a set-up that did not happen is caught.
#include "common/clips.h"
#include "common/machine.h"
#include "common/memory.h"
#include "common/ranwhat.h"
#include "common/scratchhome.h"
#include "common/stallmeter.h"
#include "common/startup.h"
#include "common/wait.h"
#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "gui/batch/batchcontroller.h"
#include "gui/window/mainwindow.h"
#include "support/gui/mainwindowprobe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <optional>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr double stallGoalMs = 100;
constexpr double firstEncodeGoalMs = 1000;
constexpr double memoryGoalMegabytes = 1024;
constexpr int probedPhaseLimit = 5000; // probing every file of a longer queue takes minutes

struct Request {
    int files = 1000;
    int rounds = 3;
    bool oneClip = false;
};

std::optional<Request> parseRequest(const QStringList &args)
{
    Request request;
    for (int i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args.at(i) == QLatin1String("--one-clip"))
            request.oneClip = true;
        else if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            request.rounds = args.at(++i).toInt(&ok);
        else
            request.files = args.at(i).toInt(&ok);
        if (!ok || request.files < 1 || request.rounds < 1)
            return std::nullopt;
    }
    return request;
}

// N files in `folder`: byte copies of the clip (each its own file), or links to it.
bool makeFiles(const QString &clip, const QString &folder, const Request &request)
{
    QFile source(clip);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    for (int i = 0; i < request.files; ++i) {
        const QString name =
            QDir(folder).filePath(QStringLiteral("clip%1.mp4").arg(i, 6, 10, QLatin1Char('0')));
        if (request.oneClip) {
            if (!QFile::link(clip, name))
                return false;
            continue;
        }
        QFile copy(name);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

struct StartFigures {
    double startBatchMs = 0; // the call itself
    double stallMs = 0;      // longest event-loop gap from the press to the first encode
    double firstEncodeMs = -1;
    int queued = 0;
    int started = 0;       // files that began encoding before the cancel
    int inBatch = -1;      // the batch's files, as its first start told them
    QByteArray load;       // the load average when the first file started
    int leftByClear = 0;   // rows the clear before the round left in the queue
    double clearedMb = -1; // resident memory once the clear before the round settled
    double peakMb = -1;    // the peak from that clear to the end of the round
};

// Presses start, waits for the first file to start (the session marks its row as running when
// the runner reports fileStarted), then cancels the batch.
StartFigures pressStart(MainWindowProbe &window)
{
    // Each start writes into a folder of its own: outputs an earlier round finished would
    // otherwise bring up the question about existing files, and nobody answers it here.
    static const QString first = window.outputDirEdit()->text();
    static int starts = 0;
    window.outputDirEdit()->setText(first + QLatin1Char('-') + QString::number(++starts));
    Queue *model = window.queueModel();
    StartFigures figures;
    QElapsedTimer sincePress;
    const auto watch = QObject::connect(model, &Queue::changed, [&](quint64 id) {
        if (figures.firstEncodeMs < 0 && model->find(id)->status == QueueStatus::Running)
            figures.firstEncodeMs = sincePress.nsecsElapsed() / 1e6;
    });
    QMetaObject::Connection total;
    const auto followSession = QObject::connect(
        window.batch(), &BatchController::aboutToRun, [&](const QList<PlannedFile> &) {
            if (total || !window.session())
                return;
            total = QObject::connect(window.session(), &BatchSession::fileStarted,
                                     [&](quint64, int, int files) {
                                         if (figures.inBatch < 0) {
                                             figures.inBatch = files;
                                             figures.load = loadAverage();
                                         }
                                     });
        });
    StallMeter meter;
    meter.restart();
    sincePress.start();
    window.startBatch();
    figures.startBatchMs = sincePress.nsecsElapsed() / 1e6;
    waitUntil([&] { return figures.firstEncodeMs >= 0; }, 60000);
    meter.stop();
    figures.stallMs = meter.longestStall();
    QObject::disconnect(watch);
    QObject::disconnect(followSession);
    QObject::disconnect(total);
    if (window.session())
        window.session()->cancel();
    waitUntil([&] { return !window.batchRunning(); }, 10000);
    figures.queued = model->count();
    for (int row = 0; row < model->count(); ++row) {
        const QueueStatus status = model->at(row).status;
        figures.started += status != QueueStatus::Waiting && status != QueueStatus::Skipped;
    }
    return figures;
}

// Clears the queue as the user does, lets what the clear posted run, then fills it again.
void queueFolder(MainWindowProbe &window, const QString &folder, StartFigures *figures = nullptr)
{
    resetPeakResident();
    window.clearQueue();
    spin(50);
    if (figures) {
        figures->leftByClear = window.queueModel()->count();
        figures->clearedMb = residentMegabytes();
    }
    QElapsedTimer clock;
    clock.start();
    window.w.addPath(folder);
    // A long folder goes in a part a turn; the start is pressed on the whole queue.
    waitUntil([&] { return !window.w.isAddingFiles(); }, 120000);
    std::printf("  queued %d files in %.1f ms\n", window.queueModel()->count(),
                clock.nsecsElapsed() / 1e6);
}

void print(const char *label, const StartFigures &f)
{
    std::printf("  %-10s startBatch %6.1f ms | longest stall %6.1f ms (goal <= %.0f) | first "
                "encode %7.1f ms (goal <= %.0f) | %d queued, %d in the batch, %d started | "
                "load %s\n",
                label, f.startBatchMs, f.stallMs, stallGoalMs, f.firstEncodeMs, firstEncodeGoalMs,
                f.queued, f.inBatch, f.started, f.load.constData());
    if (f.peakMb >= 0)
        std::printf("  %-10s memory: %.1f MB after the clear, peak %.1f MB (goal <= %.0f, ratio "
                    "%.2f)\n",
                    "", f.clearedMb, f.peakMb, memoryGoalMegabytes, f.peakMb / memoryGoalMegabytes);
}

void check(RanWhat &ran, const Request &request, const QList<StartFigures> &runs)
{
    for (const StartFigures &f : runs) {
        ran.expect("rows left by the clear", 0, f.leftByClear);
        ran.expect("files queued", request.files, f.queued);
        ran.expect("files in the batch", request.files, f.inBatch);
        ran.expectAtLeast("files encoding", 1, f.started);
    }
}

// `from`: the first round counted (1: the later presses alone).
void printWorst(const char *label, const QList<StartFigures> &runs, qsizetype from = 0)
{
    if (from >= runs.size())
        return;
    double stall = 0;
    double first = 0;
    double peak = 0;
    for (const StartFigures &f : runs.mid(from)) {
        stall = std::max(stall, f.stallMs);
        // A run that never got there is off the scale.
        first = std::max(first, f.firstEncodeMs < 0 ? 1e9 : f.firstEncodeMs);
        peak = std::max(peak, f.peakMb);
    }
    std::printf("  %s: longest stall %.1f ms (goal <= %.0f ms, ratio %.2f), first encode "
                "%.1f ms (goal <= %.0f ms, ratio %.2f)",
                label, stall, stallGoalMs, stall / stallGoalMs, first, firstEncodeGoalMs,
                first / firstEncodeGoalMs);
    if (peak > 0)
        std::printf(", peak memory %.1f MB (goal <= %.0f MB, ratio %.2f)", peak,
                    memoryGoalMegabytes, peak / memoryGoalMegabytes);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    home.quietWindow();
    const std::optional<Request> request = parseRequest(QCoreApplication::arguments());
    if (!request) {
        std::fprintf(stderr, "usage: bench_batchstart [N] [--rounds R] [--one-clip]\n");
        return 2;
    }

    const QString folder = home.filePath(QStringLiteral("clips"));
    const QString clip = home.filePath(QStringLiteral("clip.mp4"));
    QDir().mkpath(folder);
    if (!makeClips({{clip, QStringLiteral("64x36"), 0.4, 440}})) {
        std::fprintf(stderr, "cannot make a clip with ffmpeg\n");
        return 1;
    }
    if (!makeFiles(clip, folder, *request)) {
        std::fprintf(stderr, "cannot make the files in %s\n", qPrintable(folder));
        return 1;
    }

    MainWindow w;
    MainWindowProbe window(w);
    window.outputDirEdit()->setText(home.filePath(QStringLiteral("out")));
    showAndSettle(w);

    printMachine();
    std::printf("asked: %d files (%s of a 0.4 s 64x36 clip), %d rounds\n", request->files,
                request->oneClip ? "links to one copy" : "distinct copies", request->rounds);
    RanWhat ran;

    std::printf("right after queueing, probes still running:\n");
    QList<StartFigures> fresh;
    for (int r = 0; r < request->rounds; ++r) {
        StartFigures set;
        queueFolder(window, folder, &set);
        StartFigures f = pressStart(window);
        f.leftByClear = set.leftByClear;
        f.clearedMb = set.clearedMb;
        f.peakMb = peakResidentMegabytes();
        fresh << f;
        print(qPrintable(QStringLiteral("round %1").arg(r + 1)), fresh.last());
    }
    printWorst("worst", fresh);
    printWorst("worst of the later presses", fresh, 1);
    check(ran, *request, fresh);

    if (request->files <= probedPhaseLimit) {
        std::printf("after every probe finished:\n");
        StartFigures set;
        queueFolder(window, folder, &set);
        QElapsedTimer probing;
        probing.start();
        waitUntil([&] { return window.mediaProbe()->pendingCount() == 0; }, 300000);
        std::printf("  (probing all %d took %.0f ms)\n", window.queueModel()->count(),
                    probing.nsecsElapsed() / 1e6);
        QList<StartFigures> probed;
        for (int r = 0; r < request->rounds; ++r) {
            StartFigures f = pressStart(window);
            f.leftByClear = set.leftByClear;
            f.clearedMb = set.clearedMb;
            f.peakMb = peakResidentMegabytes(); // since the clear before the probes
            probed << f;
            print(qPrintable(QStringLiteral("round %1").arg(r + 1)), probed.last());
        }
        printWorst("worst", probed);
        check(ran, *request, probed);
    } else {
        std::printf("(every file probed: left out above %d files)\n", probedPhaseLimit);
    }
    double peak = peakResidentMegabytes();
    for (const StartFigures &f : fresh)
        peak = std::max(peak, f.peakMb);
    std::printf("peak memory of any round %.1f MB (goal <= %.0f MB, ratio %.2f)\n", peak,
                memoryGoalMegabytes, peak / memoryGoalMegabytes);
    printMachine(); // the load it ran under, at the end too
    return ran.status();
}
