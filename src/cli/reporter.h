#pragma once

#include "core/cli/batchevents.h"
#include "core/media/mediaprobe.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace tovana {

// Where the events of a batch go: JSON lines, plain lines, or live lines on a terminal.
class Reporter {
public:
    virtual ~Reporter() = default;

    void queued(const QueuedFile &file);
    // The output a file was written to, where it differs from the planned one.
    void written(quint64 id, const QString &output);
    virtual void probed(quint64 id, const MediaProbeResult &result) = 0;
    virtual void started(quint64 id, int index, int total) = 0;
    virtual void progress(quint64 id, int percent, const QString &speed, const QString &eta) = 0;
    // A running file stopped moving for `seconds` (true), or moves again (false).
    virtual void stalled(quint64 id, bool stalled, int seconds) = 0;
    // ffmpeg wrote the whole file; its output is checked before the file ends.
    virtual void checking(quint64 id) = 0;
    virtual void finished(quint64 id, FileResult result, const QString &log) = 0;
    virtual void summary(const BatchCounts &counts, double seconds) = 0;

protected:
    virtual void reportQueued(const QueuedFile &file) = 0;
    const QueuedFile &file(quint64 id) const;
    QString name(quint64 id) const; // the input's file name

private:
    QHash<quint64, QueuedFile> files;
};

// Runner events that arrive while a batch is being started wait until every file of it has been
// reported as queued, so a reader never meets a file before its "queued".
class HeldReports {
public:
    void whenAnnounced(std::function<void()> report);
    void announce();                    // the files are reported: what waited runs, in order
    void reset() { announced = false; } // a new batch is being started

private:
    bool announced = false;
    QList<std::function<void()>> held;
};

// Reports the plan's files as queued and the skipped ones as ended (counted); returns the files.
QList<QueuedFile> announceFiles(Reporter &reporter, const QList<PlannedFile> &plan,
                                BatchCounts &counts);

enum class ReportStyle { Json, Plain, Terminal };

// Plain lines unless standard output is a terminal (or JSON is asked for).
ReportStyle reportStyleFor(bool json);
std::unique_ptr<Reporter> makeReporter(ReportStyle style);
// For --watch, which runs for days: plain output is one line per file (a service's journal).
std::unique_ptr<Reporter> makeWatchReporter(ReportStyle style);

// Writes to standard output at once, so that whoever reads it sees each event as it happens.
void writeOut(const QString &text);
void writeOut(const QByteArray &bytes);
// A note or error for the user on standard error, after the program's name.
void writeNote(const QString &text);

} // namespace tovana
