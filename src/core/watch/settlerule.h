#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// When a file that landed in a watched folder is complete enough to convert, as plain values.
namespace tovana {

// What a look at a file finds: enough to tell that it changed.
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedMs = 0; // since the epoch
    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.size == b.size && a.modifiedMs == b.modifiedMs;
    }
    friend bool operator!=(const FileStamp &a, const FileStamp &b) { return !(a == b); }
};

// The stamp of a file on disk; none when there is no such file.
std::optional<FileStamp> stampOf(const QString &path);

// A file waiting to settle. Times are on a monotonic clock in milliseconds.
struct Sighting {
    FileStamp stamp;
    qint64 stableSinceMs = 0; // when the stamp was last seen to change
    bool writing = false;     // inotify saw a write and no close after it
};

enum class SettleVerdict { Wait, Take, Forget };

struct SettleStep {
    SettleVerdict verdict = SettleVerdict::Wait;
    Sighting sighting;
    qint64 nextLookMs = -1; // when to look again; -1: only when something happens
};

// A fresh look at a waiting file: gone files are forgotten, a changed one starts its settle time
// again, and one unchanged for `settleMs` and not open for writing is taken. An empty file waits
// for its first write: it is what a copy creates before the data.
SettleStep settleStep(const Sighting &known, const std::optional<FileStamp> &now, qint64 nowMs,
                      qint64 settleMs);

// Whether a path below a watched folder (relative to it) names a file to convert: a video or a
// sound file, and neither it nor a folder on the way hidden. Hidden names are where partial
// outputs and many programs' unfinished downloads live.
bool isWatchCandidate(const QString &relativePath);

} // namespace tovana
