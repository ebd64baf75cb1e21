#pragma once

#include <QList>
#include <QString>

// The window's watched folders, kept in the application store.
namespace tovana {

struct WatchedFolder {
    QString path;
    QString preset;       // a built-in or user preset; empty: the panel's settings at the time
    QString outputFolder; // empty: the window's output place
    bool recursive = false;
    friend bool operator==(const WatchedFolder &a, const WatchedFolder &b)
    {
        return a.path == b.path && a.preset == b.preset && a.outputFolder == b.outputFolder &&
               a.recursive == b.recursive;
    }
};

struct WatchFolderList {
    QList<WatchedFolder> folders;
    bool autoStart = false; // files that land are encoded at once
    friend bool operator==(const WatchFolderList &a, const WatchFolderList &b)
    {
        return a.folders == b.folders && a.autoStart == b.autoStart;
    }
};

WatchFolderList storedWatchFolders();
void storeWatchFolders(const WatchFolderList &list);

// The status bar's note: "감시 중: 폴더 2개"; empty when no folder is watched.
QString watchStatusText(int folders);

} // namespace tovana
