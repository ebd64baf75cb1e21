#pragma once

#include "core/command/ffmpegargs.h"
#include "core/engine/batchplan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

// The yardstick of the command line benchmarks: the planned files' ffmpeg commands run one after
// another, as a user's shell loop would, timed in wall and processor seconds.
namespace tovana::bench {

// Runs a program to its end with its output thrown away; true when it exited with 0.
inline bool runQuietly(const QString &program, const QStringList &args, const QString &workDir = {})
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(1800000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

// User and system seconds of every finished child process so far (theirs and their children's).
inline double childCpuSeconds()
{
#ifdef Q_OS_WIN
    return 0; // not measured there
#else
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

struct Times {
    double wall = -1; // below 0: the work failed
    double cpu = 0;
};

template <typename Work> Times timed(Work work)
{
    const double cpu = childCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    if (!work())
        return {};
    return {clock.nsecsElapsed() / 1e9, childCpuSeconds() - cpu};
}

// The plain loop over the plan: each file's command as the argument builder makes it without a
// probe, one ffmpeg after the other.
inline Times plainFfmpegLoop(const QList<PlannedFile> &plan)
{
    return timed([&plan] {
        for (const PlannedFile &file : plan) {
            const FfmpegCommand command =
                buildFfmpegCommand(file.settings, file.subtitle, file.input, file.output);
            if (!runQuietly(QStringLiteral("ffmpeg"), command.args, command.workDir))
                return false;
        }
        return true;
    });
}

// Regular files directly in `folder`: what a run wrote there.
inline int filesIn(const QString &folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

} // namespace tovana::bench
