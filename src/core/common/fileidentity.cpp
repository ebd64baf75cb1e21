#include "core/common/fileidentity.h"

#include <QDir>
#include <QFileInfo>

namespace tovana {

QString fileIdentity(const QString &path, const QString &baseDir)
{
    const QString full =
        QDir::isRelativePath(path) && !baseDir.isEmpty() ? QDir(baseDir).filePath(path) : path;
    const QFileInfo info(full);
    QString id = info.canonicalFilePath();
    if (id.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        id = (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') +
             info.fileName();
    }
#ifdef Q_OS_WIN
    id = id.toCaseFolded();
#endif
    return id;
}

} // namespace tovana
