#pragma once

#include "core/settings/conversionsettings.h"

#include <QString>
#include <QStringList>

namespace tovana::test {

// A source and an output path for commands that need no file on disk.
QString sampleInput();  // "/in/v.mkv"
QString sampleOutput(); // "/out/v.mp4"

// The ffmpeg arguments the settings alone give (no probe, no subtitle of the row) from
// sampleInput() to sampleOutput().
QStringList argsOfSettings(const ConversionSettings &settings);

} // namespace tovana::test
