#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The application's own settings store: the last-used settings, the user presets, the start-up
// update check and the other preferences of "환경설정". Each call opens the store for just that
// read or write; a store from before a preference existed reads as its default.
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

// Whether every output is decoded in full before it takes its name (off: a quick look).
bool fullDecodeCheck();
void setFullDecodeCheck(bool on);

// The output folder a new start shows; empty for the Videos folder.
QString defaultOutputFolder();
void setDefaultOutputFolder(const QString &folder);

// How many files encode at once when no last-used settings say otherwise: an item of
// concurrencyChoices.
int defaultConcurrency();
void setDefaultConcurrency(int item);

// The desktop notification at the end of a batch.
bool notifyAtBatchEnd();
void setNotifyAtBatchEnd(bool on);

// How the window shares its height between the queue and the settings (QSplitter's state).
QByteArray storedWindowSplit();
void storeWindowSplit(const QByteArray &state);

// Whether closing asks to keep changed settings; when not asked, they are kept.
bool askToKeepSettings();
void setAskToKeepSettings(bool on);

} // namespace tovana
