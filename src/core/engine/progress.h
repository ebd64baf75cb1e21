#pragma once

#include "core/common/ffmpegtime.h"
#include "core/common/linereader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// ffmpeg's "-progress" output and the arithmetic the progress displays are made of.
namespace tovana {

// Values of the running job's progress blocks so far.
struct ProgressState {
    double positionSec = 0; // last out_time
    QString lastSpeed;      // last speed value, as received
};

// Reads ffmpeg's progress output as it arrives: only the line being read is kept, at most
// `maxProgressLineBytes` of it (ffmpeg's lines are short; the rest of a longer one is skipped).
class ProgressReader {
public:
    static constexpr qsizetype maxProgressLineBytes = 64 * 1024;

    // Updates the state with the lines `bytes` completes and returns one snapshot of it per
    // "progress" line.
    QList<ProgressState> feed(QByteArrayView bytes);
    const ProgressState &state() const { return current; }
    // The incomplete last line, kept for the next read.
    const QByteArray &pending() const { return lines.pending(); }

private:
    LineReader lines{maxProgressLineBytes};
    ProgressState current;
};

// out_time "[-]hours:minutes:seconds" in seconds; nothing unless the value has exactly three parts
// and is a finite number.
std::optional<double> parseOutTime(const QString &value);

// Per-file percent 0..100; 0 without a duration.
int filePercent(double positionSec, double durationSec);

// Remaining time "mm:ss" (minutes not wrapped into hours) from a speed like "1.52x"; empty when
// the duration or speed is unknown.
QString remainingTimeText(double positionSec, double durationSec, const QString &speed);

// ffmpeg's speed is its position over the time since it started, paused time included: the same
// figure over the time it ran, in ffmpeg's form ("1.52x"), so neither it nor the remaining time
// jumps after a pause. Any other text, or no pause, stays as it is.
QString speedExcludingPauses(const QString &speed, double positionSec, double pausedSec);

// One job's part of a batch: its length and how much of it is done (0 to 1).
struct JobShare {
    double duration = 0; // seconds; 0 or less when unknown
    double done = 0;
};

// Batch percent, each job weighed by its length. A job of unknown length weighs as much as the
// average known one (all alike when none is known).
int weightedPercent(const QList<JobShare> &jobs);

} // namespace tovana
