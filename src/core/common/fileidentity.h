#pragma once

#include <QHash>
#include <QString>

namespace tovana {

// Canonical folders already worked out, by absolute folder path: looking up many files of few
// folders then costs one look at each file (whether it is a link) instead of a walk of every
// path. Kept only as long as the folders cannot change (one batch's planning, one addition).
using FolderIdentities = QHash<QString, QString>;

// What a path names on disk, for "same file" tests: the canonical path where the file exists,
// otherwise the canonical folder (where it exists) and the name. A relative path is taken from
// `baseDir` (the current directory when empty). Case-insensitive on Windows.
QString fileIdentity(const QString &path, const QString &baseDir = {},
                     FolderIdentities *folders = nullptr);

// The folder part of `path` as text ("/" for a file at the root, "." for a bare name): no
// cleaning and no look at the disk, for the many names planning tries.
QString folderText(const QString &path);

// As fileIdentity, for a path known not to be a link itself (a folder's listing says it is not,
// or that nothing of that name is there): nothing about the file itself is looked up.
QString unlinkedFileIdentity(const QString &path, const QString &baseDir,
                             FolderIdentities *folders);

} // namespace tovana
