#pragma once

#include "core/media/mediaprobe.h"
#include "core/queue/queueitem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <functional>
#include <vector>

// The queue: one row per queued file, in the order they convert. Rows are the items; everything
// that changes a file's state addresses it by id, so moving or removing rows never sends an update
// to another file.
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
    SubtitleOffRole = Qt::UserRole + 3,    // column 6: burn nothing into this file
    ItemIdRole = Qt::UserRole + 16,        // every column: the item's id
    ToneRole = Qt::UserRole + 17,          // every column: the Tone of the text
    PercentRole = Qt::UserRole + 18        // column 7: the bar's 0..100, none when no bar shows
};

QString statusText(QueueStatus status);

// The name cell: the file name, marked when the file has settings of its own.
QString nameText(const QueueItem &item);

// Whether a row may leave the queue now: a running conversion must end first.
bool canRemove(QueueStatus status);

class QueueModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit QueueModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Adds the files at the end, in one insertion; returns their new ids.
    QList<quint64> append(const QList<QueueFile> &files);
    // Adds items kept from an earlier run (their ids are replaced by new ones), in one insertion.
    QList<quint64> appendItems(QList<QueueItem> items);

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
    // The rows of a starting batch in one update of the whole table instead of one per row:
    // waiting to be put at `output`, or skipped.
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
    // A running file that stopped moving shows "응답 없음" until it moves again or ends.
    void setStalled(quint64 id, bool stalled);
    void setFinished(quint64 id, bool ok, const QString &failureLog);
    // Stopped by the user's cancel: "취소됨", with what ffmpeg wrote until then.
    void setCanceled(quint64 id, const QString &log);
    // Done or skipped files go back to waiting, so the next start converts them again.
    void requeue(const QList<quint64> &ids);
    void setProbeResult(quint64 id, const MediaProbeResult &result);
    void setSubtitle(quint64 id, const SubtitleState &subtitle);
    // The file's own settings, or none to convert it with the panel's again.
    void setOwnSettings(quint64 id, const std::optional<ConversionSettings> &settings);

private:
    QueueItem *findMutable(quint64 id);
    void rowChanged(quint64 id);
    void reindex() const;
    void removeWhere(const std::function<bool(const QueueItem &)> &drop);

    std::vector<QueueItem> items;
    // Rebuilt on the next look-up after rows went, so a removal in many runs stays linear and
    // whoever follows each run still finds the rows where they are.
    mutable QHash<quint64, int> rowById;
    mutable bool indexStale = false;
    quint64 nextId = 1;
};

// Keeps the queue's media columns filled: every added file is probed, a removed one is no longer.
void connectProbe(QueueModel *model, MediaProbe *probe);

} // namespace tovana
