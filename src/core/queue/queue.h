#pragma once

#include "core/media/mediaprobe.h"
#include "core/queue/queueitem.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <functional>
#include <vector>

// The queue: the queued files in the order they convert. Everything that changes a file's state
// addresses it by id, so moving or removing rows never touches another file. It holds plain
// values only; what a table shows of them is the window's business.
namespace tovana {

// What a change touched, so a follower can pass over what it does not keep.
enum class QueueChange : unsigned {
    Status = 0x1,   // status, skip note, failure log
    Progress = 0x2, // percent, speed, remaining time, stall
    Output = 0x4,   // output and partial output
    Probe = 0x8,
    Subtitle = 0x10,
    Settings = 0x20 // the file's own settings
};
Q_DECLARE_FLAGS(QueueChanges, QueueChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(QueueChanges)

class Queue : public QObject {
    Q_OBJECT

public:
    explicit Queue(QObject *parent = nullptr);

    // Adds the files at the end, in one insertion; returns their new ids.
    QList<quint64> append(const QList<QueueFile> &files);
    // Adds items kept from an earlier run (their ids are replaced by new ones), in one insertion.
    QList<quint64> appendItems(QList<QueueItem> items);
    // Room for `more` rows than there are, so rows added in parts do not move those before them.
    void reserve(qsizetype more);

    int count() const { return int(items.size()); }
    const QueueItem &at(int row) const { return items[std::size_t(row)]; }
    int rowOf(quint64 id) const;             // -1 when the id is not queued
    const QueueItem *find(quint64 id) const; // null when the id is not queued
    QList<quint64> ids() const;              // in queue order

    // Swaps the row with its neighbour above (-1) or below (+1).
    bool move(int row, int delta);
    // Remove rows, except running ones; `remove` and `clear` return how many running rows stayed.
    int remove(const QList<int> &rows);
    void removeCompleted();
    int clear();

    void setStatus(quint64 id, QueueStatus status);
    // Skipped, with why after "건너뜀" ("이미 목표 형식", "원본이 더 작음").
    void setSkipped(quint64 id, const QString &note);
    // The rows of a starting batch in one change instead of one per row: waiting to be put at
    // `output`, or skipped.
    struct BatchRow {
        quint64 id = 0;
        QString output;
        bool skip = false;
        QString skipNote; // why, after "건너뜀"; empty: its output was kept
    };
    void setBatchRows(const QList<BatchRow> &rows);
    // Once a file's job is made: put at `output` (which a probe may have changed), and written
    // by ffmpeg at `partial` until it is complete.
    void setPartial(quint64 id, const QString &output, const QString &partial);
    void setProgress(quint64 id, int percent, const QString &speed, const QString &eta);
    // A running file that stopped moving until it moves again or ends.
    void setStalled(quint64 id, bool stalled);
    void setFinished(quint64 id, bool ok, const QString &failureLog);
    // Stopped by the user's cancel, with what ffmpeg wrote until then.
    void setCanceled(quint64 id, const QString &log);
    // Done or skipped files go back to waiting, so the next start converts them again.
    void requeue(const QList<quint64> &ids);
    void setProbeResult(quint64 id, const MediaProbeResult &result);
    void setSubtitle(quint64 id, const SubtitleState &subtitle);
    // The file's own settings, or none to convert it with the panel's again.
    void setOwnSettings(quint64 id, const std::optional<ConversionSettings> &settings);

signals:
    // Rows `first`..`last` are added at the end: before (not there yet) and after.
    void aboutToAdd(int first, int last);
    void added(int first, int last);
    // A run of rows goes: before (still there, ids readable) and after. A removal of many
    // rows comes as several runs, from the bottom up.
    void aboutToRemove(int first, int last);
    void removed(int first, int last);
    // The row at `from` and its neighbour at `to` swap places.
    void aboutToMove(int from, int to);
    void moved(int from, int to);
    void changed(quint64 id, tovana::QueueChanges what);
    // Many files changed at once (a starting batch): one signal, not one per file.
    void manyChanged(const QList<quint64> &ids, tovana::QueueChanges what);

private:
    QueueItem *findMutable(quint64 id);
    void reindex() const;
    void removeWhere(const std::function<bool(const QueueItem &)> &drop);
    QList<quint64> addAll(QList<QueueItem> adding);

    std::vector<QueueItem> items;
    // Rebuilt on the next look-up after rows went, so a removal in many runs stays linear and
    // whoever follows each run still finds the rows where they are.
    mutable QHash<quint64, int> rowById;
    mutable bool indexStale = false;
    quint64 nextId = 1;
};

// Keeps the queue's media information filled: every added file is probed, a removed one is no
// longer.
void connectProbe(Queue *queue, MediaProbe *probe);

} // namespace tovana
