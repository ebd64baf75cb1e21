#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace tovana::test {

// The private folders partial outputs are written in, directly in `folder`.
inline QStringList partialFolders(const QString &folder)
{
    QStringList found;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({".tovana-part-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        found << dir.filePath(name);
    return found;
}

// The partial files in those folders.
inline QStringList partialFiles(const QString &folder)
{
    QStringList found;
    for (const QString &partial : partialFolders(folder)) {
        const QDir dir(partial);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            found << dir.filePath(name);
    }
    return found;
}

} // namespace tovana::test
