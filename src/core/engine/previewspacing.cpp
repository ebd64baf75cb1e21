#include "core/engine/previewspacing.h"

#include <QFile>
#include <algorithm>

namespace tovana {

namespace {

constexpr int longestByLengthMs = 8000;
constexpr int previewsPerFile = 20;
constexpr double mostStretch = 8;
constexpr int timeShare = 5; // a preview runs at most one part in this many of the time

QByteArray readProcFile(const char *path)
{
    QFile file(QString::fromLatin1(path));
    // Files of /proc say they are empty: read until the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int previewIntervalMs(double fileSeconds, double running, int cores, int lastPreviewMs,
                      int shortestMs)
{
    const double byLength = std::clamp(fileSeconds * 1000 / previewsPerFile, double(shortestMs),
                                       double(std::max(shortestMs, longestByLengthMs)));
    const double busy = cores > 0 ? running / cores : 0;
    // Spare cores run a preview at no cost to the encodes; from three quarters busy on, the
    // previews thin out, to half as many with every core busy.
    const double stretch = std::clamp(4 * busy - 2, 1.0, mostStretch);
    return int(std::max(byLength * stretch, double(timeShare) * std::max(0, lastPreviewMs)));
}

int runningTasks(const QByteArray &procStat)
{
    static const QByteArray key = "procs_running ";
    const qsizetype at = procStat.startsWith(key) ? 0 : procStat.indexOf("\n" + key);
    if (at < 0)
        return 0;
    const qsizetype from = at + (at == 0 ? 0 : 1) + key.size();
    const qsizetype end = procStat.indexOf('\n', from);
    return std::max(0, procStat.mid(from, end < 0 ? -1 : end - from).trimmed().toInt());
}

int runningTasksBesideUs()
{
    return std::max(0, runningTasks(readProcFile("/proc/stat")) - 1);
}

double machineLoad()
{
    return readProcFile("/proc/loadavg").split(' ').first().toDouble();
}

} // namespace tovana
