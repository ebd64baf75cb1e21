#include "core/common/fileidentity.h"

#include <QDir>
#include <QFileInfo>

namespace tovana {

namespace {

// `folder`/`name`, also when the folder is the root.
QString inFolder(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The canonical form of an absolute folder, through `folders`: a folder that is no link is its
// name in its parent's canonical form, so each new folder of a known tree costs one look at it.
QString canonicalFolder(const QString &folder, FolderIdentities *folders)
{
    if (const auto known = folders->constFind(folder); known != folders->cend())
        return *known;
    const QFileInfo info(folder);
    QString canonical;
    const bool plainPath = QDir::cleanPath(folder) == folder && !info.isRoot();
    if (plainPath && info.isDir() && !info.isSymLink())
        canonical = inFolder(canonicalFolder(info.absolutePath(), folders), info.fileName());
    else if (info.exists())
        canonical = info.canonicalFilePath();
    else
        canonical = QDir::cleanPath(folder);
    folders->insert(folder, canonical);
    return canonical;
}

} // namespace

QString fileIdentity(const QString &path, const QString &baseDir, FolderIdentities *folders)
{
    const QString full =
        QDir::isRelativePath(path) && !baseDir.isEmpty() ? QDir(baseDir).filePath(path) : path;
    const QFileInfo info(full);
    QString id;
    if (folders && !info.isSymLink()) {
        // Not a link itself: what it names is its name in its folder's canonical path.
        id = inFolder(canonicalFolder(info.absolutePath(), folders), info.fileName());
    } else {
        id = info.canonicalFilePath();
        if (id.isEmpty()) {
            const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
            id = (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) +
                 QLatin1Char('/') + info.fileName();
        }
    }
#ifdef Q_OS_WIN
    id = id.toCaseFolded();
#endif
    return id;
}

} // namespace tovana
