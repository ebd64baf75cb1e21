#pragma once

#include <QString>
#include <QStringList>

// Showing a file in the desktop's file manager, with the file selected where the desktop can.
namespace tovana {

// Windows Explorer: "explorer.exe" with these arguments opens the folder with the file selected.
QStringList explorerSelectArguments(const QString &path);

// The file:// URI that the freedesktop FileManager1 ShowItems call expects (percent-encoded).
QString fileManagerItemUri(const QString &path);

// Windows: Explorer, detached. Elsewhere: org.freedesktop.FileManager1.ShowItems on the session
// bus, and the file's folder through the desktop's default handler when no file manager answers.
// Returns at once; failures are not reported.
void showInFileManager(const QString &path);

} // namespace tovana
