#pragma once

#include <QString>

// The first line a subtitle file shows, for the position dialog's picture.
namespace tovana {

// The first line of the first cue that shows any text, its markup left out (SRT and WebVTT tags,
// ASS override blocks and line breaks, SAMI paragraphs, MicroDVD frames); empty when the text
// holds none or its kind (`suffix`, any case) is not one of smi, srt, ass, ssa, vtt, sub.
QString firstCueLine(const QString &text, const QString &suffix);

// The sample line shown when the source has no subtitle of its own.
inline const QString sampleSubtitleLine = QStringLiteral("자막 위치 미리보기");

// firstCueLine of a file: read up to 1 MiB, as UTF-8 or as a byte order mark says. Empty when it
// cannot be read or is not valid text.
QString firstCueLineOf(const QString &path);

// What the position dialog shows: the subtitle file's first line, else the sample line.
QString previewLine(const QString &subtitleFile);

} // namespace tovana
