#pragma once

#include "core/queue/queueitem.h"

#include <QString>

namespace tovana {

// How many rows of the queue stand in each state.
struct QueueCounts {
    int waiting = 0;
    int running = 0;
    int checking = 0; // written, their outputs being checked
    int done = 0;
    int failed = 0;
    int canceled = 0;
    int skipped = 0;

    // `by` -1: a row of that state went.
    void add(QueueStatus status, int by = 1);
    int leftToRun() const { return waiting + failed + canceled; }
};

// The bottom bar's words for the queue: "대기 3 · 검사 중 1 · 완료 2 · 실패 1", each state that has
// rows, in this order; "대기 중" for an empty queue.
QString queueCountsText(const QueueCounts &counts);

} // namespace tovana
