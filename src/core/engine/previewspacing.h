#pragma once

#include <QByteArray>

// How far apart the progress dialog's preview frames are taken.
namespace tovana {

inline constexpr int shortestPreviewIntervalMs = 1600;

// The time between the starts of two previews of a file: every `shortestMs` (1.6 s) for a short
// file, about 20 over the length of a longer one (at most 8 s apart), and further apart once the
// machine has no core to spare, since each preview's ffmpeg runs then take their time from the
// encodes however low their priority: twice as far with every core busy, up to eight times with
// more than twice the cores' work. `running` is how many tasks are ready to run now besides the
// caller. A preview takes at most a fifth of the time, so one that took `lastPreviewMs` (a large
// source decoded from its last key frame, a machine that leaves it little) spaces the next.
int previewIntervalMs(double fileSeconds, double running, int cores, int lastPreviewMs = 0,
                      int shortestMs = shortestPreviewIntervalMs);

// The tasks ready to run, from the text of /proc/stat ("procs_running"); 0 where it says none.
int runningTasks(const QByteArray &procStat);
// The same for this machine now, less the caller itself; 0 where the system does not say.
int runningTasksBesideUs();

// The machine's load average over the last minute; 0 where the system does not say.
double machineLoad();

} // namespace tovana
