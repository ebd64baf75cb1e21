/*
 * Runs batches of external processes side by side and gathers their exit state and output. The
 * three public functions turn their input into jobs and pass them to runAll, which blocks in a
 * local event loop while jobs that end make room for the next ones; then they convert the raw
 * outputs. Results are matched to inputs by index, so the job and output lists keep the order of
 * the input.
 */
#include "support/core/parallelrun.h"

#include "core/media/tools.h"

#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <memory>

namespace tovana::test {

namespace {

struct Job {
    QString program;
    QStringList args;
    QString workDir;
};

struct Output {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

// Runs the jobs with at most as many at once as there are cores, inside a local event loop.
QList<Output> runAll(const QList<Job> &jobs, int timeoutMs)
{
    QList<Output> outputs(jobs.size());
    const int parallel = std::max(QThread::idealThreadCount(), 2);
    int next = 0;
    int running = 0;
    QEventLoop loop;
    // A std::function because done calls it again from inside: with 10 jobs and 4 allowed at once,
    // 4 start here and each end lets the next one in.
    std::function<void()> startMore = [&] {
        while (running < parallel && next < jobs.size()) {
            const int index = next++;
            auto *process = new QProcess;
            auto *deadline = new QTimer(process);
            deadline->setSingleShot(true);
            ++running;
            const auto done = [&, index, process](bool ok) {
                outputs[index] = {ok, process->readAllStandardOutput(),
                                  process->readAllStandardError()};
                process->disconnect();
                // Deleted later, as done runs inside a signal of the process or of its timer; the
                // timer goes with the process as its child.
                process->deleteLater();
                --running;
                startMore();
                if (running == 0 && next >= jobs.size())
                    loop.quit();
            };
            QObject::connect(process, &QProcess::finished, process,
                             [process, done](int code, QProcess::ExitStatus status) {
                                 Q_UNUSED(process);
                                 done(status == QProcess::NormalExit && code == 0);
                             });
            // A program that cannot start never emits finished, so it is reported here; a crash
            // emits both signals and is left to finished.
            QObject::connect(process, &QProcess::errorOccurred, process,
                             [done](QProcess::ProcessError e) {
                                 if (e == QProcess::FailedToStart)
                                     done(false);
                             });
            QObject::connect(deadline, &QTimer::timeout, process, [process, done] {
                process->kill();
                process->waitForFinished(1000);
                done(false);
            });
            process->setWorkingDirectory(jobs.at(index).workDir);
            // The limit counts for each process from its own start, not for the whole batch.
            deadline->start(timeoutMs);
            process->start(jobs.at(index).program, jobs.at(index).args, QIODevice::ReadOnly);
        }
    };
    // Without jobs nothing would ever quit the loop.
    if (jobs.isEmpty())
        return outputs;
    // Started from within the loop, because a quit before exec would be lost.
    QTimer::singleShot(0, &loop, startMore);
    loop.exec();
    return outputs;
}

} // namespace

QList<ConversionRun> runConversions(const QList<FfmpegCommand> &commands, int timeoutMs)
{
    QList<Job> jobs;
    for (const FfmpegCommand &c : commands)
        jobs.append({ffmpegPath(), c.args, c.workDir});
    const QList<Output> outputs = runAll(jobs, timeoutMs);
    QList<ConversionRun> runs;
    for (int i = 0; i < outputs.size(); ++i) {
        ConversionRun run;
        run.ok = outputs.at(i).ok;
        run.progress = outputs.at(i).out;
        run.log = commands.at(i).args.join(QLatin1Char(' ')) + QLatin1Char('\n') +
                  QString::fromUtf8(outputs.at(i).err.right(2000));
        runs.append(run);
    }
    return runs;
}

QString runFfmpegAll(const QList<QStringList> &argLists, int timeoutMs)
{
    QList<Job> jobs;
    for (const QStringList &args : argLists)
        jobs.append({ffmpegPath(), QStringList{"-y", "-v", "error", "-nostdin"} + args, {}});
    const QList<Output> outputs = runAll(jobs, timeoutMs);
    // Goes by list order, so the failure reported is the first in argLists, not the first in time.
    for (int i = 0; i < outputs.size(); ++i) {
        if (!outputs.at(i).ok)
            return argLists.at(i).join(QLatin1Char(' ')) + QLatin1Char('\n') +
                   QString::fromUtf8(outputs.at(i).err.right(1500));
    }
    return {};
}

QList<std::optional<MediaInfo>> probeAll(const QStringList &paths)
{
    QList<Job> jobs;
    for (const QString &path : paths)
        jobs.append({ffprobePath(), mediaProbeArgs(path), {}});
    const QList<Output> outputs = runAll(jobs, 30000);
    QList<std::optional<MediaInfo>> infos;
    // A failed probe still takes its place in the list, so infos.at(i) belongs to paths.at(i).
    for (const Output &o : outputs) {
        MediaInfo info;
        if (o.ok && parseMediaInfo(o.out, &info))
            infos.append(info);
        else
            infos.append(std::nullopt);
    }
    return infos;
}

} // namespace tovana::test
