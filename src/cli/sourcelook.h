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
// The plan is made first without the probes, as a run makes it, so that a file skipped then (its
// output kept) is never probed and stays as planned; the others are planned again once probed.
QList<PlannedFile> probeAndPlan(Queue &queue, const ConversionSettings &settings,
                                const OutputOptions &output, ExistingOutputs existing);
QHash<quint64, SourceFile> lookAtSources(const Queue &queue, const QList<PlannedFile> &plan);

} // namespace tovana
