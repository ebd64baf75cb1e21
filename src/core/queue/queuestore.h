#pragma once

#include "core/queue/storedqueue.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class QThread;
class QTimer;

namespace tovana {

class Queue;

// Quiet time before changes are written: at least `minimumMs`, and ten times what the last
// write took, so a long queue is not rewritten many times a second while files come and go.
int queueSaveDelayMs(qint64 lastSaveMs, int minimumMs = 250);

class QueueWriter;

// Keeps the queue in a file between runs (see storedqueue.h). Every change of a row as stored
// (not its progress) is written soon after: a new file that replaces the old one in one step,
// so a crash leaves the old queue or the new one, never half of one. The window's thread only
// notes which rows changed; a thread of the store's own puts the text together and writes it,
// from a copy of the stored parts, so a long queue does not hold up the window.
class QueueStore : public QObject {
    Q_OBJECT

public:
    // queue.json in the application's data folder.
    static QString defaultPath();

    explicit QueueStore(const QString &path, QObject *parent = nullptr);
    // Finishes what is being written, and writes what is not yet.
    ~QueueStore() override;

    struct Restored {
        int missing = 0;      // files left out: their source is gone
        int duplicates = 0;   // files left out: stored twice
        bool damaged = false; // the file was not a stored queue
        QString setAside;     // where the damaged file was moved; empty when it could not be
        // What interrupted batches half-wrote, to be removed by the one who knows the form of a
        // partial output.
        QList<HalfWritten> halfWritten;
    };
    // What the file holds, made sense of (files that were being converted wait again, each
    // file once); a damaged file is moved aside. Plain file work, safe on any thread.
    struct Read {
        QList<QueueItem> items;
        Restored notes;
    };
    static Read read(const QString &path);

    // Queues what the file holds and then follows `model`, whose changes it writes. A damaged
    // file leaves the queue as it is.
    Restored restoreInto(Queue *model);
    // The same with the file read before (by `read` of this store's path).
    Restored restoreInto(Queue *model, Read stored);

    // Writes pending changes at once, and returns when they are on disk.
    void saveNow();
    // Starts writing pending changes at once, in the background; while a write is under way,
    // they are handed over the moment it ends (a batch joined in many parts makes one write at
    // a time, not a row of them each holding a copy of the queue).
    void saveSoon();

signals:
    // A write failed (the file as last written stays); once until one succeeds again.
    void saveFailed(const QString &error);

private:
    using Rows = QList<std::shared_ptr<const QueueItem>>;

    void follow(Queue *model);
    void remember(int first, int last);
    void compare(quint64 id);
    void changed();
    // The stored parts in queue order; nothing is pending from here on.
    Rows snapshot();
    // The same for a background write, a slice a turn, handed over when whole.
    void takeSlice();
    void restartTaking();
    void stopTaking();
    void written(int number, const QString &error, qint64 ms);

    QString path;
    Queue *model = nullptr;
    QTimer *timer = nullptr;
    QHash<quint64, std::shared_ptr<const QueueItem>> rows; // each row's stored part
    QThread *thread = nullptr;
    QueueWriter *writer = nullptr; // on `thread`
    Rows taking;                   // the snapshot a background write is waiting for
    int takenRows = -1;            // rows of it taken so far; -1 while none is taken
    bool dirty = false;            // changes not handed to a write yet
    int writing = 0;               // writes handed over and not reported back
    bool soonAfter = false;        // saveSoon came while one was under way
    int handedOver = 0;            // the number of the last write handed over
    int reported = 0;              // the number of the last write reported back
    bool failing = false;
    qint64 lastSaveMs = 0;
};

} // namespace tovana
