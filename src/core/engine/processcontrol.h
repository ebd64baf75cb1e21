#pragma once

#include <QtGlobal>

class QProcess;

// What the batch does to its own ffmpeg processes beyond starting and killing them.
namespace tovana {

// Stops a running child where it stands and lets it go on again (SIGSTOP/SIGCONT; on Windows
// the whole process is suspended and resumed). False when the process could not be reached.
bool suspendProcess(qint64 pid);
bool resumeProcess(qint64 pid);

// Set before start: the child ends with this program (a crashed Tovana leaves no ffmpeg writing
// behind it; Linux only) and, when `background`, runs at the lowest priority, so it only takes
// time the conversions leave over.
void setChildProcessPolicy(QProcess *process, bool background);

} // namespace tovana
