#pragma once

#include "core/settings/choices.h"
#include "core/settings/sourcefile.h"

#include <QList>
#include <QString>

// Subtitles put into an output as tracks of their own instead of being burned into the picture.
namespace tovana {

struct SoftTrack {
    int input = 0;    // 0: the source, 1: the side-car file given as a second input
    int stream = 0;   // the stream's index in that input
    QString codec;    // what "-c:s" gets for it
    QString language; // ISO 639-2 code to write; empty: the source's own tag stays
    bool isDefault = false;
    QString cutCodec; // how a text track's cues are kept when cut to a segment ("copy", or
                      // "srt" where Matroska cannot hold the format); empty: not text
};

// The subtitle tracks of an output in `container`: the chosen embedded track first (shown by
// default), the source's other subtitles the container can hold (text ones as the container's
// text format; bitmap ones in MKV only), then the side-car file. Without the probe only the
// side-car is known.
QList<SoftTrack> softTracks(Container container, const RowSubtitle &row, const QString &sideCar,
                            const std::optional<MediaInfo> &media);

// The language a side-car's name gives ("movie.ko.srt", "movie.eng.srt"); empty when it says none.
QString subtitleLanguageFromName(const QString &path);

// A two-letter or three-letter language code as ISO 639-2 (the only form MP4 keeps); empty for
// one it does not know.
QString iso6392(const QString &code);

} // namespace tovana
