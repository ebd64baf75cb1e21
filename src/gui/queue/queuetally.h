#pragma once

#include "gui/queue/queuecounts.h"

#include <QObject>

namespace tovana {

class Queue;

// The queue's counts, kept as rows come and go: a long add comes in many parts, each told to the
// bottom bar, and counting the whole queue for each would make the add quadratic. Rows added at
// the end are counted when next asked, whoever is told of them first; a change of a row's state
// has the whole queue counted again, once, when next asked.
class QueueTally : public QObject {
public:
    QueueTally(const Queue *queue, QObject *parent);
    const QueueCounts &counts();

private:
    // Counts the rows added since the last look.
    void catchUp();

    const Queue *queue;
    QueueCounts kept;
    int counted = 0; // the first rows of the queue, which `kept` counts
    bool stale = true;
};

} // namespace tovana
