#pragma once

// How far apart the progress dialog's preview frames are taken.
namespace tovana {

inline constexpr int shortestPreviewIntervalMs = 1600;

// The time between two previews of a file: every `shortestMs` (1.6 s) for a short file, about 20
// over the length of a longer one (at most 8 s apart), and as much further apart as the machine has
// more to run than cores (up to four times), since each preview's three ffmpeg runs then take time
// from the encodes however low their priority. `load` is the machine's run queue (the load
// average).
int previewIntervalMs(double fileSeconds, double load, int cores,
                      int shortestMs = shortestPreviewIntervalMs);

// The machine's load average over the last minute; 0 where the system does not say.
double machineLoad();

} // namespace tovana
