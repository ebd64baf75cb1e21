#include "gui/batch/rowcopy.h"

#include "core/queue/queue.h"

#include <QElapsedTimer>
#include <QTimer>
#include <utility>

namespace tovana {

namespace {

// A turn's share of the copy: well below the 100 ms a window may stand still.
constexpr qint64 sliceNanos = 20'000'000;
constexpr int restartsInSlices = 2;

} // namespace

RowCopy::RowCopy(const Queue *queue, QObject *parent) : QObject(parent), queue(queue)
{
    connect(queue, &Queue::added, this, &RowCopy::restart);
    connect(queue, &Queue::removed, this, &RowCopy::restart);
    connect(queue, &Queue::moved, this, &RowCopy::restart);
}

void RowCopy::start(Done whenDone)
{
    done = std::move(whenDone);
    items.clear();
    // Growing the list would move every row copied so far, more than once.
    items.reserve(queue->count());
    row = 0;
    restarts = 0;
    QTimer::singleShot(0, this, &RowCopy::copySlice);
}

void RowCopy::restart()
{
    if (!done)
        return;
    items.clear();
    row = 0;
    ++restarts;
}

void RowCopy::copySlice()
{
    if (!done)
        return;
    const bool whole = restarts > restartsInSlices;
    QElapsedTimer clock;
    clock.start();
    const int rows = queue->count();
    while (row < rows) {
        const QueueItem &item = queue->at(row++);
        if (leftToRun(item.status))
            items.append(item);
        if (!whole && row % 256 == 0 && clock.nsecsElapsed() > sliceNanos) {
            QTimer::singleShot(0, this, &RowCopy::copySlice);
            return;
        }
    }
    std::exchange(done, {})(std::move(items));
}

} // namespace tovana
