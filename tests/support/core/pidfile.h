#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <signal.h>

// Fake tools that must not outlive their owner write their process id into a file first
// ("echo $$ >> file; exec sleep 30"); these read it back and look whether they still run.
namespace tovana::test {

inline QList<qint64> recordedPids(const QString &pidFile)
{
    QList<qint64> pids;
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            pids << line.trimmed().toLongLong();
    }
    return pids;
}

// True while the process exists (a zombie not yet reaped counts as existing).
inline bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

} // namespace tovana::test
