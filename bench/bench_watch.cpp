// tovana-cli --watch on a folder: the time from a file's last write to its encode's start (goal:
// at most the settle time + 2 s), and the watcher's processor use while nothing lands (goal:
// under 1 %). Arguments: [settle seconds, 2] [files, 10] [idle seconds, 60] [files already in
// the folder, 2000].
#include "common/clips.h"
#include "common/machine.h"
#include "common/scratchhome.h"
#include "support/core/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace tovana;

namespace {

// Makes one short clip, fills a folder with empty files, starts the command line program watching
// that folder, then copies the clip in under a new name each round. The program's standard output
// is read as one JSON object per line; waitForEvent takes it from a buffer and a clock that main
// keeps across calls, so arrivals and write times share one time base. Each round waits for its
// file to start and then to finish before the next is written. Afterwards the same process is left
// alone between two readings of its processor ticks, and is then ended.
double argument(int index, double fallback)
{
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const double value = index < args.size() ? args.at(index).toDouble(&ok) : 0;
    return ok ? value : fallback;
}

// Waits for the event of `input` named `event`; its arrival, or -1 when it did not come.
qint64 waitForEvent(QProcess &cli, QByteArray &buffer, const QElapsedTimer &clock,
                    const char *event, const QString &input, int timeoutMs)
{
    const qint64 deadline = clock.elapsed() + timeoutMs;
    while (clock.elapsed() < deadline && cli.state() == QProcess::Running) {
        // No event loop runs here, so this call is what moves the child's output into QProcess;
        // the short wait also lets the deadline and the process state be looked at again.
        cli.waitForReadyRead(5);
        buffer += cli.readAllStandardOutput();
        qsizetype end;
        // Lines that do not match are dropped for good, so events must be awaited in the order
        // they arrive. An unfinished line stays in the buffer for the next round or call.
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QJsonObject e = QJsonDocument::fromJson(buffer.left(end)).object();
            buffer.remove(0, end + 1);
            if (e.value("event") == QLatin1String(event) && e.value("input") == input)
                return clock.elapsed();
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    bench::ScratchHome home;
    QCoreApplication app(argc, argv);
    const double settle = argument(1, 2);
    const int files = int(argument(2, 10));
    const double idleSeconds = argument(3, 60);
    const int present = int(argument(4, 2000));

    const QString in = home.filePath("in");
    const QString out = home.filePath("out");
    QDir().mkpath(in);
    const QString clip = home.filePath("clip.mp4");
    if (!bench::makeClips({{clip, QStringLiteral("160x90"), 0.5}})) {
        std::fprintf(stderr, "could not make the clip\n");
        return 1;
    }
    QFile source(clip);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    // Files the folder already holds and the watch has handled: what its rescans look at.
    for (int i = 0; i < present; ++i) {
        QFile f(in + QStringLiteral("/old%1.txt").arg(i));
        f.open(QIODevice::WriteOnly);
    }

    // Declared after the scratch home, so on an early return it is destroyed first, which kills a
    // running child before its folder is removed.
    QProcess cli;
    cli.setStandardErrorFile(QProcess::nullDevice());
    cli.start(QStringLiteral(TOVANA_CLI_EXECUTABLE),
              {"--watch", in, "-o", out, "--settle", QString::number(settle), "--json", "-j", "1"});
    if (!cli.waitForStarted()) {
        std::fprintf(stderr, "tovana-cli did not start\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray buffer;
    cli.waitForReadyRead(500);

    std::printf("tovana-cli --watch --settle %g, %d files of %lld bytes written in 4 pieces "
                "0.2 s apart, one at a time; %d other files in the folder\n",
                settle, files, qlonglong(bytes.size()), present);
    bench::printMachine();
    QList<double> latencies;
    for (int i = 0; i < files; ++i) {
        const QString path = in + QStringLiteral("/clip%1.mp4").arg(i);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The added 1 makes four pieces cover every byte despite the integer division: 10 bytes
        // give pieces of 3, 3, 3 and 1.
        const qsizetype piece = bytes.size() / 4 + 1;
        for (int p = 0; p < 4; ++p) {
            f.write(bytes.mid(p * piece, piece));
            // Without the flush, QFile could hold a piece in its own buffer and the file would not
            // grow in separate steps.
            f.flush();
            if (p < 3)
                ::usleep(200000);
        }
        f.close();
        const qint64 lastWrite = clock.elapsed();
        // The limit is the settle time plus a minute: 62000 ms for a settle of 2.
        const qint64 started =
            waitForEvent(cli, buffer, clock, "started", path, int(settle * 1000) + 60000);
        if (started < 0) {
            std::fprintf(stderr, "%s never started\n", qPrintable(path));
            return 1;
        }
        latencies << (started - lastWrite) / 1000.0;
        // With one job at a time, an encode still running would delay the next file's start and
        // inflate its latency.
        waitForEvent(cli, buffer, clock, "finished", path, 60000);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("last write to encode start: min %.2f s, median %.2f s, max %.2f s (goal <= %.1f "
                "s: %s)\n",
                latencies.first(), latencies.at(latencies.size() / 2), latencies.last(), settle + 2,
                latencies.last() <= settle + 2 ? "met" : "NOT met");

    // Idle: nothing lands; a rescan (every 60 s) may fall into the window.
    const qint64 pid = cli.processId();
    const auto before = test::processInfo(pid);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < qint64(idleSeconds * 1000)) {
        cli.waitForReadyRead(1000);
        cli.readAllStandardOutput();
    }
    const auto after = test::processInfo(pid);
    if (!before || !after) {
        std::fprintf(stderr, "could not read the process's processor time\n");
        return 1;
    }
    bench::printMachine(); // over the idle minute
    // Ticks become seconds by the system's tick rate: at 100 per second, 30 ticks are 0.3 s, or
    // 0.5 % of 60 s.
    const double cpuSeconds = double(after->cpuTicks - before->cpuTicks) / ::sysconf(_SC_CLK_TCK);
    const double percent = cpuSeconds / (idle.elapsed() / 1000.0) * 100;
    std::printf("idle for %.0f s: %.3f s of processor time, %.3f %% (goal < 1 %%: %s)\n",
                idle.elapsed() / 1000.0, cpuSeconds, percent, percent < 1 ? "met" : "NOT met");
    ::kill(pid_t(pid), SIGTERM);
    cli.waitForFinished(30000);
    return 0;
}
