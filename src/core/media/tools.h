#pragma once

#include <QString>
#include <QStringList>

// Locating ffmpeg/ffprobe, and the arguments of the small invocations made of them.
namespace tovana {

// The tool next to the executable (native separators), otherwise the bare name for the search path.
QString toolPath(const QString &name);
QString ffmpegPath();
QString ffprobePath();

// The ffmpeg and ffprobe a part runs. `located()` finds them as toolPath does.
struct Tools {
    QString ffmpeg;
    QString ffprobe;

    static Tools located();
    // Both from one folder (tests and benchmarks run fake or real tools from a folder of their
    // own).
    static Tools inFolder(const QString &dir);
};

// Makes toolPath look into `dir` instead of the program's folder (tests and benchmarks run
// fake or real tools from a folder of their own). An empty dir restores the program's folder.
void setToolDirectory(const QString &dir);

QStringList versionArgs();
QStringList mediaProbeArgs(const QString &path);

} // namespace tovana
