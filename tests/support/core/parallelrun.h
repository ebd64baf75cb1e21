#pragma once

#include "core/command/ffmpegargs.h"
#include "core/media/mediainfo.h"
#include "support/core/runconversion.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// Many real ffmpeg and ffprobe runs at once, as many side by side as the machine has cores, so
// the tables over real media stay quick on a small machine too.
namespace tovana::test {

// Every command in its working directory; the results in the same order.
QList<ConversionRun> runConversions(const QList<FfmpegCommand> &commands, int timeoutMs = 120000);

// Plain ffmpeg runs (after "-y -v error -nostdin"), for making clips; empty when all succeeded,
// else the first failure's arguments and log.
QString runFfmpegAll(const QList<QStringList> &argLists, int timeoutMs = 120000);

// What ffprobe reads of each file, as the program's probe parses it; none where it reads nothing.
QList<std::optional<MediaInfo>> probeAll(const QStringList &paths);

} // namespace tovana::test
