#pragma once

#include "core/settings/conversionsettings.h"
#include "core/settings/sourcefile.h"

#include <QString>

// Files a batch leaves as they are: a source that already is what the settings ask for.
namespace tovana {

// The notes a skipped row shows after "건너뜀".
inline constexpr char alreadyTargetNote[] = "이미 목표 형식";
inline constexpr char sourceSmallerNote[] = "원본이 더 작음";

// Whether converting would give the same kind of file: the probe shows the chosen container,
// video codec and audio codec (copy takes any), and the settings change nothing else (no new
// size, frame rate, segment, filter, burned or added subtitle, sound layout, and no target size
// the source is over). False while the source is not probed.
bool alreadyInTarget(const ConversionSettings &settings, const RowSubtitle &row,
                     const SourceFile &source, qint64 sourceBytes);

} // namespace tovana
