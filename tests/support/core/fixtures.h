#pragma once

#include "core/media/mediainfo.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tovana::test {

// Runs the real ffmpeg with the given arguments (after "-y -v error"); true on exit code 0.
bool runFfmpeg(const QStringList &args, QString *errorOutput = nullptr, int timeoutMs = 60000);

// A small test clip: `seconds` long, 160x90, 25 fps, test pattern with a sine tone.
// `extraOutputArgs` go before the output path (codec choices and the like).
bool makeClip(const QString &path, double seconds = 2.0, const QStringList &extraOutputArgs = {});

// A probed sound track at 48 kHz, the file's stream `streamIndex`.
AudioStreamInfo soundTrack(const QString &codec, int channels, int streamIndex);

// Writes a small SubRip file with one cue covering the first `seconds`.
bool writeSrt(const QString &path, const QString &text = QStringLiteral("Hello 자막"),
              double seconds = 10.0);

// Writes `bytes` zero bytes (or an empty file).
bool writeFileOfSize(const QString &path, qint64 bytes);

// A file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);

// Writes `bytes` to `path`, its folders made first; true when all of them were written.
bool writeFile(const QString &path, const QByteArray &bytes);

// Small files and folders in `folder` whose names are raw bytes, whatever they decode to: names
// Qt can neither make nor list, nor therefore remove with the folder; they go with this object.
class RawNamedFiles {
public:
    explicit RawNamedFiles(const QString &folder);
    ~RawNamedFiles();
    RawNamedFiles(const RawNamedFiles &) = delete;
    RawNamedFiles &operator=(const RawNamedFiles &) = delete;

    bool make(const QByteArray &rawName, bool isFolder = false);

private:
    QByteArray folder;
    QList<QPair<QByteArray, bool>> made; // native path, is a folder
};

} // namespace tovana::test
