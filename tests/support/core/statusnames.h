/*
 * Maps a queue status to a fixed word through a switch, so that a test can compare statuses as
 * text.
 */
#pragma once

#include "core/queue/queueitem.h"

#include <QString>

namespace tovana::test {

// A status by name, for readable expectations ("Done", "Waiting").
inline QString statusName(QueueStatus status)
{
    switch (status) {
    case QueueStatus::Running:
        return QStringLiteral("Running");
    case QueueStatus::Checking:
        return QStringLiteral("Checking");
    case QueueStatus::Done:
        return QStringLiteral("Done");
    case QueueStatus::Failed:
        return QStringLiteral("Failed");
    case QueueStatus::Skipped:
        return QStringLiteral("Skipped");
    case QueueStatus::Canceled:
        return QStringLiteral("Canceled");
    // Waiting shares the final return with values outside the listed ones, so every path returns a
    // string.
    case QueueStatus::Waiting:
        break;
    }
    return QStringLiteral("Waiting");
}

} // namespace tovana::test
