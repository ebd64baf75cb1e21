#pragma once

#include "gui/queue/queuecells.h"

#include <QAbstractTableModel>

namespace tovana {

class Queue;

// The data roles beside the cells' texts; each has one meaning, answered by the column it
// belongs to.
enum QueueRole {
    FailureLogRole = Qt::UserRole, // status column: ffmpeg log of a failed conversion
    SubtitlePathRole,              // subtitle column: external subtitle file
    SubtitleStreamRole,            // subtitle column: chosen embedded subtitle stream
    SubtitleOffRole,               // subtitle column: burn nothing into this file
    PercentRole,                   // progress column: the bar's 0..100, none when no bar shows
    ItemIdRole,                    // every column: the item's id
    ToneRole                       // every column: the Tone of the text
};

// The queue as a table: one row per queued file, the columns of queuecells.h. It follows the
// queue's changes; a change of many files at once is one update of the table.
class QueueTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit QueueTableModel(const Queue *queue, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void rowChanged(quint64 id);

    const Queue *queue;
    int adding = -1; // the first row of an insertion not announced yet
};

} // namespace tovana
