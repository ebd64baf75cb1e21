/*
 * Keeps the watched folders in QSettings as one flag plus an array, and reads them back in stored
 * order. Both functions spell out the same group and key names, so a key changed in only one of
 * them comes back as its default.
 */
#include "core/watch/watchfolderlist.h"

#include "core/common/constants.h"

#include <QSettings>

namespace tovana {

WatchFolderList storedWatchFolders()
{
    QSettings store(settingsOrganisation, settingsApplication);
    WatchFolderList list;
    list.autoStart = store.value(QStringLiteral("watchFolders/autoStart"), false).toBool();
    const int count = store.beginReadArray(QStringLiteral("watchFolders/folders"));
    for (int i = 0; i < count; ++i) {
        store.setArrayIndex(i);
        WatchedFolder folder;
        folder.path = store.value(QStringLiteral("path")).toString();
        folder.preset = store.value(QStringLiteral("preset")).toString();
        folder.outputFolder = store.value(QStringLiteral("outputFolder")).toString();
        folder.recursive = store.value(QStringLiteral("recursive"), false).toBool();
        // An entry without a path is dropped, so the list can be shorter than the stored array.
        if (!folder.path.isEmpty())
            list.folders << folder;
    }
    store.endArray();
    return list;
}

void storeWatchFolders(const WatchFolderList &list)
{
    QSettings store(settingsOrganisation, settingsApplication);
    // The whole group goes first: a shorter array written over a longer one would leave the old
    // higher entries in the store.
    store.remove(QStringLiteral("watchFolders"));
    store.setValue(QStringLiteral("watchFolders/autoStart"), list.autoStart);
    store.beginWriteArray(QStringLiteral("watchFolders/folders"), int(list.folders.size()));
    for (int i = 0; i < list.folders.size(); ++i) {
        const WatchedFolder &folder = list.folders.at(i);
        store.setArrayIndex(i);
        store.setValue(QStringLiteral("path"), folder.path);
        store.setValue(QStringLiteral("preset"), folder.preset);
        store.setValue(QStringLiteral("outputFolder"), folder.outputFolder);
        store.setValue(QStringLiteral("recursive"), folder.recursive);
    }
    store.endArray();
}

QString watchStatusText(int folders)
{
    return folders > 0 ? QStringLiteral("감시 중: 폴더 %1개").arg(folders) : QString();
}

} // namespace tovana
