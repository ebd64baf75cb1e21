#pragma once

#include "core/settings/conversionsettings.h"
#include "core/settings/sourcefile.h"

#include <QString>
#include <QStringList>
#include <optional>

// A wanted output size turned into the video bit rate that fills it.
namespace tovana {

// "25", "25M", "25MB" (1,000,000 bytes each), "24MiB" (1,048,576), "900K", "900KiB", "1G",
// "1GiB"; a plain number is megabytes and may have decimals. None for anything else or for zero.
std::optional<qint64> parseSizeText(const QString &text);

// The lowest video bit rate that still makes a watchable picture; a target that leaves less is
// refused.
inline constexpr int lowestVideoKbps = 32;

struct TargetRate {
    int videoKbps = 0;
    QString refusal; // why the target cannot be met; empty when it can
};

// The video bit rate that makes a file of `targetBytes` with `seconds` of picture, beside sound
// of `audioKbps` in all, less what the container itself takes.
TargetRate targetVideoRate(qint64 targetBytes, double seconds, int audioKbps, Container container);

// The sound's bit rate in an output with these settings (all tracks together): the chosen rate,
// a copied stream's own, an estimate where the encoder decides; 0 without sound.
int outputAudioKbps(const ConversionSettings &settings, const SourceFile &source);

// The rate for a file with these settings (target size mode): from `seconds`, the length of what
// is encoded (the segment's when trimmed), and `outputAudioKbps`.
TargetRate targetRateFor(const ConversionSettings &settings, const SourceFile &source,
                         double seconds);

// The next try after an output of `actualBytes` came out over `targetBytes` at `videoKbps`.
int lowerVideoKbps(int videoKbps, qint64 actualBytes, qint64 targetBytes);

// ffmpeg's arguments with the video bit rate ("-b:v") set to `kbps`.
QStringList withVideoKbps(QStringList args, int kbps);

// Encoders that take a first pass (`-pass 1` with `-passlogfile`).
bool encodesInTwoPasses(const QStringList &args);

// The first pass of a job's arguments: the same picture into `scratch`, a file of the output's
// type (its muxer drops and repeats frames as the second pass's does, which x264 needs to find
// the frames it counted), without sound or subtitles; and the second pass, reading what the
// first wrote at `logPrefix`.
QStringList firstPassArgs(const QStringList &jobArgs, const QString &logPrefix,
                          const QString &scratch);
QStringList secondPassArgs(const QStringList &jobArgs, const QString &logPrefix);
// The job's sound alone into `file` (of the output's type), to learn what it really takes.
QStringList soundOnlyArgs(const QStringList &jobArgs, const QString &file);
bool writesSound(const QStringList &jobArgs);
// The sound's rate in all from what it took for `seconds`, rounded up.
int measuredAudioKbps(qint64 soundBytes, double seconds);

} // namespace tovana
