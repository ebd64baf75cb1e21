#include "core/queue/queuefiles.h"

#include "core/common/constants.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tovana {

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

QList<QueueFile> videosInFolder(const QString &path)
{
    const QDir folder(path);
    QFileInfoList videos = folder.entryInfoList(QDir::Files, QDir::Name);
    videos.erase(
        std::remove_if(videos.begin(), videos.end(),
                       [](const QFileInfo &entry) { return !isMediaFile(entry.fileName()); }),
        videos.end());
    if (videos.isEmpty())
        return {};
    // One listing for the side-car search keeps large folders quick.
    QSet<QString> names;
    const QStringList all = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &name : all)
        names.insert(folderNameKey(name));
    QList<QueueFile> files;
    files.reserve(videos.size());
    for (const QFileInfo &video : std::as_const(videos)) {
        const QString absolute = video.absoluteFilePath();
        files.append({absolute, video.size(), findSideCarSubtitles(absolute, names)});
    }
    return files;
}

} // namespace

QList<QueueFile> queueFilesFor(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return videosInFolder(path);
    if (info.isFile() && isMediaFile(path))
        return {{info.absoluteFilePath(), info.size(), findSideCarSubtitles(path)}};
    return {};
}

bool isVideoFile(const QString &path)
{
    return videoExtensions.contains(QFileInfo(path).suffix().toLower());
}

bool isMediaFile(const QString &path)
{
    return isVideoFile(path) || audioExtensions.contains(QFileInfo(path).suffix().toLower());
}

QString sizeText(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes / 1048576);
}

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

} // namespace tovana
