#pragma once

#include <QString>
#include <QStringList>

// The application's own settings store: the last-used settings, the user presets, the
// start-up update check and the full decode check of outputs. Each call opens the store for just
// that read or write.
namespace tovana {

QString storedLastSettings();
void storeLastSettings(const QString &snapshotText);

// Preset names, sorted without regard to case.
QStringList userPresetNames();
// The preset's snapshot text; empty when there is no such preset.
QString userPresetText(const QString &name);
bool hasUserPreset(const QString &name);
void storeUserPreset(const QString &name, const QString &snapshotText);
void removeUserPreset(const QString &name);

// The store reads "/" and "\" in a key as group separators: such a preset would be saved but
// never listed again. An empty key would stand for the whole group.
bool isStorablePresetName(const QString &name);

bool checkUpdatesAtStart();
void setCheckUpdatesAtStart(bool on);

// Every output decoded to its end before it takes its name, beyond the quick check (off).
bool fullDecodeCheck();
void setFullDecodeCheck(bool on);

} // namespace tovana
