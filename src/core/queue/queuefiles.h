#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What enters the queue: the video files a path stands for, and the subtitle files beside them.
namespace tovana {

inline const QStringList subtitleExtensions = {"smi", "srt", "ass", "ssa", "vtt", "sub"};

struct SideCarSubtitles {
    QStringList extensions; // upper case, in subtitleExtensions order
    QString firstPath;      // path of the first one found
};

// One file to queue.
struct QueueFile {
    QString path; // absolute
    qint64 size = 0;
    SideCarSubtitles sideCars;
    // The folder it lies in below the folder that was added ("시즌 1/디스크 2"); empty for a file
    // added itself or lying directly in the added folder.
    QString subfolder;
};

// The file itself when it is a video or a sound file, or those directly inside a folder (sorted
// by name). With `recursive`, a folder's subfolders too, after its own files, each in name order:
// links to folders are followed once (a folder reached again is not entered again, so a link
// loop ends), hidden folders are left out. Anything else gives nothing.
// Qt cannot open a file whose name is not valid in the file-name encoding (UTF-8 off Windows: a
// name with the bytes FF FE, say); such files cannot be queued, and `leftOut` counts them: the
// folder's videos and sound files with such names, or the path itself when it names nothing
// because it was already handed over undecodable (its characters replaced with U+FFFD).
QList<QueueFile> queueFilesFor(const QString &path, int *leftOut = nullptr, bool recursive = false);

// The videos and sound files directly inside `folder` whose names Qt cannot open (none on
// Windows, where every name is a string Qt holds).
int undecodableMediaCount(const QString &folder);

bool isVideoFile(const QString &path);
// A video or a sound file (sound files convert with the audio settings alone).
bool isMediaFile(const QString &path);

// "340 KB" under a mebibyte, else one decimal: "1.4 MB", "2.3 GB".
QString sizeText(qint64 bytes);

// Looks for <folder>/<complete base name>.<ext> beside a video, for each subtitle extension.
SideCarSubtitles findSideCarSubtitles(const QString &videoPath);

// The same search against a folder listing made once, for adding whole folders: `folderNames`
// holds every entry name of the video's folder (folded to lower case where the file system
// ignores case, see folderNameKey).
SideCarSubtitles findSideCarSubtitles(const QString &videoPath, const QSet<QString> &folderNames);
QString folderNameKey(const QString &name);

} // namespace tovana
