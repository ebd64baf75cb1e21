#include "core/media/tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

QString ffprobePath()
{
    return toolPath(QStringLiteral("ffprobe"));
}

Tools Tools::located()
{
    return {ffmpegPath(), ffprobePath()};
}

Tools Tools::inFolder(const QString &dir)
{
    const QString base = QDir::fromNativeSeparators(dir) + QLatin1Char('/');
    return {QDir::toNativeSeparators(base + QStringLiteral("ffmpeg") + executableSuffix),
            QDir::toNativeSeparators(base + QStringLiteral("ffprobe") + executableSuffix)};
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
