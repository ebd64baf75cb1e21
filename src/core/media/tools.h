#pragma once

#include <QString>
#include <QStringList>

// Locating ffmpeg/ffprobe, and the arguments of the small invocations made of them.
namespace tovana {

// The tool in `folder` (the program's own when empty; native separators), otherwise the bare
// name for the search path.
QString toolPath(const QString &name, const QString &folder = {});
QString ffmpegPath();
QString ffprobePath();

// The ffmpeg and ffprobe a part runs, given to it when it is made.
struct Tools {
    QString ffmpeg;
    QString ffprobe;

    // Each from `folder` (the program's own when empty), else from the search path. Tests and
    // benchmarks run fake or real tools from a folder of their own.
    static Tools located(const QString &folder = {});
};

QStringList versionArgs();
QStringList mediaProbeArgs(const QString &path);

} // namespace tovana
