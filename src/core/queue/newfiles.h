#pragma once

#include "core/queue/queuefiles.h"

#include <QList>
#include <QSet>
#include <QString>

// A file is queued once: adding one that is already there (also through its folder, another
// spelling of its path or a link to it) leaves it where it is.
namespace tovana {

struct FilesToAdd {
    QList<QueueFile> files; // in the order given, each file once
    QStringList ids;        // their fileIdentity
    int alreadyQueued = 0;  // left out: queued before, or given twice
};

// The fileIdentity of each path, each folder worked out once.
QStringList fileIdentities(const QStringList &paths);

// `queued` holds the fileIdentity of every file in the queue.
FilesToAdd withoutQueued(const QList<QueueFile> &candidates, QSet<QString> queued);
// The same with the candidates' identities worked out before (`ids`, in their order), as a
// folder tree read on a thread of its own brings them.
FilesToAdd withoutQueued(const QList<QueueFile> &candidates, const QStringList &ids,
                         QSet<QString> queued);

// The status bar's note after adding; empty when nothing was left out.
QString addedFilesText(int added, int alreadyQueued);

} // namespace tovana
