#pragma once

#include "core/engine/batchplan.h"

#include <QString>

// A batch as lines for a POSIX shell or GNU parallel instead of running it: each file's ffmpeg
// command exactly as tovana-cli builds it from what is known of the source (probed, as for a
// run), writing straight to the output's final name (no tovana-cli process is there to rename a
// partial file).
namespace tovana {

// How the names of one file are printed. Relative names are taken from `currentDir` and stay
// valid wherever the same folder layout is rebuilt, as GNU parallel does under its working
// directory on another machine.
struct PrintedNames {
    QString currentDir;          // absolute
    bool relativeInput = false;  // the input was named relative to `currentDir`
    bool relativeOutput = false; // so was the output folder (only with a relative input)
    QString ffmpeg = QStringLiteral("ffmpeg");
};

// "(cd <working directory> && [mkdir -p <output folder> && ]ffmpeg ... < /dev/null > /dev/null)":
// a subshell of its own, so that the lines run one after another as a script (`sh commands.sh`)
// each start from the script's folder; the output folder is made where it is not the working
// directory (it may not exist on another machine); ffmpeg reads nothing from the shell's input (a
// script fed on standard input stays whole) and its progress lines, meant for tovana-cli, are
// dropped. A copied segment's subtitle cut runs first ("ffmpeg <cut> ... && ffmpeg ..."), and
// its file is removed after the encode, whose status the line ends with.
QString shellCommand(const PlannedFile &file, const SourceFile &source, const PrintedNames &names);

// One line for `parallel --colsep '\t'`: the input, a second file to send (the subtitle file the
// command burns in, otherwise the input again, so that every line has the same columns), the
// output to bring back, and the shell command.
QString parallelTableLine(const PlannedFile &file, const SourceFile &source,
                          const PrintedNames &names);

// A name among the file's paths that cannot stand in one printed line (a line break, or a tab in
// the table); empty when there is none.
QString unprintableName(const PlannedFile &file, const SourceFile &source, bool table);

} // namespace tovana
