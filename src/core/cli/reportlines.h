#pragma once

#include "core/cli/batchevents.h"
#include "core/media/mediaprobe.h"

#include <QString>

// The text lines tovana-cli writes: one plain line per event when its output is no terminal, and
// on a terminal a live line per running file above which the lines of ended files stay.
namespace tovana {

// A name or path as one line: a line break is written as the two characters \n (a carriage
// return as \r), so that every event stays one line.
QString oneLine(const QString &text);

QString queuedLine(const QueuedFile &file);
QString probedLine(const QString &name, const MediaProbeResult &result);
QString startedLine(const QString &name, int index, int total);
QString progressLine(const QString &name, int percent, const QString &speed, const QString &eta);
QString stalledLine(const QString &name, int seconds);
QString resumedLine(const QString &name);
// ffmpeg wrote the whole file; its output is checked before it takes its name.
QString checkingLine(const QString &name);
// A failed file's line is followed by the last lines of its log, indented.
QString finishedLine(const QString &name, FileResult result, const QString &output,
                     const QString &log);
QString summaryLine(const BatchCounts &counts, double seconds);

// The running file's line on a terminal.
QString liveLine(const QString &name, int percent, const QString &speed, const QString &eta);
QString liveCheckingLine(const QString &name);

// Without a terminal a progress line is written each time a file passes another tenth.
inline constexpr int progressStep = 10;
bool passesProgressStep(int lastReported, int percent);

// The last `lines` lines of a log that hold anything, in order.
QStringList logExcerpt(const QString &log, int lines);

// Terminal columns the text takes: wide (Hangul, CJK, full-width forms) characters take two,
// combining marks none.
int displayWidth(const QString &text);

// The text cut to at most `columns` terminal columns, ending in "…" when cut.
QString fitToWidth(const QString &text, int columns);

} // namespace tovana
