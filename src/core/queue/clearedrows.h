#pragma once

#include "core/queue/queueitem.h"

#include <QList>
#include <memory>
#include <vector>

namespace tovana {

class Queue;

// The rows "모두 제거" took, kept for its undo in a compact form: what a row needs to come back
// as it was (path, state, log, output, subtitle, own settings, watched folder), a third of a
// whole row. The probe is left out: a returning row is probed again, and the probe cache
// answers at once for a file that did not change.
class ClearedRows {
public:
    // The queue's rows that may leave it now (see canRemove), in order, in place of any kept.
    void take(const Queue &queue);
    bool isEmpty() const { return rows.empty(); }
    qsizetype size() const { return qsizetype(rows.size()); }
    // The rows as queue items, handed over once; nothing is kept after.
    QList<QueueItem> takeItems();
    // Forgets them and gives their memory back.
    void clear() { std::vector<Row>().swap(rows); }

private:
    struct Row {
        QString path;
        QString name;
        QString subfolder;
        QString failureLog;
        QString skipNote;
        QString output;
        QString watchFolder;
        QString outputFolder;
        SubtitleState subtitle;
        std::shared_ptr<const ConversionSettings> ownSettings; // null: the panel's
        qint64 size = 0;
        QueueStatus status = QueueStatus::Waiting;
        int percent = 0;
    };
    std::vector<Row> rows;
};

} // namespace tovana
