#pragma once

#include "core/settings/conversionsettings.h"
#include "core/settings/sourcefile.h"

#include <QString>
#include <optional>

// How a burned subtitle looks: the force_style of the subtitles filter. The position dialog's
// margins are pixels of a 1920x1080 reference frame and the font size is the size SRT text is
// drawn at; libass lays subtitles out in the script's own resolution (384x288 for text that is
// not ASS), so the values are converted into it.
namespace tovana {

// A placement in numeric-keypad order to the legacy SSA alignment number.
int ssaAlignment(int subAlign);

// libass's colour for "#RRGGBB" ("&H00BBGGRR&"); white for anything else.
QString assColour(const QString &rgb);

// The force_style option, already escaped for the filter graph. `ass` is the script resolution
// of an ASS subtitle; without it the subtitle is text laid out at 384x288.
QString subtitleStyle(const ConversionSettings &settings,
                      const std::optional<ScriptResolution> &ass = std::nullopt);

// PlayResX/PlayResY of an ASS header, with libass's rules for a missing one (neither: 384x288;
// one of them: the other at 4:3).
ScriptResolution parseScriptResolution(const QString &header);

} // namespace tovana
