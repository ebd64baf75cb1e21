#include "core/settings/sourcefile.h"

#include "core/common/constants.h"

#include <QFileInfo>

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

bool isAudioSource(const SourceFile &source)
{
    if (source.media)
        return !source.media->hasVideo;
    return audioExtensions.contains(QFileInfo(source.path).suffix().toLower());
}

} // namespace tovana
