#pragma once

#include <QString>

namespace tovana {

// What a path names on disk, for "same file" tests: the canonical path where the file exists,
// otherwise the canonical folder (where it exists) and the name. A relative path is taken from
// `baseDir` (the current directory when empty). Case-insensitive on Windows.
QString fileIdentity(const QString &path, const QString &baseDir = {});

} // namespace tovana
