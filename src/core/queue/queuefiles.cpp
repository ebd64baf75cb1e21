/*
 * Turns a path into the media files it stands for, with the subtitle files beside them.
 * queueFilesFor picks a tree walk, a single folder or a single file. Both folder routes end in
 * videosInFolder, which matches side-cars against one set of the folder's names, while a single
 * file asks the disk. Names Qt cannot decode are counted apart, by reading the folder natively.
 */
#include "core/queue/queuefiles.h"

#include "core/common/constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tovana {

namespace {

// `exists` gets folder and name apart, so one caller can join them for the disk and the other can
// look up the name alone. Beside a.mkv, a.srt and a.smi give extensions SMI, SRT and firstPath
// a.smi, because subtitleExtensions sets the order.
template <typename Exists> SideCarSubtitles searchSideCars(const QString &videoPath, Exists exists)
{
    const QFileInfo info(videoPath);
    // Just the last extension goes: for movie.2024.mkv the search is for movie.2024.smi and so on.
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

QList<QueueFile> videosInFolder(const QString &path, const QString &subfolder = {})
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
        files.append({absolute, video.size(), findSideCarSubtitles(absolute, names), subfolder});
    }
    return files;
}

// Depth first, each folder's own files before its subfolders; `visited` holds the canonical
// folders entered so far.
void collectTree(const QString &path, const QString &subfolder, QSet<QString> *visited,
                 QList<QueueFile> *files, int *leftOut)
{
    // An empty canonical path means the folder does not exist. The folder is marked before its
    // children are walked, so a link back up to it returns here.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || visited->contains(canonical))
        return;
    visited->insert(canonical);
    *leftOut += undecodableMediaCount(path);
    *files += videosInFolder(path, subfolder);
    const QStringList children =
        QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &child : children) {
        // Built from the names as walked, not from the canonical path: child 디스크 2 under 시즌 1
        // gives 시즌 1/디스크 2.
        const QString inner = subfolder.isEmpty() ? child : subfolder + QLatin1Char('/') + child;
        collectTree(path + QLatin1Char('/') + child, inner, visited, files, leftOut);
    }
}

} // namespace

QList<QueueFile> queueFilesFor(const QString &path, int *leftOut, bool recursive)
{
    if (leftOut)
        *leftOut = 0;
    const QFileInfo info(path);
    if (info.isDir() && recursive) {
        QList<QueueFile> files;
        QSet<QString> visited;
        // collectTree adds to its counter without a null check, so it gets a local one even when
        // the caller passed none.
        int undecodable = 0;
        collectTree(info.absoluteFilePath(), {}, &visited, &files, &undecodable);
        if (leftOut)
            *leftOut = undecodable;
        return files;
    }
    if (info.isDir()) {
        if (leftOut)
            *leftOut = undecodableMediaCount(path);
        return videosInFolder(path);
    }
    if (info.isFile() && isMediaFile(path))
        return {{info.absoluteFilePath(), info.size(), findSideCarSubtitles(path), {}}};
    if (leftOut && !info.exists() && path.contains(QChar::ReplacementCharacter))
        *leftOut = 1;
    return {};
}

int undecodableMediaCount(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder)
    return 0;
#else
    const QByteArray native = QFile::encodeName(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return 0;
    int count = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (QFile::encodeName(QFile::decodeName(name)) == name)
            continue; // Qt lists this one itself
        // The extension is plain ASCII, which decodes whatever the rest of the name holds.
        const qsizetype dot = name.lastIndexOf('.');
        // The x stands in for the undecodable stem: a name ending in .MP4 is tested as x.MP4. No
        // dot means no extension.
        if (dot < 0 || !isMediaFile(QStringLiteral("x.") + QString::fromLatin1(name.mid(dot + 1))))
            continue;
        // Flag 0 follows links, so a link to a regular file counts and a folder named like a video
        // does not.
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            ++count;
    }
    ::closedir(dir);
    return count;
#endif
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
    // A unit is left once its figure would round to 1024 of it.
    const double kb = double(std::max<qint64>(bytes, 0)) / 1024.0;
    // 300 bytes is 0.29 KB, which would round to 0, so it is lifted to 1 KB; zero and negative
    // sizes give 0 KB.
    if (kb < 1023.5)
        return QStringLiteral("%1 KB").arg(bytes > 0 ? std::max<qint64>(qRound64(kb), 1) : 0);
    const double mb = kb / 1024.0;
    // At 1023.95 one decimal would print 1024.0 MB, so that figure moves on to 1.0 GB.
    if (mb < 1023.95)
        return QStringLiteral("%1 MB").arg(mb, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(mb / 1024.0, 0, 'f', 1);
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

// Names put into the set and names looked up must both pass through here: on Windows and macOS
// Movie.SMI and Movie.smi then meet as movie.smi, elsewhere they stay different.
QString folderNameKey(const QString &name)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return name.toCaseFolded();
#else
    return name;
#endif
}

} // namespace tovana
