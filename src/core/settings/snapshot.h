#pragma once

#include "core/settings/conversionsettings.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The stored form of conversion settings: a snapshot maps each setting's key (the object name of
// its control) to the control's value — combo boxes their item index, texts as typed, check boxes
// and radio buttons their state, the quality slider its value. As snapshot text it is one compact
// JSON object, the form of the last-used settings and of every user preset.
namespace tovana {

QVariantMap toSnapshot(const ConversionSettings &settings);

// `base` with every key of `snapshot` applied, as the panel's controls take values: numbers and
// texts convert by QVariant's rules, an item index outside its list means no item, the quality
// value is kept within its range, a radio button set to false changes nothing (checking its
// partner is what unchecks it). Keys that name no setting are ignored.
ConversionSettings applySnapshot(ConversionSettings base, const QVariantMap &snapshot);

// Keys of a snapshot, in ascending order.
QStringList snapshotKeys();

// What is wrong with one key and value given by hand (an unknown key, an index outside its list,
// a value of the wrong kind, a radio button set to false); empty when `applySnapshot` takes the
// value as meant.
QString snapshotValueProblem(const QString &key, const QVariant &value);

// The value of `key` typed as text ("20", "true", "My text"), converted to the kind its setting
// stores; on a problem `*problem` says what is wrong and the result is invalid.
QVariant snapshotValueFromText(const QString &key, const QString &text, QString *problem);

QString snapshotToJson(const QVariantMap &snapshot);

// Anything that is not a JSON object reads as an empty snapshot, which applies as no change.
QVariantMap snapshotFromJson(const QString &text);

// Whether closing should ask to keep the settings for the next start.
bool settingsChangedSince(const QVariantMap &baseline, const QVariantMap &current);

} // namespace tovana
