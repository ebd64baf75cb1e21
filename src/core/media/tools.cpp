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

} // namespace

QString toolPath(const QString &name, const QString &folder)
{
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath()
                                         : QDir::fromNativeSeparators(folder);
    const QString candidate = dir + QLatin1Char('/') + name + executableSuffix;
    if (QFileInfo(candidate).isFile())
        return QDir::toNativeSeparators(candidate);
    return name;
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
    return {toolPath(QStringLiteral("ffmpeg"), folder),
            toolPath(QStringLiteral("ffprobe"), folder)};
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
