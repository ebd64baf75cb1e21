#pragma once

#include "core/queue/queuefiles.h"

#include <QList>
#include <QString>
#include <QStringList>

// The files a command line names, by the queue's rules.
namespace tovana {

struct CliInput {
    QueueFile file;        // absolute paths
    bool relative = false; // named relative to the current folder
};

struct CliInputs {
    QList<CliInput> files; // in argument order, each file once
    QString error;         // the first argument that names no video; empty when all do
    QStringList notes;     // what was done about files named more than once, or left out
};

// Each argument must be a video file or a folder with videos in it (the queue's extension filter
// and side-car subtitle search). A file named twice (itself and through its folder) is converted
// once. Relative names are taken from `currentDir`. Videos whose names cannot be opened (not
// UTF-8) are left out with a note, or are the error when nothing else is left.
// With `recursive`, folders are taken with their subfolders.
CliInputs gatherInputs(const QStringList &arguments, const QString &currentDir,
                       bool recursive = false);

} // namespace tovana
