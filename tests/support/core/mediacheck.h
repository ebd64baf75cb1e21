#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Looking at what a conversion wrote, with the real ffprobe and ffmpeg.
namespace tovana::test {

// The container's length in seconds (0 when ffprobe cannot tell).
double probeDuration(const QString &path);

// ffprobe's values alone, one a line ("-of default=noprint_wrappers=1:nokey=1"), for `args`
// such as {"-show_entries", "stream=codec_name", path}.
QString probeValues(const QStringList &args);

// The first subtitle track of a file as SubRip; "unread: <why>" when ffmpeg cannot read it.
QString subtitleCues(const QString &path);

// One decoded picture as 8-bit RGB.
struct RgbFrame {
    int width = 0;
    int height = 0;
    QByteArray pixels; // width * height * 3 bytes
    bool isNull() const { return pixels.isEmpty(); }
    bool operator==(const RgbFrame &other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

// The frame shown at `seconds` (null when ffmpeg cannot decode it). Works for still images too.
RgbFrame frameAt(const QString &video, double seconds = 0);

// Pixels whose colour changed clearly between two frames (burned-in text), not encoder noise;
// -1 when the frames differ in size or one is null.
int changedPixels(const RgbFrame &a, const RgbFrame &b);

} // namespace tovana::test
