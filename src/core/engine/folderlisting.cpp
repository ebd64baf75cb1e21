/*
 * Answers whether a path names something on disk from cached folder listings. A lookup splits the
 * path into folder and name, and the folder is read on its first request and kept for the life of
 * the object, so files that appear or vanish later go unseen. Only links cost another look at the
 * disk, since a listing cannot tell whether their target exists.
 */
#include "core/engine/folderlisting.h"

#include "core/common/fileidentity.h"
#include "core/queue/queuefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QDirIterator>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tovana {

namespace {

// Name key -> whether it is a link.
QHash<QString, bool> listFolder(const QString &folder)
{
    QHash<QString, bool> names;
#ifdef Q_OS_WIN
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        // Two names with the same key share one entry, and the last one read decides its link
        // flag.
        names.insert(folderNameKey(entry.fileName()), entry.isSymLink());
    }
#else
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Skips only "." and "..": a hidden name such as ".a" must stay listed, or it would count
        // as missing.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool link = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) { // some file systems leave the type to a stat
            struct stat st {};
            link =
                ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        }
        names.insert(folderNameKey(QFile::decodeName(name)), link);
    }
    ::closedir(dir);
#endif
    return names;
}

} // namespace

FolderListing::Entry FolderListing::find(const QString &path)
{
    // Split as text: a planned batch asks this for every name it tries.
    const QHash<QString, bool> &listed = names(folderText(path));
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole path as the name.
    const auto entry =
        listed.constFind(folderNameKey(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)));
    if (entry == listed.cend())
        return Entry::Missing;
    return *entry ? Entry::Link : Entry::Plain;
}

const QHash<QString, bool> &FolderListing::names(const QString &folder)
{
    auto listed = folders.constFind(folder);
    // An unreadable folder is stored as an empty listing too, so it is not tried again.
    if (listed == folders.cend())
        listed = folders.insert(folder, listFolder(folder));
    return *listed;
}

bool FolderListing::exists(const QString &path)
{
    switch (find(path)) {
    case Entry::Missing:
        return false;
    case Entry::Plain:
        return true;
    case Entry::Link:
        return QFileInfo::exists(path);
    }
    return false;
}

} // namespace tovana
