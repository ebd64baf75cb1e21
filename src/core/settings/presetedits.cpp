/*
 * Tells whether settings have moved away from their preset, by comparing them with the preset as
 * compatibleSettings adjusts it, and marks an edited preset's name.
 */
#include "core/settings/presetedits.h"

#include "core/settings/builtinpresets.h"
#include "core/settings/compat.h"

namespace tovana {

bool differsFromBuiltInPreset(const ConversionSettings &current)
{
    if (current.preset == Preset::Custom)
        return false;
    return !(compatibleSettings(withBuiltInPreset(current, current.preset)) == current);
}

bool differsFromUserPreset(const ConversionSettings &current, const ConversionSettings &preset)
{
    // Only the preset is adjusted; `current` is compared as it stands.
    return !(compatibleSettings(preset) == current);
}

QString presetBoxText(const QString &name, bool edited)
{
    return edited ? name + QStringLiteral(" (수정됨)") : name;
}

} // namespace tovana
