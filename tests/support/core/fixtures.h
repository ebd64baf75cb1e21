#pragma once

#include <QString>
#include <QStringList>

namespace tovana::test {

// Runs the real ffmpeg with the given arguments (after "-y -v error"); true on exit code 0.
bool runFfmpeg(const QStringList &args, QString *errorOutput = nullptr, int timeoutMs = 60000);

// A small test clip: `seconds` long, 160x90, 25 fps, test pattern with a sine tone.
// `extraOutputArgs` go before the output path (codec choices and the like).
bool makeClip(const QString &path, double seconds = 2.0, const QStringList &extraOutputArgs = {});

// Writes a small SubRip file with one cue covering the first `seconds`.
bool writeSrt(const QString &path, const QString &text = QStringLiteral("Hello 자막"),
              double seconds = 10.0);

// Writes `bytes` zero bytes (or an empty file).
bool writeFileOfSize(const QString &path, qint64 bytes);

} // namespace tovana::test
