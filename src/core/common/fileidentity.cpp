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
    // The link test first: for a folder that is no link it answers the rest in the same look.
    if (plainPath && !info.isSymLink() && info.isDir())
        canonical = inFolder(canonicalFolder(info.absolutePath(), folders), info.fileName());
    else if (info.exists())
        canonical = info.canonicalFilePath();
    else
        canonical = QDir::cleanPath(folder);
    folders->insert(folder, canonical);
    return canonical;
}

QString absoluteFrom(const QString &path, const QString &baseDir)
{
    return QDir::isRelativePath(path) && !baseDir.isEmpty() ? QDir(baseDir).filePath(path) : path;
}

// Case-folded where names ignore case.
QString comparable(QString id)
{
#ifdef Q_OS_WIN
    id = id.toCaseFolded();
#endif
    return id;
}

} // namespace

QString folderText(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    // The root keeps its slash: "/", and "C:/" on Windows.
    const bool root = slash == 0 || (slash == 2 && path.at(1) == QLatin1Char(':'));
    return path.left(root ? slash + 1 : slash);
}

QString fileIdentity(const QString &path, const QString &baseDir, FolderIdentities *folders)
{
    const QFileInfo info(absoluteFrom(path, baseDir));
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
    return comparable(id);
}

QString unlinkedFileIdentity(const QString &path, const QString &baseDir, FolderIdentities *folders)
{
    const QString full = absoluteFrom(path, baseDir);
    if (QDir::isRelativePath(full)) {
        const QFileInfo info(full);
        return comparable(inFolder(canonicalFolder(info.absolutePath(), folders), info.fileName()));
    }
    // Split as text: many names of few folders are asked for.
    return comparable(inFolder(canonicalFolder(folderText(full), folders),
                               full.mid(full.lastIndexOf(QLatin1Char('/')) + 1)));
}

} // namespace tovana
