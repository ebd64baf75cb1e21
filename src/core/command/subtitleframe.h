#pragma once

#include "core/command/ffmpegargs.h"

#include <QSize>
#include <QString>
#include <QStringList>

// One frame of a source with a subtitle burned in, as the position dialog shows it.
namespace tovana {

// A subtitle file of one cue, from the start to long after any source's end, holding `line`.
QByteArray oneCueSubtitle(const QString &line);

// The moment shown: a third of the way in (past titles and fades), at most a minute; the start
// when the length is not known.
double subtitleFrameMoment(double durationSec);

// ffmpeg writing, as one PNG on standard output, the frame at `atSec` through the picture
// filters the burn-in encode uses with these settings and `subtitleFile` burned in, scaled to fit
// in `fit`. No arguments when these settings write no picture to burn into.
FfmpegCommand subtitleFrameCommand(const ConversionSettings &settings, const SourceFile &source,
                                   const QString &subtitleFile, double atSec, const QSize &fit);

} // namespace tovana
