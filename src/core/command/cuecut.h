#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The soft text subtitles of a segment, cut to it in a short ffmpeg run before the encode. ffmpeg
// keeps each cue whole: in a copied segment one that runs past the end makes the output's header
// as long as the cue, and an encode drops one begun before the start. The encode reads the cut
// file in place of the tracks.
namespace tovana {

struct CueTrack {
    int input = 0;  // of `inputs`
    int stream = 0; // the stream's index in that input
    QString codec;  // what the cut file holds it as ("copy", "srt")
};

// The bit-stream filters that keep what a segment `length` seconds long shows of cues timed from
// its start: a cue ended by the start goes, one begun before it starts at 0, one running past the
// end ends there.
QString cueWindowFilter(double length);

// The run that writes the tracks, in order, to `file` (Matroska): `seek` (the segment's input
// options) stands before each of `inputs`. A silent sound of one sample keeps the file readable
// when no cue falls inside (ffmpeg writes no readable Matroska file without a packet); the encode
// maps the cut tracks alone. It sends progress blocks on its standard output, as the encode does.
QStringList cueCutArgs(const QStringList &inputs, const QStringList &seek,
                       const QList<CueTrack> &tracks, double length, const QString &file);

// An encode's arguments without the cut's input (the second) and the tracks it gives, for the runs
// that come before the cut and write no subtitles (a target size's sound and first pass).
QStringList withoutCueInput(const QStringList &args, const QString &cueFile);

// Where the cut of `outputPath` is written: beside it, under a short name of its own whatever the
// output's name.
QString cueFilePath(const QString &outputPath);

} // namespace tovana
