/*
 * Turns the events of a batch into text on standard output, with a reporter class for each style
 * over a common base. The base stores each file under its id when it is queued, so later events
 * carry only the id and the classes look up the paths; a file must therefore be queued before its
 * other events. HeldReports keeps that order for events that come early, and announceFiles() makes
 * the opening reports. Notes for the user go to standard error instead.
 */
#include "cli/reporter.h"

#include "core/cli/jsonevents.h"
#include "core/cli/reportlines.h"
#include "core/cli/watchcommand.h"

#include <QFileInfo>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tovana {

std::unique_ptr<Reporter> makeTerminalReporter(); // terminalreporter.cpp

namespace {

// Keeps no state and passes on each progress event, where PlainReporter thins them out.
class JsonReporter : public Reporter {
    void reportQueued(const QueuedFile &f) override { writeOut(jsonQueued(f)); }
    void probed(quint64 id, const MediaProbeResult &result) override
    {
        writeOut(jsonProbed(id, result));
    }
    void started(quint64 id, int index, int total) override
    {
        writeOut(jsonStarted(id, index, total, file(id).input));
    }
    void progress(quint64 id, int percent, const QString &speed, const QString &eta) override
    {
        writeOut(jsonProgress(id, percent, speed, eta));
    }
    void stalled(quint64 id, bool stalled, int seconds) override
    {
        writeOut(stalled ? jsonStalled(id, seconds) : jsonResumed(id));
    }
    void checking(quint64 id) override { writeOut(jsonChecking(id)); }
    void finished(quint64 id, FileResult result, const QString &log) override
    {
        writeOut(jsonFinished(id, result, file(id).input, file(id).output, log));
    }
    void summary(const BatchCounts &counts, double seconds) override
    {
        writeOut(jsonSummary(counts, seconds));
    }
};

// Writes one line per event, with progress cut down to the steps that passesProgressStep() lets
// through.
class PlainReporter : public Reporter {
    void reportQueued(const QueuedFile &f) override { writeOut(queuedLine(f) + '\n'); }
    void probed(quint64 id, const MediaProbeResult &result) override
    {
        writeOut(probedLine(name(id), result) + '\n');
    }
    void started(quint64 id, int index, int total) override
    {
        // Starts the steps from 0 again, also for an id that was started before.
        reportedPercent.insert(id, 0);
        writeOut(startedLine(name(id), index, total) + '\n');
    }
    void progress(quint64 id, int percent, const QString &speed, const QString &eta) override
    {
        // Compared with the last percent printed, not the last received, so small moves add up:
        // after a line at 10, reports of 11 and 12 are both measured against 10 until one is
        // printed.
        if (!passesProgressStep(reportedPercent.value(id), percent))
            return;
        reportedPercent.insert(id, percent);
        writeOut(progressLine(name(id), percent, speed, eta) + '\n');
    }
    void stalled(quint64 id, bool stalled, int seconds) override
    {
        writeOut((stalled ? stalledLine(name(id), seconds) : resumedLine(name(id))) + '\n');
    }
    void checking(quint64 id) override { writeOut(checkingLine(name(id)) + '\n'); }
    void finished(quint64 id, FileResult result, const QString &log) override
    {
        writeOut(finishedLine(name(id), result, file(id).output, log) + '\n');
    }
    void summary(const BatchCounts &counts, double seconds) override
    {
        writeOut(summaryLine(counts, seconds) + '\n');
    }

    QHash<quint64, int> reportedPercent;
};

// One line when each file ends or stalls, and the summary.
class FileLineReporter : public Reporter {
    // The base class demands these events, but here they write nothing; the line at the file's end
    // carries the result.
    void reportQueued(const QueuedFile &) override {}
    void probed(quint64, const MediaProbeResult &) override {}
    void started(quint64, int, int) override {}
    void progress(quint64, int, const QString &, const QString &) override {}
    void checking(quint64) override {}
    void stalled(quint64 id, bool stalled, int seconds) override
    {
        writeOut((stalled ? stalledLine(name(id), seconds) : resumedLine(name(id))) + '\n');
    }
    void finished(quint64 id, FileResult result, const QString &log) override
    {
        writeOut(watchFileLine(file(id).input, result, file(id).output, log) + '\n');
    }
    void summary(const BatchCounts &counts, double seconds) override
    {
        writeOut(summaryLine(counts, seconds) + '\n');
    }
};

} // namespace

// Stored before it is reported, so reportQueued() can already use file() and name(). The same id
// queued again replaces the earlier entry.
void Reporter::queued(const QueuedFile &f)
{
    files.insert(f.id, f);
    reportQueued(f);
}

// Has to come before finished(), which reads the output path from here. An unknown id is ignored.
void Reporter::written(quint64 id, const QString &output)
{
    const auto it = files.find(id);
    if (it != files.end())
        it->output = output;
}

// An unknown id gives a shared empty file, so the reference is valid either way. Use it at once: a
// later queued() may move the stored entries.
const QueuedFile &Reporter::file(quint64 id) const
{
    static const QueuedFile none;
    const auto it = files.constFind(id);
    return it == files.cend() ? none : *it;
}

QString Reporter::name(quint64 id) const
{
    return QFileInfo(file(id).input).fileName();
}

ReportStyle reportStyleFor(bool json)
{
    if (json)
        return ReportStyle::Json;
#ifdef Q_OS_WIN
    const bool terminal = _isatty(_fileno(stdout));
#else
    const bool terminal = ::isatty(STDOUT_FILENO);
#endif
    // A terminal that cannot move its cursor gets the plain lines.
    const bool dumb = qgetenv("TERM") == "dumb";
    return terminal && !dumb ? ReportStyle::Terminal : ReportStyle::Plain;
}

std::unique_ptr<Reporter> makeReporter(ReportStyle style)
{
    switch (style) {
    case ReportStyle::Json:
        return std::make_unique<JsonReporter>();
    case ReportStyle::Terminal:
        return makeTerminalReporter();
    case ReportStyle::Plain:
        break;
    }
    // Reached for Plain through the break, and for a value outside the enum, so a reporter is
    // returned in each case.
    return std::make_unique<PlainReporter>();
}

std::unique_ptr<Reporter> makeWatchReporter(ReportStyle style)
{
    // Only the plain style differs for a watch; JSON and terminal output are the same as for a
    // batch.
    if (style == ReportStyle::Plain)
        return std::make_unique<FileLineReporter>();
    return makeReporter(style);
}

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void writeOut(const QString &text)
{
    writeOut(text.toUtf8());
}

void writeNote(const QString &text)
{
    const QByteArray bytes = QStringLiteral("tovana-cli: %1\n").arg(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void HeldReports::whenAnnounced(std::function<void()> report)
{
    if (announced)
        report();
    else
        held.append(std::move(report));
}

void HeldReports::announce()
{
    // Set first, so that a report which itself calls whenAnnounced() runs at once. The list is
    // emptied before the loop, so it cannot change underneath it and a second announce() repeats
    // nothing.
    announced = true;
    for (const auto &report : std::exchange(held, {}))
        report();
}

QList<QueuedFile> announceFiles(Reporter &reporter, const QList<PlannedFile> &plan,
                                BatchCounts &counts)
{
    const QList<QueuedFile> files = queuedFiles(plan);
    // Added rather than set, so one BatchCounts can span several plans: 5 files and then 3 give a
    // total of 8.
    counts.total += int(files.size());
    for (const QueuedFile &file : files)
        reporter.queued(file);
    // A second pass, so that each file of the plan is reported as queued before the first skipped
    // one is reported as ended.
    for (const PlannedFile &file : plan) {
        if (file.skip) {
            count(counts, FileResult::Skipped);
            reporter.finished(file.id, FileResult::Skipped, file.skipNote);
        }
    }
    return files;
}

} // namespace tovana
