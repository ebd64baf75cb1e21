#pragma once

#include "core/settings/conversionsettings.h"

#include <QString>
#include <QStringList>

// What tovana-cli refuses before anything starts, where every file would fail the same way.
namespace tovana {

// ffmpeg keeps times in whole microseconds in 64 bits: later ones it refuses.
inline constexpr double maxFfmpegSeconds = 9223372036854.0;

// A trim time that is no ffmpeg time, is negative or beyond its range, or an end before the
// start; empty when the trim (or the whole file) can run.
QString trimProblem(const ConversionSettings &settings);

// A subtitle file to burn in that does not exist; empty when there is none or it is there.
QString burnedSubtitleProblem(const ConversionSettings &settings);

// The folders of `inputs`, each once, in order: where --same-folder writes.
QStringList sourceFolders(const QStringList &inputs);

} // namespace tovana
