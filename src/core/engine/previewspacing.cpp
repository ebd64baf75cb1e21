#include "core/engine/previewspacing.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>

namespace tovana {

namespace {

constexpr int longestByLengthMs = 8000;
constexpr int previewsPerFile = 20;
constexpr double mostStretch = 4;

} // namespace

int previewIntervalMs(double fileSeconds, double load, int cores, int shortestMs)
{
    const double byLength = std::clamp(fileSeconds * 1000 / previewsPerFile, double(shortestMs),
                                       double(std::max(shortestMs, longestByLengthMs)));
    const double busy = cores > 0 ? load / cores : 0;
    return int(byLength * std::clamp(busy, 1.0, mostStretch));
}

double machineLoad()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return 0;
    return loadavg.readLine().split(' ').first().toDouble();
}

} // namespace tovana
