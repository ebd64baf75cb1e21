// From the start of a process to the first paint of its window, each start a process of its own
// on the offscreen platform: (a) a bare QMainWindow holding a six-tab QTabWidget (the settings
// panel's number of tabs), (b) the built program with nothing stored, (c) the built program with a
// kept queue of N distinct files (1,000 when not given) and stored last settings. Several rounds,
// interleaved (every other round in the opposite order); min and median of each, and the
// program's differences from (a) beside the goals, with the load the rounds ran under.
// The kept rows may arrive after the first paint; when they are all in place is printed too.
//   bench_startup [N] [--rounds R] [--no-kept-queue]
// --no-kept-queue writes no queue before (c), so the window shows no rows: it shows that a
// set-up that did not happen is caught.
#include "common/clips.h"
#include "common/machine.h"
#include "common/ranwhat.h"
#include "common/scratchhome.h"
#include "core/queue/activitylog.h"
#include "core/queue/queuestore.h"
#include "core/queue/storedqueue.h"
#include "core/settings/conversionsettings.h"
#include "core/settings/settingsstore.h"
#include "core/settings/snapshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

using namespace tovana;
using namespace tovana::bench;

namespace {

constexpr double emptyGoalMs = 40; // (b) − (a)
constexpr double keptGoalMs = 100; // (c) − (a)
constexpr int bareTabs = 6;

struct Request {
    int files = 1000;
    int rounds = 15;
    bool keptQueue = true;
};

std::optional<Request> parseRequest(const QStringList &args)
{
    Request request;
    for (int i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args.at(i) == QLatin1String("--no-kept-queue"))
            request.keptQueue = false;
        else if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            request.rounds = args.at(++i).toInt(&ok);
        else
            request.files = args.at(i).toInt(&ok);
        if (!ok || request.files < 1 || request.rounds < 1)
            return std::nullopt;
    }
    return request;
}

// (a): the window a Qt program shows at the least, with as many tabs as the settings panel.
int runBareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *tabs = new QTabWidget;
    for (int i = 0; i < bareTabs; ++i)
        tabs->addTab(new QWidget, QStringLiteral("탭 %1").arg(i + 1));
    window.setCentralWidget(tabs);
    window.resize(1100, 760);
    window.show();
    return app.exec();
}

struct Start {
    double app = -1;   // the application object made
    double paint = -1; // the window's first paint event
    double frame = -1; // that first picture done
    int rowsAtPaint = 0;
    int rows = 0;
    double rowsAt = -1; // every asked row in the table
    double cpu = -1;    // processor time used by the first picture
};

// One start, timed from just before the process starts (see firstpaint/firstpaintprobe.cpp).
std::optional<Start> startOnce(const QString &program, const QStringList &args, int rows,
                               const QString &report)
{
    QFile::remove(report);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TOVANA_FIRST_PAINT_PROBE));
    env.insert(QStringLiteral("TOVANA_FIRST_PAINT"), report);
    env.insert(QStringLiteral("TOVANA_FIRST_PAINT_ROWS"), QString::number(rows));
    const qint64 t0 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    env.insert(QStringLiteral("TOVANA_FIRST_PAINT_T0"), QString::number(t0));
    process.setProcessEnvironment(env);
    process.start(program, args);
    const bool ended = process.waitForFinished(60000);
    // What the child said, less the offscreen platform's note that comes with every window.
    for (const QByteArray &line : process.readAllStandardError().split('\n')) {
        if (!line.isEmpty() && !line.contains("propagateSizeHints"))
            std::fprintf(stderr, "%s\n", line.constData());
    }
    if (!ended || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> f = file.readAll().trimmed().split(' ');
    if (f.size() != 7)
        return std::nullopt;
    return Start{f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toInt(),
                 f[4].toInt(),    f[5].toDouble(), f[6].toDouble()};
}

// N byte copies of one small clip, each a file of its own, and the queue that keeps them as the
// window keeps its queue; empty when a copy cannot be made.
QByteArray makeKeptQueue(const QString &clip, const QString &folder, int files)
{
    QFile source(clip);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = source.readAll();
    QList<QByteArray> stored;
    for (int i = 0; i < files; ++i) {
        QueueItem item;
        item.path =
            QDir(folder).filePath(QStringLiteral("clip%1.mp4").arg(i, 6, 10, QLatin1Char('0')));
        QFile copy(item.path);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            return {};
        stored << storedFile(item);
    }
    return storedQueueText(stored);
}

bool writeStore(const QByteArray &text)
{
    const QString path = QueueStore::defaultPath();
    QDir().mkpath(QFileInfo(path).path());
    QFile queue(path);
    return queue.open(QIODevice::WriteOnly) && queue.write(text) == text.size();
}

void removeStore()
{
    QFile::remove(QueueStore::defaultPath());
    QFile::remove(activityLogPath());
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double minimum(const QList<double> &values)
{
    return values.isEmpty() ? -1 : *std::min_element(values.begin(), values.end());
}

struct Series {
    const char *label;
    QList<double> app, frame, rowsAt, cpu;
    void add(const Start &start, bool withRows = false)
    {
        app << start.app;
        frame << start.frame;
        cpu << start.cpu;
        if (withRows && start.rowsAt >= 0)
            rowsAt << start.rowsAt;
    }
};

void print(const Series &s)
{
    std::printf("  %-30s first picture min %6.1f ms, median %6.1f ms | processor time median "
                "%6.1f ms | application object median %5.1f ms",
                s.label, minimum(s.frame), median(s.frame), median(s.cpu), median(s.app));
    if (!s.rowsAt.isEmpty())
        std::printf(" | rows in place median %6.1f ms", median(s.rowsAt));
    std::printf("\n");
}

void printDifference(const char *label, const Series &s, const Series &bare, double goal)
{
    const double byMedian = median(s.frame) - median(bare.frame);
    const double byMin = minimum(s.frame) - minimum(bare.frame);
    const double byCpu = median(s.cpu) - median(bare.cpu);
    std::printf("  %s: median %+.1f ms, min %+.1f ms, processor time median %+.1f ms (goal <= "
                "%.0f ms: %s by median, %s by min; ratio %.2f by median, %.2f by min; load "
                "average %s)\n",
                label, byMedian, byMin, byCpu, goal, byMedian <= goal ? "met" : "NOT met",
                byMin <= goal ? "met" : "NOT met", byMedian / goal, byMin / goal,
                loadAverage().constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare-window") == 0)
        return runBareWindow(argc, argv);

    ScratchHome home;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tovana")); // the program's store
    home.quietWindow();
    const std::optional<Request> request = parseRequest(QCoreApplication::arguments());
    if (!request) {
        std::fprintf(stderr, "usage: bench_startup [N] [--rounds R] [--no-kept-queue]\n");
        return 2;
    }
    const QString clip = home.filePath(QStringLiteral("clip.mp4"));
    const QString folder = home.filePath(QStringLiteral("kept"));
    QDir().mkpath(folder);
    if (!makeClips({{clip, QStringLiteral("64x36"), 0.4, 440}})) {
        std::fprintf(stderr, "cannot make a clip with ffmpeg\n");
        return 1;
    }
    const QString report = home.filePath(QStringLiteral("first-paint.txt"));
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QStringLiteral(TOVANA_APP_EXECUTABLE);
    const QString keptSettings = snapshotToJson(toSnapshot(ConversionSettings{}));

    printMachine();
    std::printf("asked: %d rounds of (a) a bare QMainWindow with %d tabs, (b) the program with "
                "nothing stored, (c) the program with %d kept files (%s of a 0.4 s 64x36 "
                "clip) and stored last settings; offscreen, one process per start\n",
                request->rounds, bareTabs, request->files,
                request->keptQueue ? "distinct copies" : "NOT written");
    RanWhat ran;
    Series bare{"(a) bare tabbed QMainWindow", {}, {}, {}, {}};
    Series empty{"(b) Tovana, nothing stored", {}, {}, {}, {}};
    Series kept{"(c) Tovana, kept queue", {}, {}, {}, {}};
    const QByteArray keptQueue = makeKeptQueue(clip, folder, request->files);
    if (keptQueue.isEmpty()) {
        std::fprintf(stderr, "cannot make the kept files in %s\n", qPrintable(folder));
        return 1;
    }
    int painted = 0;
    QList<double> loads;
    const auto startBare = [&] {
        if (const auto a = startOnce(self, {QStringLiteral("--bare-window")}, 0, report)) {
            bare.add(*a);
            painted += a->frame >= 0;
        }
    };
    const auto startEmpty = [&] {
        removeStore();
        storeLastSettings(QString());
        if (const auto b = startOnce(program, {}, 0, report)) {
            empty.add(*b);
            painted += b->frame >= 0;
            ran.expect("rows shown with nothing stored", 0, b->rows);
        }
    };
    const auto startKept = [&](int round) {
        removeStore();
        if (request->keptQueue && !writeStore(keptQueue))
            return false;
        storeLastSettings(keptSettings);
        if (const auto c = startOnce(program, {}, request->files, report)) {
            kept.add(*c, true);
            painted += c->frame >= 0;
            ran.expect("kept rows shown", request->files, c->rows);
            if (round == 0)
                std::printf("  (c) rows at the first paint: %d of %d\n", c->rowsAtPaint, c->rows);
        }
        return true;
    };
    for (int round = 0; round < request->rounds; ++round) {
        loads << loadAverage().toDouble();
        // Every other round the other way round, so a load that rises or falls over a round
        // weighs on each start alike.
        const bool forward = round % 2 == 0;
        if (forward) {
            startBare();
            startEmpty();
        }
        if (!startKept(round)) {
            std::fprintf(stderr, "cannot write the kept queue\n");
            return 1;
        }
        if (!forward) {
            startEmpty();
            startBare();
        }
    }
    std::printf("times from just before the process started:\n");
    print(bare);
    print(empty);
    print(kept);
    printDifference("(b) - (a)", empty, bare, emptyGoalMs);
    printDifference("(c) - (a)", kept, bare, keptGoalMs);
    std::printf("load average at the rounds' starts: min %.2f, median %.2f, max %.2f\n",
                minimum(loads), median(loads), *std::max_element(loads.begin(), loads.end()));
    ran.expect("first pictures painted", 3LL * request->rounds, painted);
    printMachine(); // the load it ran under, at the end too
    return ran.status();
}
