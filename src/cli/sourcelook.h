#pragma once

#include "core/engine/batchplan.h"
#include "core/settings/sourcefile.h"

#include <QHash>
#include <QList>

namespace tovana {

class Queue;

// What a run knows of its sources before it makes their commands, for printing them: each file
// probed (in a bounded pool, as a run probes), and looked at where the settings ask for it (black
// borders, an ASS script's resolution). Each call returns once everything is known.
void probeQueue(Queue &queue);
QHash<quint64, SourceFile> lookAtSources(const Queue &queue, const QList<PlannedFile> &plan);

} // namespace tovana
