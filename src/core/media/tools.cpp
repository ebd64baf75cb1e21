#include "engine/tools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtMath>
#include <algorithm>
#include <deque>
#include <memory>

namespace tovana {

namespace {

QString &toolDirectoryOverride()
{
    static QString dir;
    return dir;
}

#ifdef Q_OS_WIN
const QString executableSuffix = QStringLiteral(".exe");
#else
const QString executableSuffix;
#endif

constexpr int versionTimeoutMs = 5000;
constexpr int probeTimeoutMs = 8000;

// Runs a probe and returns its standard output, or nothing when it did not finish in time.
bool runProbe(const QStringList &args, QByteArray *output)
{
    QProcess process;
    process.start(toolPath(QStringLiteral("ffprobe")), args, QIODevice::ReadWrite);
    if (!process.waitForFinished(probeTimeoutMs))
        return false;
    *output = process.readAllStandardOutput();
    return true;
}

} // namespace

void setToolDirectory(const QString &dir)
{
    toolDirectoryOverride() = dir;
}

QString toolPath(const QString &name)
{
    const QString dir = toolDirectoryOverride().isEmpty()
                            ? QCoreApplication::applicationDirPath()
                            : QDir::fromNativeSeparators(toolDirectoryOverride());
    const QString candidate = dir + QLatin1Char('/') + name + executableSuffix;
    if (QFileInfo(candidate).isFile())
        return QDir::toNativeSeparators(candidate);
    return name;
}

QString ffmpegPath()
{
    return toolPath(QStringLiteral("ffmpeg"));
}

bool ffmpegAvailable()
{
    QProcess process;
    process.start(ffmpegPath(), versionArgs(), QIODevice::ReadWrite);
    if (!process.waitForFinished(versionTimeoutMs))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double probeDuration(const QString &path)
{
    QByteArray output;
    if (!runProbe(durationProbeArgs(path), &output))
        return 0;
    return parseDurationOutput(output);
}

QList<double> probeDurations(const QStringList &paths, int parallel)
{
    // A window of running probes; each one still gets its own 8000 ms from its own start.
    struct Probe {
        std::unique_ptr<QProcess> process;
        QDeadlineTimer deadline;
    };
    QList<double> durations(paths.size(), 0.0);
    std::deque<Probe> running;
    qsizetype next = 0;
    qsizetype done = 0;
    while (done < paths.size()) {
        while (next < paths.size() && qsizetype(running.size()) < std::max(parallel, 1)) {
            Probe probe{std::make_unique<QProcess>(), QDeadlineTimer(probeTimeoutMs)};
            probe.process->start(toolPath(QStringLiteral("ffprobe")),
                                 durationProbeArgs(paths.at(next++)), QIODevice::ReadWrite);
            running.push_back(std::move(probe));
        }
        Probe &oldest = running.front();
        // At least 1 ms, so a probe that ended while another was awaited is still seen.
        const int waitMs = int(std::max<qint64>(oldest.deadline.remainingTime(), 1));
        if (oldest.process->waitForFinished(waitMs))
            durations[done] = parseDurationOutput(oldest.process->readAllStandardOutput());
        running.pop_front();
        ++done;
    }
    return durations;
}

QList<SubtitleStream> probeSubtitleStreams(const QString &path)
{
    QByteArray output;
    if (!runProbe(subtitleProbeArgs(path), &output))
        return {};
    return parseSubtitleStreams(output);
}

QStringList versionArgs()
{
    return {QStringLiteral("-version")};
}

QStringList durationProbeArgs(const QString &path)
{
    return {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", path};
}

QStringList subtitleProbeArgs(const QString &path)
{
    return {"-v", "error", "-select_streams", "s", "-show_streams", "-of", "json", path};
}

QStringList frameGrabArgs(double positionSec, const QString &input, const QString &jpegPath)
{
    // %g with precision 6, as ffmpeg's seek option reads it.
    const QString position = QString::number(positionSec, 'g', 6);
    return QStringList{"-y", "-ss", position, "-i", input, "-frames:v", "1"} +
           QStringList{"-vf", "scale=480:-1", "-q:v", "4", jpegPath};
}

double parseDurationOutput(const QByteArray &output)
{
    bool ok = false;
    const double seconds = QString::fromUtf8(output).trimmed().toDouble(&ok);
    return ok && qIsFinite(seconds) ? seconds : 0.0;
}

QList<SubtitleStream> parseSubtitleStreams(const QByteArray &json)
{
    const QJsonArray streams = QJsonDocument::fromJson(json).object().value("streams").toArray();
    QList<SubtitleStream> result;
    int counter = 0;
    for (const QJsonValue &value : streams) {
        const QJsonObject stream = value.toObject();
        const QJsonObject tags = stream.value("tags").toObject();
        QString label = tags.value("language").toString();
        if (label.isEmpty())
            label = QStringLiteral("und");
        const QString title = tags.value("title").toString();
        const QString codec = stream.value("codec_name").toString();
        if (!title.isEmpty())
            label += QStringLiteral(" (%1)").arg(title);
        if (!codec.isEmpty())
            label += QStringLiteral(" · %1").arg(codec);
        result.append({counter++, label});
    }
    return result;
}

} // namespace tovana
