/*
 * Decides from a file's size and modification time whether it has stopped changing. settleStep
 * keeps no state: the caller stores the returned sighting and passes it in at the next look.
 */
#include "core/watch/settlerule.h"

#include "core/queue/queuefiles.h"

#include <QFileInfo>

namespace tovana {

std::optional<FileStamp> stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return FileStamp{info.size(),
                     info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()};
}

SettleStep settleStep(const Sighting &known, const std::optional<FileStamp> &now, qint64 nowMs,
                      qint64 settleMs)
{
    if (!now)
        return {SettleVerdict::Forget, known, -1};
    Sighting next = known;
    if (*now != known.stamp) {
        next.stamp = *now;
        next.stableSinceMs = nowMs;
    }
    // No timed look is asked for, so an empty file costs nothing until something happens to it.
    if (next.stamp.size == 0)
        return {SettleVerdict::Wait, next, -1};
    const qint64 due = next.stableSinceMs + settleMs;
    // With settleMs 5000, stable since 2000 and now 8000, due is 7000: a closed file is taken, one
    // still being written is looked at again at 13000.
    if (next.writing)
        return {SettleVerdict::Wait, next, std::max(due, nowMs + settleMs)};
    if (nowMs >= due)
        return {SettleVerdict::Take, next, -1};
    return {SettleVerdict::Wait, next, due};
}

bool isWatchCandidate(const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1Char('.')))
            return false;
    }
    return isMediaFile(relativePath);
}

} // namespace tovana
