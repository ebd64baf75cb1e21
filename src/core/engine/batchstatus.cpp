/*
 * Turns a batch's progress numbers into the status line, leaving out each part that is not known
 * yet.
 */
#include "core/engine/batchstatus.h"

#include <QStringList>
#include <cmath>

namespace tovana {

QString batchRemainingText(int percent, double runningSec)
{
    // The negated comparisons also turn away a NaN running time, which `runningSec < 1.0` would
    // let through.
    if (percent <= 0 || percent >= 100 || !(runningSec >= 1.0) || !(runningSec < 1e12))
        return {};
    // Assumes the pace so far holds: 25 percent after 30 s gives 30 * 75 / 25 = 90 s, "01:30".
    // Minutes never roll into hours.
    const qint64 left = qint64(std::lround(runningSec * (100 - percent) / percent));
    return QStringLiteral("%1:%2")
        .arg(left / 60, 2, 10, QLatin1Char('0'))
        .arg(left % 60, 2, 10, QLatin1Char('0'));
}

QString batchStatusText(const BatchStatus &status)
{
    QStringList parts;
    if (status.fileIndex > 0)
        parts << QStringLiteral("파일 %1/%2").arg(status.fileIndex).arg(status.fileTotal);
    if (!status.speed.isEmpty())
        parts << status.speed;
    if (const QString left = batchRemainingText(status.percent, status.runningSec); !left.isEmpty())
        parts << QStringLiteral("남은 시간 ") + left;
    return parts.join(QStringLiteral(" · "));
}

} // namespace tovana
