/*
 * Formats sizes, finds subtitles beside a video and recognises videos by extension.
 */
#include "app/queuerow.h"

#include "app/constants.h"

#include <QFileInfo>

namespace tovana {

// Whole megabytes, rounded down: 1572864 bytes give "1 MB".
QString sizeText(qint64 bytes) { return QStringLiteral("%1 MB").arg(bytes / 1048576); }

SideCarSubtitles findSideCarSubtitles(const QString &videoPath)
{
    const QFileInfo info(videoPath);
    // Only the last suffix goes: a.b.mkv looks for a.b.srt if srt is listed.
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.');
    SideCarSubtitles found;
    for (const QString &ext : subtitleExtensions) {
        const QString candidate = stem + ext;
        if (!QFileInfo::exists(candidate))
            continue;
        found.extensions << ext.toUpper();
        // List order decides which match comes first.
        if (found.firstPath.isEmpty())
            found.firstPath = candidate;
    }
    return found;
}

bool isVideoFile(const QString &path)
{
    return videoExtensions.contains(QFileInfo(path).suffix().toLower());
}

} // namespace tovana
