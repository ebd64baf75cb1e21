#pragma once

#include <QObject>

namespace tovana {

class BatchRunner;
class HeldReports;
class Reporter;
class StallFollower;

// A batch's runner followed for tovana-cli: the stall follower is told of each move, and the
// starts and progress are reported once the batch's files are announced.
void reportRunnerProgress(BatchRunner *runner, Reporter *reporter, HeldReports *held,
                          StallFollower *stalls, QObject *context);

} // namespace tovana
