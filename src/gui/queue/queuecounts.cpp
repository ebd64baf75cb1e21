/*
 * Counts queue rows by state and words the result for display, taking the state names from
 * statusText so that they match the status column.
 */
#include "gui/queue/queuecounts.h"

#include "gui/queue/queuecells.h"

#include <QStringList>
#include <utility>

namespace tovana {

// Nothing stops a count from going below zero: a row must be taken out under the same status it
// was counted under.
void QueueCounts::add(QueueStatus status, int by)
{
    switch (status) {
    case QueueStatus::Waiting:
        waiting += by;
        break;
    case QueueStatus::Running:
        running += by;
        break;
    case QueueStatus::Checking:
        checking += by;
        break;
    case QueueStatus::Done:
        done += by;
        break;
    case QueueStatus::Failed:
        failed += by;
        break;
    case QueueStatus::Canceled:
        canceled += by;
        break;
    case QueueStatus::Skipped:
        skipped += by;
        break;
    }
}

QString queueCountsText(const QueueCounts &counts)
{
    // The order here is the order of the words; states with no rows are left out, so 3 waiting and
    // 1 failed give "대기 3 · 실패 1".
    const std::pair<int, QueueStatus> parts[] = {
        {counts.waiting, QueueStatus::Waiting},   {counts.running, QueueStatus::Running},
        {counts.checking, QueueStatus::Checking}, {counts.done, QueueStatus::Done},
        {counts.failed, QueueStatus::Failed},     {counts.canceled, QueueStatus::Canceled},
        {counts.skipped, QueueStatus::Skipped}};
    QStringList words;
    for (const auto &[count, status] : parts) {
        if (count > 0)
            words << QStringLiteral("%1 %2").arg(statusText(status)).arg(count);
    }
    return words.isEmpty() ? QStringLiteral("대기 중") : words.join(QStringLiteral(" · "));
}

} // namespace tovana
