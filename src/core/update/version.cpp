/*
 * Compares version texts numerically, reading the shorter one as if padded with zeros.
 */
#include "core/update/version.h"

#include <QStringList>

namespace tovana {

namespace {

qlonglong versionPart(const QStringList &parts, qsizetype i)
{
    if (i >= parts.size())
        return 0;
    bool ok = false;
    const qlonglong n = parts.at(i).toLongLong(&ok, 10);
    return ok ? n : 0;
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const qsizetype count = qMax(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qlonglong l = versionPart(left, i);
        const qlonglong r = versionPart(right, i);
        // The first differing part decides: "1.10" against "1.9" compares 10 with 9 and returns 1,
        // where a plain text comparison would say the opposite.
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

} // namespace tovana
