#pragma once

#include "common/plainloop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <algorithm>

// What a program really ran: its ffmpeg children as Linux's /proc shows them while it runs (how
// many, how many at once, their "-threads", nice value and arguments, how long they ran), so a
// benchmark reports what it timed, not what it meant to time.
namespace tovana::bench {

struct ChildEncodes {
    int encodes = 0;         // ffmpeg children seen
    int mostAtOnce = 0;      // of them alive together, at most
    QSet<QString> threads;   // each one's "-threads" value; "" for none
    QStringList firstArgs;   // the first one's arguments
    QSet<int> nices;         // each one's nice value
    double aliveSeconds = 0; // wall time with at least one of them running
};

namespace detail {

// The children of every thread of `pid` (a process forks from whichever thread starts it).
inline QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + '/' + task + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().simplified().split(' ')) {
            if (!child.isEmpty())
                children << child.toLongLong();
        }
    }
    return children;
}

inline QStringList commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QStringList args;
    if (!file.open(QIODevice::ReadOnly))
        return args;
    for (const QByteArray &arg : file.readAll().split('\0'))
        args << QString::fromLocal8Bit(arg);
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return args;
}

// The nice value from /proc/<pid>/stat (its 19th field, counted after the parenthesised name,
// which may hold spaces); 0 when it cannot be read.
inline int niceOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields.at(16).toInt() : 0;
}

} // namespace detail

// Runs the program to its end with its output thrown away, looking at it and its children every
// 10 ms (the program itself counts when it is an ffmpeg); true when it exited with 0. The time an
// ffmpeg runs is counted to the look that finds none, so it is 10 ms coarse at each end.
inline bool runWatchingEncodes(const QString &program, const QStringList &args, ChildEncodes *seen,
                               const QString &workDir = {})
{
    QSet<qint64> known;
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted())
        return false;
    const qint64 pid = p.processId();
    QElapsedTimer clock;
    clock.start();
    qint64 aliveSinceNs = -1;
    const auto noteAlive = [&](bool alive) {
        if (alive && aliveSinceNs < 0)
            aliveSinceNs = clock.nsecsElapsed();
        if (!alive && aliveSinceNs >= 0) {
            seen->aliveSeconds += (clock.nsecsElapsed() - aliveSinceNs) / 1e9;
            aliveSinceNs = -1;
        }
    };
    do {
        int alive = 0;
        for (const qint64 process : QList<qint64>{pid} + detail::childrenOf(pid)) {
            const QStringList command = detail::commandLine(process);
            if (command.isEmpty() || !command.first().endsWith(QLatin1String("ffmpeg")))
                continue;
            ++alive;
            if (known.contains(process))
                continue;
            known.insert(process);
            ++seen->encodes;
            const qsizetype at = command.indexOf(QStringLiteral("-threads"));
            seen->threads.insert(at < 0 ? QString() : command.value(at + 1));
            seen->nices.insert(detail::niceOf(process));
            if (seen->firstArgs.isEmpty())
                seen->firstArgs = command.mid(1);
        }
        seen->mostAtOnce = std::max(seen->mostAtOnce, alive);
        noteAlive(alive > 0);
    } while (!p.waitForFinished(10) && p.state() != QProcess::NotRunning);
    noteAlive(false);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// `runWatchingEncodes`, timed as `timed` times it.
inline Times timedWatchingEncodes(const QString &program, const QStringList &args,
                                  ChildEncodes *seen)
{
    return timed([&] { return runWatchingEncodes(program, args, seen); });
}

// `plainFfmpegLoop` with each ffmpeg watched as a program's children are, so that a leg timed
// against a watched program runs beside the same looking, and says what it ran the same way.
inline Times watchedFfmpegLoop(const QList<PlannedFile> &plan, ChildEncodes *seen)
{
    return timed([&] {
        for (const PlannedFile &file : plan) {
            const FfmpegCommand command =
                buildFfmpegCommand(file.settings, file.subtitle, file.input, file.output);
            if (!runWatchingEncodes(QStringLiteral("ffmpeg"), command.args, seen, command.workDir))
                return false;
        }
        return true;
    });
}

// The arguments of `args` the loop's `plain` has not (paths left out): what the program adds.
inline QStringList addedArguments(const QStringList &args, const QStringList &plain)
{
    QStringList added;
    for (const QString &arg : args) {
        if (!arg.contains('/') && !plain.contains(arg))
            added << arg;
    }
    return added;
}

} // namespace tovana::bench
