#pragma once

#include <QByteArray>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace tovana::bench {

// The cores and how busy they were over the last minute: the figures of a loaded machine mean
// less, and a stall may be the window waiting for a core rather than for itself.
inline QByteArray loadAverage()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    return loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().split(' ').first() : "?";
}

inline void printMachine()
{
    std::printf("machine: %d logical cores, load average %s\n", QThread::idealThreadCount(),
                loadAverage().constData());
}

} // namespace tovana::bench
