#pragma once

#include "core/queue/queueitem.h"

#include <QList>
#include <QObject>
#include <functional>

namespace tovana {

class Queue;

// Copies of the rows a start converts (see leftToRun), in queue order, made a slice per turn of
// the event loop: copying 100,000 rows at once holds up the window for a quarter of a second.
// Rows that come, go or move meanwhile start the copy again (the last time in one turn, so a
// busy queue cannot keep it from ending).
class RowCopy : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(QList<QueueItem> items)>;
    RowCopy(const Queue *queue, QObject *parent);
    // `done` comes on a later turn, never from inside this call.
    void start(Done done);

private:
    void copySlice();
    void restart();

    const Queue *queue;
    Done done;
    QList<QueueItem> items;
    int row = 0;
    int restarts = 0;
};

} // namespace tovana
