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

// The probe helper in `folder` (the program's own when empty); empty when it is not there.
QString probeHelperPath(const QString &folder = {});

// The ffmpeg and ffprobe a part runs, given to it when it is made, and the probe helper that
// reads files in ffprobe's place when there is one.
struct Tools {
    QString ffmpeg;
    QString ffprobe;
    QString probe = {}; // tovana-probe; empty: ffprobe reads the files

    // Each from `folder` (the program's own when empty), else from the search path; the helper
    // only from the folder. Tests and benchmarks run fake or real tools from a folder of their
    // own.
    static Tools located(const QString &folder = {});
};

QStringList versionArgs();
QStringList mediaProbeArgs(const QString &path);

} // namespace tovana
