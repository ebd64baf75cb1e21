#pragma once

#include <QHash>
#include <QString>

namespace tovana {

// What folders hold, each folder read once: planning a batch asks about many names in few
// folders, and one listing costs less than a look at every name (100,000 outputs, most of them
// not there yet).
class FolderListing {
public:
    enum class Entry { Missing, Plain, Link }; // Plain: anything on disk that is not a link

    // The entry `path` names: its name in its folder's listing. A folder that cannot be read
    // holds nothing.
    Entry find(const QString &path);
    // Whether `path` names a file on disk, through a link as well (a dangling link is none).
    bool exists(const QString &path);
    // Every name key in `folder` (see folderNameKey), with whether it is a link; valid until the
    // next folder is listed.
    const QHash<QString, bool> &names(const QString &folder);

private:
    QHash<QString, QHash<QString, bool>> folders; // folder -> name key -> whether it is a link
};

} // namespace tovana
