#include "core/settings/settingsstore.h"

#include "core/common/constants.h"

#include <QSettings>

namespace tovana {

namespace {

const QString lastSettingsKey = QStringLiteral("lastSettings");
const QString presetGroup = QStringLiteral("userPresets");
const QString checkUpdatesKey = QStringLiteral("checkUpdates");
const QString fullDecodeCheckKey = QStringLiteral("fullDecodeCheck");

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
    store.setValue(name, snapshotText);
}

void removeUserPreset(const QString &name)
{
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
    return appStore().value(fullDecodeCheckKey, false).toBool();
}

void setFullDecodeCheck(bool on)
{
    appStore().setValue(fullDecodeCheckKey, on);
}

} // namespace tovana
