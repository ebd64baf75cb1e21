/*
 * Reads and writes the application's preferences through QSettings. Each function opens a store
 * under the same organisation and application names, does its work and lets it go, so no state is
 * held between calls. Single values sit at the top level under fixed keys, while user presets
 * share a group in which the preset's name is the key.
 */
#include "core/settings/settingsstore.h"

#include "core/common/constants.h"
#include "core/settings/choices.h"

#include <QSettings>

namespace tovana {

namespace {

// These strings are the stored names: after changing one, the value saved under the old name is no
// longer found.
const QString lastSettingsKey = QStringLiteral("lastSettings");
const QString presetGroup = QStringLiteral("userPresets");
const QString checkUpdatesKey = QStringLiteral("checkUpdates");
const QString verifyFullKey = QStringLiteral("verifyFull");
const QString outputFolderKey = QStringLiteral("defaultOutputFolder");
const QString concurrencyKey = QStringLiteral("defaultConcurrency");
const QString notifyKey = QStringLiteral("notifyAtEnd");
const QString askKeepKey = QStringLiteral("askKeepSettings");
const QString splitKey = QStringLiteral("windowSplit");

// QSettings cannot be copied; returning it by value works because the object is built directly in
// the caller.
QSettings appStore()
{
    return QSettings(settingsOrganisation, settingsApplication);
}

} // namespace

QString storedLastSettings()
{
    return appStore().value(lastSettingsKey).toString();
}

void storeLastSettings(const QString &snapshotText)
{
    appStore().setValue(lastSettingsKey, snapshotText);
}

QStringList userPresetNames()
{
    QSettings store = appStore();
    store.beginGroup(presetGroup);
    QStringList names = store.childKeys();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString userPresetText(const QString &name)
{
    if (name.isEmpty())
        return {};
    QSettings store = appStore();
    store.beginGroup(presetGroup);
    return store.value(name).toString();
}

bool hasUserPreset(const QString &name)
{
    if (name.isEmpty())
        return false;
    QSettings store = appStore();
    store.beginGroup(presetGroup);
    return store.contains(name);
}

void storeUserPreset(const QString &name, const QString &snapshotText)
{
    QSettings store = appStore();
    store.beginGroup(presetGroup);
    // Replaces a preset of the same name without asking and does not check the name, so callers
    // need hasUserPreset and isStorablePresetName first.
    store.setValue(name, snapshotText);
}

void removeUserPreset(const QString &name)
{
    // Within a group, QSettings::remove with an empty key deletes the whole group, which here
    // would be every user preset.
    if (name.isEmpty())
        return;
    QSettings store = appStore();
    store.beginGroup(presetGroup);
    store.remove(name);
}

bool isStorablePresetName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool checkUpdatesAtStart()
{
    return appStore().value(checkUpdatesKey, true).toBool();
}

void setCheckUpdatesAtStart(bool on)
{
    appStore().setValue(checkUpdatesKey, on);
}

bool fullDecodeCheck()
{
    return appStore().value(verifyFullKey, false).toBool();
}

void setFullDecodeCheck(bool on)
{
    appStore().setValue(verifyFullKey, on);
}

QString defaultOutputFolder()
{
    return appStore().value(outputFolderKey).toString();
}

void setDefaultOutputFolder(const QString &folder)
{
    appStore().setValue(outputFolderKey, folder);
}

int defaultConcurrency()
{
    bool ok = false;
    const int item = appStore().value(concurrencyKey, 0).toInt(&ok);
    // The setter stores any number, so the range is checked on reading. With five choices, 4 is
    // kept, while 5, -1 or text that is no number gives item 0.
    return ok && item >= 0 && item < choiceCount(concurrencyChoices) ? item : 0;
}

void setDefaultConcurrency(int item)
{
    appStore().setValue(concurrencyKey, item);
}

bool notifyAtBatchEnd()
{
    return appStore().value(notifyKey, true).toBool();
}

void setNotifyAtBatchEnd(bool on)
{
    appStore().setValue(notifyKey, on);
}

// Empty until a split has been stored.
QByteArray storedWindowSplit()
{
    return appStore().value(splitKey).toByteArray();
}

void storeWindowSplit(const QByteArray &state)
{
    appStore().setValue(splitKey, state);
}

bool askToKeepSettings()
{
    return appStore().value(askKeepKey, true).toBool();
}

void setAskToKeepSettings(bool on)
{
    appStore().setValue(askKeepKey, on);
}

} // namespace tovana
