/*
 * Decides from a status whether a start runs the file and whether its row may go, and builds a
 * file's first subtitle state from its side-cars.
 */
#include "core/queue/queueitem.h"

namespace tovana {

bool leftToRun(QueueStatus status)
{
    return status == QueueStatus::Waiting || status == QueueStatus::Failed ||
           status == QueueStatus::Canceled;
}

bool canRemove(QueueStatus status)
{
    return status != QueueStatus::Running && status != QueueStatus::Checking;
}

SubtitleState subtitleStateFor(const SideCarSubtitles &sideCars)
{
    SubtitleState s;
    s.path = sideCars.firstPath;
    s.found = sideCars.extensions;
    return s;
}

} // namespace tovana
