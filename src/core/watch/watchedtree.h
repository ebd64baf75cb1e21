#pragma once

#include <QString>
#include <QStringList>

// Where a file lies among the watched folders, as plain paths (absolute and clean).
namespace tovana {

// The watched folder that holds `path`: the deepest one where folders lie inside each other;
// empty when none does.
QString holdingFolder(const QString &path, const QStringList &folders);

// The folder a file lies in below `folder` ("a/b" for FOLDER/a/b/x.mp4), as a queued file's
// subfolder; empty for a file directly inside it or outside it.
QString subfolderBelow(const QString &path, const QString &folder);

} // namespace tovana
