#pragma once

#include "core/media/mediainfo.h"

#include <QString>
#include <optional>

// What is known of one source file when its command line is made.
namespace tovana {

// What the queue says about subtitles for one file.
struct RowSubtitle {
    std::optional<int> track; // embedded subtitle stream, counted among subtitle streams from 0
    bool off = false;         // the user chose to burn nothing into this file
    QString path;             // external subtitle file found beside the video or chosen
};

// A rectangle of the picture, in pixels of the picture as shown.
struct CropArea {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool operator==(const CropArea &o) const
    {
        return width == o.width && height == o.height && x == o.x && y == o.y;
    }
};

// The script resolution a text subtitle is laid out in: libass scales margins and sizes from it.
// Side-car text other than ASS gets 384 x 288 from ffmpeg.
struct ScriptResolution {
    int x = 384;
    int y = 288;
    bool operator==(const ScriptResolution &o) const { return x == o.x && y == o.y; }
};

struct SourceFile {
    SourceFile() = default;
    // A file of which nothing is known yet but its path.
    SourceFile(const QString &path) : path(path) {} // implicit: a path is such a file

    QString path;
    std::optional<MediaInfo> media; // empty while unprobed, or when the probe failed
    std::optional<CropArea> crop;   // black borders found before the encode
    std::optional<ScriptResolution> subtitleScript; // of an ASS subtitle to be burned
    // The video rate that fills a target size, worked out from the length of what is encoded.
    std::optional<int> targetVideoKbps;
};

// The subtitle file a row gets: the one typed into the panel (as typed when a file of exactly
// that name exists, else without the blanks around it), otherwise the row's own; empty when the
// row refused subtitles.
QString subtitleFilePath(const QString &typed, const RowSubtitle &row);

// The picture starts long (5 s or more) after the sound, as in files whose muxer kept a
// recording's clock: encoded as it stands, the output would hold that gap as a still or no
// picture at all, so each stream is made to start at zero.
bool startsPictureLate(const MediaInfo &media);

// No picture to convert: probed without one, or (not probed) a sound file type.
bool isAudioSource(const SourceFile &source);

} // namespace tovana
