#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace tovana::test {

// Stored settings a user may have made before picking a built-in preset, with `extraction`
// ("exAudioOnly", "exVideoOnly") chosen; the video, size and audio ones are what the presets
// overwrite, the rest must survive every preset.
QVariantMap userChoicesBeforePreset(const char *extraction);

// What picking a built-in preset item sets, as stored values (the item itself is the caller's).
struct PresetCase {
    const char *name;
    int index;
    QVariantMap sets;
};
QList<PresetCase> presetCases();

// Every stored value of `after` that is not what the preset sets or, where it sets nothing, what
// `before` held: one line each, empty when all are right.
QStringList presetMismatches(const QVariantMap &before, const QVariantMap &after,
                             const QVariantMap &sets);

} // namespace tovana::test
