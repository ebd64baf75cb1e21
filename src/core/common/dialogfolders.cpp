/*
 * Remembers in the application's QSettings store where each kind of file dialog was last used, and
 * whether subfolders are included. A dialog asks dialogStartFolder before opening and reports back
 * through rememberDialogFolder; both go through storeKey, so they meet at the same entry.
 */
#include "core/common/dialogfolders.h"

#include "core/common/constants.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tovana {

namespace {

// These keys are stored on the user's machine: changing one loses the folder remembered under it.
QString storeKey(DialogPurpose purpose)
{
    switch (purpose) {
    case DialogPurpose::AddFiles:
        return QStringLiteral("dialogFolders/addFiles");
    case DialogPurpose::AddFolder:
        return QStringLiteral("dialogFolders/addFolder");
    case DialogPurpose::OutputFolder:
        return QStringLiteral("dialogFolders/outputFolder");
    case DialogPurpose::SubtitleFile:
        break;
    }
    return QStringLiteral("dialogFolders/subtitleFile");
}

} // namespace

QString firstExistingFolder(const QStringList &candidates)
{
    // Order is preference; a remembered folder that has since been deleted is passed over here.
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    return {};
}

QString dialogStartFolder(DialogPurpose purpose)
{
    // A purpose not stored yet reads as an empty string, which firstExistingFolder skips.
    const QString last =
        QSettings(settingsOrganisation, settingsApplication).value(storeKey(purpose)).toString();
    return firstExistingFolder(
        {last, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), QDir::homePath()});
}

void rememberDialogFolder(DialogPurpose purpose, const QString &folder)
{
    // An empty folder leaves the earlier entry in place.
    if (!folder.isEmpty())
        QSettings(settingsOrganisation, settingsApplication).setValue(storeKey(purpose), folder);
}

bool includeSubfolders()
{
    return QSettings(settingsOrganisation, settingsApplication)
        .value(QStringLiteral("addFolder/includeSubfolders"), false)
        .toBool();
}

void rememberIncludeSubfolders(bool on)
{
    QSettings(settingsOrganisation, settingsApplication)
        .setValue(QStringLiteral("addFolder/includeSubfolders"), on);
}

} // namespace tovana
