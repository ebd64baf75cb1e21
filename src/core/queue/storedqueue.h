#pragma once

#include "core/queue/queueitem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The queue as it is kept between runs: one JSON object {"version": 2, "files": [...]}. Each file
// holds its source path, its status, its subtitle choice, its own settings (snapshot text), the
// log of a failed conversion, the watched folder that queued it with that folder's output folder
// and, while a batch has it, its output and where ffmpeg writes it until complete (each of these
// only when there is one). Nothing else of a row
// is kept: lengths and codecs are probed again, sizes read again.
namespace tovana {

// Version 1 kept the subtitle cell's text and colour; 2 keeps what was found and picked.
inline constexpr int storedQueueVersion = 2;

// One file as stored: a compact JSON object.
QByteArray storedFile(const QueueItem &item);
// What storedFile reads of a file and nothing else (no probe, no progress): a small copy that
// another thread may turn into text while the queue goes on.
QueueItem storedPart(const QueueItem &item);
// Whether storedFile writes the two alike, compared without writing either: most changes of a
// row (progress, probes) change nothing stored. Reads the fields storedPart keeps.
bool storedAlike(const QueueItem &a, const QueueItem &b);
// The whole store from its files' texts, put together as they are (a long queue is written
// without building one JSON document of it).
QByteArray storedQueueText(const QList<QByteArray> &files);

struct StoredQueue {
    QList<QueueItem> items; // ids are not kept
    QString error;          // what is wrong with the text; empty when it is a stored queue
};

// A text that is not a stored queue of this version (or an earlier one) gives an error and no
// items: one damaged file makes the whole store unreadable rather than a queue with holes.
StoredQueue readStoredQueue(const QByteArray &text);

// A partial output of an interrupted batch and the output it was for.
struct HalfWritten {
    QString partial;
    QString output;
    bool operator==(const HalfWritten &other) const
    {
        return partial == other.partial && output == other.output;
    }
};

struct RestoredQueue {
    QList<QueueItem> items;         // to queue again: interrupted files wait again
    QList<HalfWritten> halfWritten; // to be removed where they are what they say
    int missing = 0;                // files left out: their source is gone
    int duplicates = 0;             // files left out: stored twice
};

// What a new start makes of the stored files. `sizeOnDisk` gives a source's size, or nothing
// when it is no longer there; `identity` tells when two stored paths are one file (a file is
// queued once).
RestoredQueue restoreQueue(QList<QueueItem> stored,
                           const std::function<std::optional<qint64>(const QString &)> &sizeOnDisk,
                           const std::function<QString(const QString &)> &identity);

} // namespace tovana
