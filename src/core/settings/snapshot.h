#pragma once

#include <QString>
#include <QVariantMap>

// Snapshot text: a settings snapshot as one compact JSON object, the stored form of the last-used
// settings and of every user preset.
namespace tovana {

QString snapshotToJson(const QVariantMap &snapshot);

// Anything that is not a JSON object reads as an empty snapshot, which applies as no change.
QVariantMap snapshotFromJson(const QString &text);

// Whether closing should ask to keep the settings for the next start.
bool settingsChangedSince(const QVariantMap &baseline, const QVariantMap &current);

} // namespace tovana
