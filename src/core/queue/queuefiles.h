#pragma once

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>
#include <Qt>

// The queue table is the queue: these are the columns and item data roles every part shares.
namespace tovana {

enum QueueColumn {
    StatusColumn = 0,
    NameColumn = 1,
    CodecColumn = 2,
    ResolutionColumn = 3,
    LengthColumn = 4,
    SizeColumn = 5,
    SubtitleColumn = 6,
    ProgressColumn = 7,
    QueueColumnCount = 8
};

enum QueueRole {
    FailureLogRole = Qt::UserRole,         // column 0: ffmpeg log of a failed conversion
    SubtitlePathRole = Qt::UserRole,       // column 6: external subtitle file
    SubtitleStreamRole = Qt::UserRole + 2, // column 6: chosen embedded subtitle stream
    SubtitleOffRole = Qt::UserRole + 3     // column 6: burn nothing into this file
};

inline const QColor doneColor(45, 122, 31);
inline const QColor failedColor(198, 40, 40);
inline const QColor mutedColor(168, 153, 112);

inline const QStringList subtitleExtensions = {"smi", "srt", "ass", "ssa", "vtt", "sub"};

// "%1 MB" with whole mebibytes, truncated.
QString sizeText(qint64 bytes);

struct SideCarSubtitles {
    QStringList extensions; // upper case, in subtitleExtensions order
    QString firstPath;      // path of the first one found
};

// Looks for <folder>/<complete base name>.<ext> beside a video, for each subtitle extension.
SideCarSubtitles findSideCarSubtitles(const QString &videoPath);

// The same search against a folder listing made once, for adding whole folders: `folderNames`
// holds every entry name of the video's folder (folded to lower case where the file system
// ignores case, see folderNameKey).
SideCarSubtitles findSideCarSubtitles(const QString &videoPath, const QSet<QString> &folderNames);
QString folderNameKey(const QString &name);

bool isVideoFile(const QString &path);

} // namespace tovana
