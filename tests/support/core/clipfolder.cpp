/*
 * Gives tests named folders and inexpensive copies of generated clips, all inside one temporary
 * directory. Clips are encoded into its cache subfolder on first use and copied from there
 * afterwards, so a work folder should not be named "cache". The separate listing function walks a
 * folder tree so a test can see what a conversion left.
 */
#include "support/core/clipfolder.h"

#include "support/core/fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace tovana::test {

QString ClipFolder::work(const QString &name) const
{
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    return folder;
}

bool ClipFolder::copyClip(const QString &path, double seconds,
                          const QStringList &extraOutputArgs) const
{
    // The newlines keep argument boundaries in the hash: {"-a", "b"} and {"-a b"} get different
    // cache names.
    const QByteArray kind = QCryptographicHash::hash(
        (QString::number(seconds) + QLatin1Char('\n') + extraOutputArgs.join(QLatin1Char('\n')))
            .toUtf8(),
        QCryptographicHash::Sha1);
    const QString cached =
        dir.filePath(QStringLiteral("cache/%1.%2")
                         .arg(QString::fromLatin1(kind.toHex()), QFileInfo(path).suffix()));
    QDir().mkpath(QFileInfo(cached).path());
    QDir().mkpath(QFileInfo(path).path());
    if (!QFileInfo::exists(cached) && !makeClip(cached, seconds, extraOutputArgs))
        return false;
    // QFile::copy does not overwrite, so an existing file at the path makes this false.
    return QFile::copy(cached, path);
}

QStringList filesBelow(const QString &folder)
{
    QStringList found;
    const QDir root(folder);
    const QStringList entries = root.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : entries)
        found << name;
    for (const QString &sub : root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        for (const QString &inner : filesBelow(root.filePath(sub)))
            found << sub + QLatin1Char('/') + inner;
    }
    return found;
}

} // namespace tovana::test
