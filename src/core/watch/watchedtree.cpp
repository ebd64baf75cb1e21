/*
 * Compares paths as text to tell which watched folder a file belongs to and where below it the
 * file lies.
 */
#include "core/watch/watchedtree.h"

#include <QDir>
#include <QFileInfo>

namespace tovana {

namespace {

bool strictlyInside(const QString &path, const QString &folder)
{
    // The separator check keeps /in from matching /input/a.mp4; a folder is not inside itself.
    return path.size() > folder.size() && path.startsWith(folder) &&
           (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/'));
}

} // namespace

QString holdingFolder(const QString &path, const QStringList &folders)
{
    QString best;
    for (const QString &folder : folders) {
        // With nested folders the longest, and so the innermost, wins; an empty result means none
        // holds the path.
        if (strictlyInside(path, folder) && folder.size() > best.size())
            best = folder;
    }
    return best;
}

QString subfolderBelow(const QString &path, const QString &folder)
{
    if (folder.isEmpty() || !strictlyInside(path, folder))
        return {};
    const QString relative = QDir(folder).relativeFilePath(QFileInfo(path).path());
    return relative == QLatin1String(".") ? QString() : relative;
}

} // namespace tovana
