#include "app/queuerow.h"

#include "app/constants.h"

#include <QFileInfo>

namespace tovana {

QString sizeText(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes / 1048576);
}

namespace {

template <typename Exists> SideCarSubtitles searchSideCars(const QString &videoPath, Exists exists)
{
    const QFileInfo info(videoPath);
    const QString name = info.completeBaseName() + QLatin1Char('.');
    const QString folder = info.path() + QLatin1Char('/');
    SideCarSubtitles found;
    for (const QString &ext : subtitleExtensions) {
        if (!exists(folder, name + ext))
            continue;
        found.extensions << ext.toUpper();
        if (found.firstPath.isEmpty())
            found.firstPath = folder + name + ext;
    }
    return found;
}

} // namespace

SideCarSubtitles findSideCarSubtitles(const QString &videoPath)
{
    return searchSideCars(videoPath, [](const QString &folder, const QString &name) {
        return QFileInfo::exists(folder + name);
    });
}

SideCarSubtitles findSideCarSubtitles(const QString &videoPath, const QSet<QString> &folderNames)
{
    return searchSideCars(videoPath, [&folderNames](const QString &, const QString &name) {
        return folderNames.contains(folderNameKey(name));
    });
}

QString folderNameKey(const QString &name)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return name.toCaseFolded();
#else
    return name;
#endif
}

bool isVideoFile(const QString &path)
{
    return videoExtensions.contains(QFileInfo(path).suffix().toLower());
}

} // namespace tovana
