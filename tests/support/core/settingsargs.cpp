/*
 * Builds the ffmpeg arguments for given settings with fixed paths, so tests can look at command
 * lines without media files.
 */
#include "support/core/settingsargs.h"

#include "core/command/ffmpegargs.h"

#include <QDir>

namespace tovana::test {

QString sampleInput()
{
    return QDir::rootPath() + QStringLiteral("in/v.mkv");
}

QString sampleOutput()
{
    return QDir::rootPath() + QStringLiteral("out/v.mp4");
}

QStringList argsOfSettings(const ConversionSettings &settings)
{
    return buildFfmpegCommand(settings, {}, sampleInput(), sampleOutput()).args;
}

} // namespace tovana::test
