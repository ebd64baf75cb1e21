#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Locating and running ffmpeg/ffprobe, and reading what they print. Every invocation the program
// makes of the two tools is built here.
namespace tovana {

struct SubtitleStream {
    int index = 0; // position among the file's subtitle streams, as the subtitle filter counts
    QString label;
};

// The tool next to the executable (native separators), otherwise the bare name for the search path.
QString toolPath(const QString &name);
QString ffmpegPath();

// ffmpeg -version finished with exit code 0 within 5000 ms.
bool ffmpegAvailable();

// Duration in seconds; 0 on any failure.
double probeDuration(const QString &path);

// probeDuration for each path, in order, with up to `parallel` probes running side by side.
QList<double> probeDurations(const QStringList &paths, int parallel);

// Subtitle streams in ffprobe's order; empty on any failure.
QList<SubtitleStream> probeSubtitleStreams(const QString &path);

// Makes toolPath look into `dir` instead of the program's folder (tests and benchmarks run
// fake or real tools from a folder of their own). An empty dir restores the program's folder.
void setToolDirectory(const QString &dir);

// Arguments of the invocations, in order.
QStringList versionArgs();
QStringList durationProbeArgs(const QString &path);
QStringList subtitleProbeArgs(const QString &path);
QStringList frameGrabArgs(double positionSec, const QString &input, const QString &jpegPath);

// Parsing of the tools' standard output.
double parseDurationOutput(const QByteArray &output);
QList<SubtitleStream> parseSubtitleStreams(const QByteArray &json);

} // namespace tovana
