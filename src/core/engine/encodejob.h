#pragma once

#include "core/engine/outputcheck.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tovana {

class PartialFolderHold;

// One file's conversion as ffmpeg runs it.
struct EncodeJob {
    quint64 id = 0;  // the queued file it converts
    QString name;    // input file name without folder, for display
    QString input;   // full path of the input
    QString output;  // full path of the output
    QString partial; // where ffmpeg writes until the output is complete; empty: `output`
    std::shared_ptr<PartialFolderHold> partialHold; // keeps the partial's private folder ours
    bool replaceExisting = false; // the user chose to overwrite a file already at `output`
    QString workDir;              // ffmpeg's working directory; empty: the program's own
    QStringList args;             // complete ffmpeg argument list
    QStringList cueArgs;          // an ffmpeg run first (a segment's subtitles cut); empty: none
    QString cueFile;              // what that run writes beside the partial, gone with the job
    double duration = 0;          // seconds of what is encoded; 0 when unknown
    OutputExpectation expected;   // what the partial file must hold before it takes its name
    bool fullDecodeCheck = false; // every frame of it decoded too
    QString refusal;              // why it cannot be converted: nothing runs, the file fails

    // Not run at all: the file is skipped with this note.
    QString skipNote;
    // What happens once the output passed its check (see afterEncode).
    qint64 keepBelowBytes = 0; // keep the output only when smaller than this (the source's size)
    bool trashSource = false;  // then move the source to the trash
    qint64 sizeLimit = 0;      // a target size the output must not pass
    int videoKbps = 0;         // the video bit rate of a target size encode
    int attempt = 0;           // earlier encodes over the target
};

} // namespace tovana
