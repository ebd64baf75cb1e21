#pragma once

#include "core/command/ffmpegargs.h"

#include <QByteArray>
#include <QString>

namespace tovana::test {

struct ConversionRun {
    bool ok = false;     // ended normally with exit code 0
    QString log;         // the end of ffmpeg's log, for failure messages
    QByteArray progress; // what ffmpeg wrote to its standard output
};

// Runs the real ffmpeg with a built command line, in its working directory, and waits.
ConversionRun runConversion(const FfmpegCommand &command, int timeoutMs = 60000);

} // namespace tovana::test
