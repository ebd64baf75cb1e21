/*
 * Builds tool paths from a folder, a name and the platform's suffix, and accepts one only if a
 * regular file is there. A missing ffmpeg or ffprobe becomes its bare name, while a missing probe
 * helper stays empty, which is how a caller learns that there is none.
 */
#include "core/media/tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tovana {

namespace {

#ifdef Q_OS_WIN
const QString executableSuffix = QStringLiteral(".exe");
#else
const QString executableSuffix;
#endif

// The program `name` in `folder` (the program's own when empty); empty when it is not there.
QString toolInFolder(const QString &name, const QString &folder)
{
    // With an empty folder this asks Qt for the program's directory, so the application object
    // must already exist.
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath()
                                         : QDir::fromNativeSeparators(folder);
    const QString candidate = dir + QLatin1Char('/') + name + executableSuffix;
    return QFileInfo(candidate).isFile() ? QDir::toNativeSeparators(candidate) : QString();
}

} // namespace

QString toolPath(const QString &name, const QString &folder)
{
    const QString found = toolInFolder(name, folder);
    // The fallback carries no suffix: it is "ffmpeg", not "ffmpeg.exe", on Windows too.
    return found.isEmpty() ? name : found;
}

QString probeHelperPath(const QString &folder)
{
    return toolInFolder(QStringLiteral("tovana-probe"), folder);
}

QString ffmpegPath()
{
    return toolPath(QStringLiteral("ffmpeg"));
}

QString ffprobePath()
{
    return toolPath(QStringLiteral("ffprobe"));
}

Tools Tools::located(const QString &folder)
{
    return {toolPath(QStringLiteral("ffmpeg"), folder), toolPath(QStringLiteral("ffprobe"), folder),
            probeHelperPath(folder)};
}

QStringList versionArgs()
{
    return {QStringLiteral("-version")};
}

QStringList mediaProbeArgs(const QString &path)
{
    return {"-v", "error", "-show_format", "-show_streams", "-of", "json", path};
}

} // namespace tovana
