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

} // namespace tovana
