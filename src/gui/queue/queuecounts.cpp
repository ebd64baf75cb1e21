#include "gui/queue/queuecounts.h"

#include "gui/queue/queuecells.h"

#include <QStringList>
#include <utility>

namespace tovana {

void QueueCounts::add(QueueStatus status)
{
    switch (status) {
    case QueueStatus::Waiting:
        ++waiting;
        break;
    case QueueStatus::Running:
        ++running;
        break;
    case QueueStatus::Checking:
        ++checking;
        break;
    case QueueStatus::Done:
        ++done;
        break;
    case QueueStatus::Failed:
        ++failed;
        break;
    case QueueStatus::Canceled:
        ++canceled;
        break;
    case QueueStatus::Skipped:
        ++skipped;
        break;
    }
}

QString queueCountsText(const QueueCounts &counts)
{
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
