#pragma once

#include "core/cli/batchevents.h"
#include "core/cli/cliarguments.h"
#include "core/watch/folderwatch.h"

#include <QString>
#include <QStringList>
#include <functional>

// The plain decisions of tovana-cli --watch.
namespace tovana {

// The watcher's options from the command line (folders relative to the current one; their
// subfolders with -r, as for the other inputs): the output folder and --move-done's are left out of the watch where they lie inside a watched
// folder.
FolderWatch::Options watchOptions(const CliOptions &options, const QString &outputFolder);

// Why the folders cannot be watched as asked (one is not a folder, or --move-done names one);
// empty when they can.
QString watchFoldersProblem(const QStringList &folders, const QString &moveDone);

// What standard error says once the folders are watched: "감시 중: 폴더 2개 (…)".
QString watchingNote(const QStringList &folders);

// SIGTERM is how a service is stopped, an ordinary end; SIGINT (Ctrl+C) interrupts.
bool watchInterrupted(int signal);
CliExit watchExit(int signal);

// Where --move-done puts a converted source: its place below the watched folder kept under
// `moveDone`, with a number before the extension when that name is taken.
QString movedSourcePath(const QString &source, const QString &watchedFolder,
                        const QString &moveDone,
                        const std::function<bool(const QString &)> &exists);

// A file's one line in the plain output (a service's journal): the result, the input and the
// output, or the failure's last log line.
QString watchFileLine(const QString &input, FileResult result, const QString &output,
                      const QString &log);

} // namespace tovana
