#pragma once

#include <QString>
#include <QStringList>

// Where a file dialog opens: the folder last used for the same purpose, kept in the application
// store, or the user's Videos folder; never the program's working directory.
namespace tovana {

enum class DialogPurpose { AddFiles, AddFolder, OutputFolder, SubtitleFile };

QString dialogStartFolder(DialogPurpose purpose);
// `folder` is where the user was browsing: the chosen file's folder, or the chosen folder's parent.
void rememberDialogFolder(DialogPurpose purpose, const QString &folder);

// "하위 폴더 포함" in the folder dialog, as last left (off at first); added and dropped folders
// take their subfolders too when it is on.
bool includeSubfolders();
void rememberIncludeSubfolders(bool on);

// The first of `candidates` that is an existing folder; empty when none is.
QString firstExistingFolder(const QStringList &candidates);

} // namespace tovana
