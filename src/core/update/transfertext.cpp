/*
 * Formats byte counts as short texts, picking the unit for each amount by repeated division by
 * 1024.
 */
#include "core/update/transfertext.h"

namespace tovana {

namespace {

QString amount(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    const char *const units[] = {"KB", "MB", "GB"};
    double value = double(bytes) / 1024;
    // Index into units; it stops at 2, so 2048 GB stays "2048.0 GB".
    int unit = 0;
    // 1023.96 shows as 1.0 of the next unit, not as 1024.0.
    while (value >= 1023.95 && unit < 2) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

} // namespace

QString transferAmount(qint64 received, qint64 total)
{
    if (total < 0)
        return amount(received);
    return amount(received) + QStringLiteral(" / ") + amount(total);
}

} // namespace tovana
