#include "core/settings/sourcefile.h"

#include "core/common/constants.h"

#include <QFileInfo>
#include <algorithm>

namespace tovana {

QString subtitleFilePath(const QString &typed, const RowSubtitle &row)
{
    if (row.off)
        return {};
    // A name may end in a blank; a stray blank typed around a path may not belong to it.
    if (!typed.isEmpty() && QFileInfo::exists(typed))
        return typed;
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? row.path : trimmed;
}

bool startsPictureLate(const MediaInfo &media)
{
    if (!media.hasVideo || media.audio.isEmpty())
        return false;
    double firstSound = media.audio.first().startTime;
    for (const AudioStreamInfo &a : media.audio)
        firstSound = std::min(firstSound, a.startTime);
    return media.video.startTime - firstSound >= 5.0;
}

bool isAudioSource(const SourceFile &source)
{
    if (source.media)
        return !source.media->hasVideo;
    return audioExtensions.contains(QFileInfo(source.path).suffix().toLower());
}

} // namespace tovana
