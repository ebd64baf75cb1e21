#pragma once

#include "core/cli/batchevents.h"
#include "core/media/mediaprobe.h"

#include <QByteArray>

// tovana-cli --json: one compact JSON object per line, each with "event" and, for a file, its
// "id". Paths are given as the user's system writes them.
namespace tovana {

QByteArray jsonQueued(const QueuedFile &file);
QByteArray jsonProbed(quint64 id, const MediaProbeResult &result);
QByteArray jsonStarted(quint64 id, int index, int total, const QString &input);
QByteArray jsonProgress(quint64 id, int percent, const QString &speed, const QString &eta);
QByteArray jsonStalled(quint64 id, int seconds);
QByteArray jsonResumed(quint64 id);
QByteArray jsonChecking(quint64 id);
// "log" holds ffmpeg's log tail for a file that failed or was ended.
QByteArray jsonFinished(quint64 id, FileResult result, const QString &input, const QString &output,
                        const QString &log);
QByteArray jsonSummary(const BatchCounts &counts, double seconds);

} // namespace tovana
