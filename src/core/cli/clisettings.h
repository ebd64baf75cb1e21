#pragma once

#include "core/settings/conversionsettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

// The conversion settings of a command line: the panel's defaults, then the preset, then the
// settings file, then every --set in order.
namespace tovana {

// The short name of each built-in preset on the command line, in preset order.
inline constexpr const char *presetAliases[] = {"hq",  "normal", "h265",  "webm",
                                                "gif", "audio",  "custom"};
static_assert(std::size(presetAliases) == std::size(presetChoices),
              "every built-in preset has a short name");

// A built-in preset by its label or its short name (in any case).
std::optional<Preset> builtInPresetNamed(const QString &name);

struct SettingsSources {
    QString preset;                          // a built-in preset, else a user preset; empty: none
    std::optional<QString> fileText;         // the settings file's text
    QString fileName;                        // its name, for messages
    QList<std::pair<QString, QString>> sets; // KEY and VALUE of each --set
};

// A user preset's snapshot text by name; empty when there is no such preset.
using UserPresetLookup = std::function<QString(const QString &name)>;

struct ResolvedSettings {
    ConversionSettings settings;
    QString error; // a usage error that names the preset, file or key; empty when none
};

// Built-in presets come before user presets of the same name. A user preset loads as the
// window loads it; a settings file and every --set must name known keys with values that mean
// what they say.
ResolvedSettings resolveSettings(const SettingsSources &sources,
                                 const UserPresetLookup &userPreset);

} // namespace tovana
