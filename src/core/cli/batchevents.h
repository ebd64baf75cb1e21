#pragma once

#include "core/engine/batchplan.h"

#include <QList>
#include <QString>
#include <optional>

// What the command line reports about a batch, as plain values: the reporters turn them into
// terminal lines, plain lines or JSON objects.
namespace tovana {

// The exit statuses of tovana-cli.
enum class CliExit {
    Converted = 0,    // every file converted (or skipped as asked)
    SomeFailed = 1,   // at least one file failed
    Usage = 2,        // the command cannot run as given: bad option, input or output folder
    ToolsMissing = 3, // ffmpeg or ffprobe does not run
    Interrupted = 130 // SIGINT or SIGTERM ended the batch
};

// One file as planned, before anything runs.
struct QueuedFile {
    quint64 id = 0;
    QString input;
    QString output;
    bool skip = false;    // its output exists and is kept
    bool replace = false; // its output exists and is replaced
    QString note;         // why the output name differs from the plain one; empty when it does not
};

enum class FileResult { Converted, Failed, Canceled, Skipped };

// How each result is named in JSON and shown in text, in FileResult order.
struct FileResultText {
    const char *json;
    const char *label;
};
inline constexpr FileResultText fileResultTexts[] = {
    {"converted", "완료"}, {"failed", "실패"}, {"canceled", "중단"}, {"skipped", "건너뜀"}};

struct BatchCounts {
    int total = 0;
    int converted = 0;
    int failed = 0;
    int skipped = 0;
    int canceled = 0; // ended or never started because the batch was interrupted
    bool interrupted = false;
};

// When a file that stopped moving is reported ("응답 없음") and when it is given up as failed
// (`--stall-timeout`): reported after a minute, or at half the give-up time when that is sooner,
// so that a warning always comes first.
struct StallTimes {
    int reportMs = 0;
    int giveUpMs = 0; // 0: never
};
StallTimes stallTimes(std::optional<int> giveUpSeconds);

// The last line of a given-up file's log.
QString givenUpLine(int seconds);

// The queued files of a plan, each with a note where its output name is not the plain one.
QList<QueuedFile> queuedFiles(const QList<PlannedFile> &plan);

// Interruption wins over failures: the batch did not run to its end.
CliExit batchExit(const BatchCounts &counts);

// The counts with one more file of `result`.
void count(BatchCounts &counts, FileResult result);

} // namespace tovana
