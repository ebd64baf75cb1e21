/*
 * Keeps running counts of the queue's rows, so that asking for them seldom means walking the whole
 * queue. Removals are subtracted while the rows can still be read, and status changes just mark
 * the counts stale.
 */
#include "gui/queue/queuetally.h"

#include "core/queue/queue.h"

namespace tovana {

QueueTally::QueueTally(const Queue *queue, QObject *parent) : QObject(parent), queue(queue)
{
    connect(queue, &Queue::aboutToRemove, this, [this](int first, int last) {
        // The rows about to go may include uncounted ones; counting them first keeps the
        // subtraction right. With 10 counted, removing rows 2 to 4 leaves 7.
        catchUp();
        if (stale)
            return;
        for (int row = first; row <= last; ++row)
            kept.add(this->queue->at(row).status, -1);
        counted -= last - first + 1;
    });
    // A row not counted yet may swap with one that is.
    connect(queue, &Queue::aboutToMove, this, &QueueTally::catchUp);
    connect(queue, &Queue::changed, this,
            [this](quint64, QueueChanges what) { stale = stale || (what & QueueChange::Status); });
    connect(queue, &Queue::manyChanged, this, [this](const QList<quint64> &, QueueChanges what) {
        stale = stale || (what & QueueChange::Status);
    });
}

const QueueCounts &QueueTally::counts()
{
    if (stale) {
        kept = {};
        counted = 0;
        stale = false;
    }
    catchUp();
    return kept;
}

void QueueTally::catchUp()
{
    if (stale)
        return; // counted whole when next asked
    for (; counted < queue->count(); ++counted)
        kept.add(queue->at(counted).status);
}

} // namespace tovana
