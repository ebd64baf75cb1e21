#pragma once

#include "core/engine/batchplan.h"
#include "core/watch/folderwatch.h"
#include "core/watch/watchfolderlist.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace tovana {

class Queue;

// The window's watched folders: each complete file that lands joins the queue, marked with its
// folder, with the folder's preset as its own settings and the folder's output folder; what
// became of it (done, failed, removed from the queue) is told back to its FolderWatch, so the
// same rules hold as for tovana-cli --watch.
class QueueWatch : public QObject {
    Q_OBJECT

public:
    // A preset's settings by name; an error text when there is no such preset.
    using PresetSettings =
        std::function<std::variant<ConversionSettings, QString>(const QString &preset)>;

    // `settleMs`: how long a file must stay unchanged (the command line's default).
    QueueWatch(Queue *queue, PresetSettings presets, qint64 settleMs = 5000,
               QObject *parent = nullptr);
    ~QueueWatch() override;

    // Watches these folders from now on (unchanged ones go on as they were); what could not be
    // watched, one text per folder.
    QStringList setFolders(const WatchFolderList &list);
    const WatchFolderList &folders() const { return current; }
    int watchedCount() const;

    // A batch planned these files: none of their outputs is taken as an input, and the watched
    // ones are followed to their end.
    void batchPlanned(const QList<PlannedFile> &files);
    // Watched files in the queue that no batch has run yet.
    bool hasWaiting() const;

signals:
    // `count` files joined the queue; 0: a row already there is followed again (one kept from
    // before a restart), so that "자동 시작" runs it as well.
    void filesQueued(int count);
    // A folder's preset could not be read; the panel's settings apply to its files.
    void problem(const QString &text);

private:
    struct Followed {
        FolderWatch *watch = nullptr;
        QString path;
        QString output;
        bool planned = false;
    };
    void take(int index, const QString &path);
    void lookAt(const QList<quint64> &ids);
    void rowsLeaving(int first, int last);

    Queue *queue;
    PresetSettings presets;
    qint64 settleMs;
    WatchFolderList current;
    std::vector<std::unique_ptr<FolderWatch>> watches; // one per folder of `current`
    QHash<quint64, Followed> followed;
    QHash<quint64, QString> outputs; // every planned file's output, until it is written
};

} // namespace tovana
