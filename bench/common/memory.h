#pragma once

#include <QByteArray>
#include <QFile>

namespace tovana::bench {

// A memory line of /proc/self/status ("VmHWM", "VmRSS") in MB, or -1 where /proc does not say.
inline double statusMegabytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = field + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// The process's peak resident memory in MB, or -1 where /proc does not say.
inline double peakResidentMegabytes()
{
    return statusMegabytes("VmHWM");
}

// The resident memory now in MB, or -1 where /proc does not say.
inline double residentMegabytes()
{
    return statusMegabytes("VmRSS");
}

// Starts the peak over from what is resident now (Linux 4.0 and later).
inline void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace tovana::bench
