#pragma once

#include "core/engine/encodejob.h"

#include <QString>
#include <QStringList>

// The ffmpeg runs of one preview: the picture a running job reads and the one it writes, at the
// moment its output has reached.
namespace tovana {

struct PreviewCommand {
    // One ffmpeg run: the source frame as JPEG and, through the job's own video options (size,
    // filters, burned subtitles, encoder and quality), that frame encoded into `encodedFile`.
    QStringList args;
    QString encodedFile;      // empty when the job writes no new picture
    bool copiesVideo = false; // the job copies the video stream: what it writes is the source
};

// `positionSec` is how far the job's output has come; a trimmed job's output starts at its
// trim start. The encoded frame goes to `encodedBase` plus the output's extension, so it is
// written in the output's format.
PreviewCommand previewCommand(const EncodeJob &job, double positionSec, const QString &sourceJpeg,
                              const QString &encodedBase);

// The encoded frame decoded back into a PNG the size of the source frame.
QStringList decodedFrameArgs(const QString &encodedFile, const QString &png);

} // namespace tovana
