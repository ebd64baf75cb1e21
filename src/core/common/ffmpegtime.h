#pragma once

#include <QString>
#include <optional>

// Times as ffmpeg's options take them, and the length they leave of a file.
namespace tovana {

// A time in ffmpeg's duration syntax: [-][HH:]MM:SS[.m...] or [-]S+[.m...][s|ms|us].
std::optional<double> parseFfmpegTime(const QString &text);

// Length of what a trimmed encode writes: the end (or the file's end when empty) minus the start
// (0 when empty), both kept within the file. A time that does not parse, or a duration that is
// not known, leaves `fileDuration`.
double segmentDuration(double fileDuration, const QString &trimStart, const QString &trimEnd);

} // namespace tovana
