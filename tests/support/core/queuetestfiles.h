#pragma once

#include "core/queue/queue.h"
#include "core/queue/queuefiles.h"
#include "support/core/fixtures.h"

#include <QStringList>
#include <QTemporaryDir>

namespace tovana::test {

// A queue test's files: made (empty, or of a size) in a folder of their own and queued by name.
struct QueueTestFiles {
    QTemporaryDir dir;

    QString make(const QString &name, qint64 bytes = 0)
    {
        const QString path = dir.filePath(name);
        writeFileOfSize(path, bytes);
        return path;
    }
    QList<quint64> add(Queue &queue, const QStringList &names)
    {
        QList<QueueFile> files;
        for (const QString &n : names)
            files += queueFilesFor(make(n));
        return queue.append(files);
    }
};

} // namespace tovana::test
