#pragma once

#include "core/settings/conversionsettings.h"

#include <QString>

namespace tovana {

// Whether `current` still holds what its built-in preset sets (as the panel fits it); "사용자
// 지정" is never edited.
bool differsFromBuiltInPreset(const ConversionSettings &current);

// Whether `current` differs from the user preset it was loaded from or saved as.
bool differsFromUserPreset(const ConversionSettings &current, const ConversionSettings &preset);

// A preset's name as its box shows it: "<name> (수정됨)" once its values were changed.
QString presetBoxText(const QString &name, bool edited);

} // namespace tovana
