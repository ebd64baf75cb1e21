#pragma once

#include <QString>

namespace tovana {

// Longest installer file name kept, in UTF-16 units: room for the temporary folder's path
// within the classic 260-character limit on Windows.
inline constexpr qsizetype maxInstallerNameLength = 128;

// The name the installer is saved under inside its private folder: the last component of the
// offered name (either separator), without leading ':' (Qt reads those as resource paths), so it
// is always a plain file name. Empty, "." and ".." give "Zendri-update.exe". Names that still are
// no plain file name on every platform give an empty text (the update cannot be saved): longer
// than maxInstallerNameLength, with control or invisible format characters, with one of
// <>:"|?* or naming a Windows device (CON, NUL, COM1, ... with any extension).
QString installerFileName(const QString &offered);

} // namespace tovana
