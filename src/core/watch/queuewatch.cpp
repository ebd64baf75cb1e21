/*
 * Carries files from a set of FolderWatch objects into the queue and their fates back again.
 * setFolders creates the watches; their fileReady leads to take, which queues rows and enters
 * their ids in `followed`. batchPlanned marks those ids as planned and notes outputs by id;
 * lookAt, driven by the queue's change signals, stops following a planned row once it is done or
 * failed. `watches` runs parallel to current.folders, with null where a folder could not be
 * watched, so check a slot before dereferencing it.
 */
#include "core/watch/queuewatch.h"

#include "core/queue/queue.h"
#include "core/queue/queuefiles.h"
#include "core/watch/watchedtree.h"

#include <QDir>
#include <QFileInfo>

namespace tovana {

QueueWatch::QueueWatch(Queue *queue, PresetSettings presets, qint64 settleMs, QObject *parent)
    : QObject(parent), queue(queue), presets(std::move(presets)), settleMs(settleMs)
{
    connect(queue, &Queue::changed, this, [this](quint64 id, QueueChanges what) {
        if (what & QueueChange::Status)
            lookAt({id});
    });
    connect(queue, &Queue::manyChanged, this, [this](const QList<quint64> &ids, QueueChanges what) {
        if (what & QueueChange::Status)
            lookAt(ids);
    });
    connect(queue, &Queue::aboutToRemove, this, &QueueWatch::rowsLeaving);
}

QueueWatch::~QueueWatch() = default;

QStringList QueueWatch::setFolders(const WatchFolderList &list)
{
    std::vector<std::unique_ptr<FolderWatch>> kept(std::size_t(list.folders.size()));
    for (int i = 0; i < list.folders.size(); ++i) {
        for (int j = 0; j < current.folders.size(); ++j) {
            // Moving the pointer out empties the old slot, so a folder listed twice cannot claim
            // the same watch again. A slot whose start failed earlier is null too and never
            // matches, so its folder gets a new attempt below.
            if (watches[std::size_t(j)] && current.folders.at(j) == list.folders.at(i)) {
                kept[std::size_t(i)] = std::move(watches[std::size_t(j)]);
                break;
            }
        }
    }
    // Files of a folder no longer watched stay in the queue, followed by nobody.
    for (auto it = followed.begin(); it != followed.end();) {
        // This has to run before `watches` is replaced: that assignment destroys the watches not
        // kept, and an entry left behind would hold a dangling pointer for lookAt or rowsLeaving
        // to call.
        const bool gone = std::none_of(kept.cbegin(), kept.cend(),
                                       [&](const auto &w) { return w.get() == it->watch; });
        it = gone ? followed.erase(it) : std::next(it);
    }
    watches = std::move(kept);
    current = list;
    QStringList problems;
    for (int i = 0; i < current.folders.size(); ++i) {
        if (watches[std::size_t(i)])
            continue;
        const WatchedFolder &folder = current.folders.at(i);
        FolderWatch::Options options;
        options.folders = {folder.path};
        options.recursive = folder.recursive;
        options.settleMs = settleMs;
        if (!folder.outputFolder.isEmpty())
            options.excludedFolders = {folder.outputFolder};
        auto watch = std::make_unique<FolderWatch>(options);
        connect(watch.get(), &FolderWatch::fileReady, this,
                [this, w = watch.get()](const QString &path) {
                    // The index is looked up when the signal comes, not captured, because a later
                    // setFolders can move the watch: when folders A, B are cut down to B, its
                    // watch goes from slot 1 to slot 0.
                    for (std::size_t k = 0; k < watches.size(); ++k) {
                        if (watches[k].get() == w)
                            take(int(k), path);
                    }
                });
        // On failure the new watch is destroyed here and its slot stays null; the remaining
        // folders are still tried.
        if (const QString error = watch->start(); !error.isEmpty()) {
            problems << error;
            continue;
        }
        watches[std::size_t(i)] = std::move(watch);
    }
    return problems;
}

int QueueWatch::watchedCount() const
{
    return int(
        std::count_if(watches.cbegin(), watches.cend(), [](const auto &w) { return bool(w); }));
}

void QueueWatch::take(int index, const QString &path)
{
    const WatchedFolder &folder = current.folders.at(index);
    FolderWatch *watch = watches[std::size_t(index)].get();
    // Queued already and waiting (a row kept from before a restart, or a folder watched again
    // after a change of its settings): followed from now on, its end told back as any other's;
    // a batch that planned it gave it its output.
    for (int row = 0; row < queue->count(); ++row) {
        const QueueItem &item = queue->at(row);
        if (item.path == path && item.status == QueueStatus::Waiting) {
            // Overlapping watches can report the same file: /a (recursive) and /a/b both see
            // /a/b/x.mp4. The row stays with the watch that came first; the other is told Present
            // and no second row is made.
            if (followed.contains(item.id)) {
                watch->finished(path, WatchOutcome::Present);
                return;
            }
            followed.insert(item.id, {watch, path, item.output, !item.output.isEmpty()});
            emit filesQueued(0);
            return;
        }
    }
    const QList<QueueFile> files = queueFilesFor(path);
    if (files.isEmpty()) {
        watch->finished(path, std::nullopt);
        return;
    }
    std::optional<ConversionSettings> own;
    // A preset that cannot be resolved does not hold the file back: `own` stays unset and the rows
    // are queued without settings of their own.
    if (!folder.preset.isEmpty()) {
        const auto resolved = presets(folder.preset);
        if (const auto *settings = std::get_if<ConversionSettings>(&resolved))
            own = *settings;
        else
            emit problem(std::get<QString>(resolved));
    }
    QString outputFolder = folder.outputFolder;
    if (!outputFolder.isEmpty()) {
        // A folder that cannot be prepared is reported, and the rows still go in, with an empty
        // output folder.
        if (const QString why = prepareOutputFolder({false, outputFolder}); !why.isEmpty()) {
            emit problem(why);
            outputFolder.clear();
        }
    }
    QList<QueueItem> items;
    for (const QueueFile &file : files) {
        QueueItem item;
        item.path = file.path;
        item.name = QFileInfo(file.path).fileName();
        item.size = file.size;
        item.subtitle = subtitleStateFor(file.sideCars);
        item.ownSettings = own;
        item.subfolder = subfolderBelow(file.path, watch->folders().constFirst());
        item.watchFolder = folder.path;
        item.outputFolder = outputFolder;
        items << item;
    }
    // Entered before filesQueued goes out, so that a batch started from a slot finds these ids in
    // batchPlanned and hasWaiting. Where one path gives several rows, they all report back under
    // the path that was handed over.
    for (quint64 id : queue->appendItems(items))
        followed.insert(id, {watch, path, {}, false});
    emit filesQueued(int(items.size()));
}

void QueueWatch::batchPlanned(const QList<PlannedFile> &files)
{
    for (const PlannedFile &file : files) {
        // Told to all watches, not just the file's own, since an output may land in a folder that
        // another one watches.
        for (const auto &watch : watches) {
            if (watch)
                watch->expectOutput(file.output);
        }
        if (!file.skip)
            outputs.insert(file.id, file.output);
        if (auto it = followed.find(file.id); it != followed.end()) {
            it->output = file.output;
            it->planned = true;
            if (file.skip) { // its output is there and kept
                it->watch->finished(it->path, WatchOutcome::Converted, file.output);
                followed.erase(it);
            }
        }
    }
}

bool QueueWatch::hasWaiting() const
{
    for (auto it = followed.cbegin(); it != followed.cend(); ++it) {
        const QueueItem *item = queue->find(it.key());
        if (item && item->status == QueueStatus::Waiting)
            return true;
    }
    return false;
}

void QueueWatch::lookAt(const QList<quint64> &ids)
{
    if (outputs.isEmpty())
        return;
    for (quint64 id : ids) {
        const QueueItem *found = queue->find(id);
        if (!found)
            continue;
        const QueueItem &item = *found;
        if (item.status == QueueStatus::Done || item.status == QueueStatus::Failed) {
            // The entry goes for a failed row as well, but only a done one has an output to
            // record. This comes before the `followed` check because rows that no watch handed
            // over write outputs too.
            if (const QString output = outputs.take(item.id);
                !output.isEmpty() && item.status == QueueStatus::Done) {
                for (const auto &watch : watches) {
                    if (watch)
                        watch->recordOutput(output);
                }
            }
        }
        // An unplanned row stays followed, whatever its status, until a batch plans it.
        const auto it = followed.find(item.id);
        if (it == followed.end() || !it->planned)
            continue;
        if (item.status == QueueStatus::Done)
            it->watch->finished(it->path, WatchOutcome::Converted, it->output);
        else if (item.status == QueueStatus::Failed)
            it->watch->finished(it->path, WatchOutcome::Failed);
        else
            continue;
        followed.erase(it);
    }
}

// Relies on the rows still being in the queue, as their ids are read by row number. The range is
// clamped: with 5 rows, -1 to 9 visits rows 0 to 4.
void QueueWatch::rowsLeaving(int first, int last)
{
    // Taken out of the queue by the user: left alone until it changes. A row that leaves writes
    // no output (a running one stays), so its planned one is forgotten.
    for (int row = std::max(first, 0); row <= last && row < queue->count(); ++row) {
        if (!outputs.isEmpty())
            outputs.remove(queue->at(row).id);
        if (const auto it = followed.find(queue->at(row).id); it != followed.end()) {
            it->watch->finished(it->path, WatchOutcome::Present);
            followed.erase(it);
        }
    }
    // With a capacity of 64 and 10 entries left, 10 < 16 and the spare memory is given back.
    if (outputs.size() < outputs.capacity() / 4)
        outputs.squeeze();
}

} // namespace tovana
