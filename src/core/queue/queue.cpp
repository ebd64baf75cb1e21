/*
 * Holds the rows in a vector, with a hash from id to row beside it that is rebuilt lazily after
 * removals. Rows come and go through addAll and removeWhere, which announce each step before and
 * after it happens. State setters look a file up by id, do nothing if it has left the queue, and
 * otherwise change it before emitting which parts changed. connectProbe uses those signals to
 * start and cancel probes and writes the results back.
 */
#include "core/queue/queue.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace tovana {

namespace {

// What ending, skipping or restarting a file can touch. Output is included because the partial
// path is cleared as well.
constexpr QueueChanges runChanges =
    QueueChange::Status | QueueChange::Progress | QueueChange::Output;

// Clears the stall mark and skip note whatever the new status, so a note has to be set after this
// call. Statuses not named below keep their percentage and log.
void applyStatus(QueueItem *item, QueueStatus status)
{
    item->status = status;
    item->stalled = false;
    item->skipNote.clear();
    if (status == QueueStatus::Waiting || status == QueueStatus::Running) {
        // A new run starts from nothing: no old percentage or log.
        item->percent = 0;
        item->speed.clear();
        item->eta.clear();
        item->failureLog.clear();
    }
    if (status == QueueStatus::Checking) {
        item->percent = 100; // written to its end
        item->speed.clear();
        item->eta.clear();
    }
}

void applyFinished(QueueItem *item, bool ok, const QString &failureLog)
{
    item->status = ok ? QueueStatus::Done : QueueStatus::Failed;
    item->stalled = false;
    // A failed file keeps the percentage it had reached, so a run that broke at 40 still shows 40.
    item->percent = ok ? 100 : item->percent;
    item->failureLog = ok ? QString() : failureLog;
    item->partial.clear(); // renamed to the output, or removed
    item->speed.clear();
    item->eta.clear();
}

} // namespace

Queue::Queue(QObject *parent) : QObject(parent) {}

QList<quint64> Queue::append(const QList<QueueFile> &files)
{
    QList<QueueItem> made;
    made.reserve(files.size());
    for (const QueueFile &file : files) {
        QueueItem item;
        item.path = file.path;
        item.name = QFileInfo(file.path).fileName();
        item.size = file.size;
        item.subfolder = file.subfolder;
        item.subtitle = subtitleStateFor(file.sideCars);
        made.append(std::move(item));
    }
    return addAll(std::move(made));
}

QList<quint64> Queue::appendItems(QList<QueueItem> restored)
{
    return addAll(std::move(restored));
}

// Only makes room, in both the rows and the index; no row is added and no signal is sent.
void Queue::reserve(qsizetype more)
{
    items.reserve(items.size() + std::size_t(more));
    rowById.reserve(count() + more);
}

// Both ways of adding end here. An empty list returns before any signal, since its range would end
// before it starts. Growth at least doubles the capacity: 10 rows added to 100 in a full vector of
// 100 make room for 200, not 110.
QList<quint64> Queue::addAll(QList<QueueItem> adding)
{
    QList<quint64> ids;
    if (adding.isEmpty())
        return ids;
    const int first = count();
    const int last = first + int(adding.size()) - 1;
    emit aboutToAdd(first, last);
    // Grown by doubling: a long tree comes in many parts, and each must not move every row.
    if (const std::size_t needed = items.size() + std::size_t(adding.size());
        needed > items.capacity())
        items.reserve(std::max(needed, items.capacity() * 2));
    ids.reserve(adding.size());
    for (QueueItem &item : adding) {
        // Ids count up from 1 and are not reused, so an id held after its row was removed finds
        // nothing instead of a different file. An id the item brought along is overwritten.
        item.id = nextId++;
        // count() is read before the push below, so it is the row this item is about to take.
        rowById.insert(item.id, count());
        ids << item.id;
        items.push_back(std::move(item));
    }
    emit added(first, last);
    return ids;
}

// Const, yet it may rebuild the index, which is why the index and its stale flag are mutable.
int Queue::rowOf(quint64 id) const
{
    if (indexStale)
        reindex();
    return rowById.value(id, -1);
}

// The pointer leads into the vector, so it holds only until rows are added, moved or removed; keep
// the id instead.
const QueueItem *Queue::find(quint64 id) const
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &items[std::size_t(row)];
}

QueueItem *Queue::findMutable(quint64 id)
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &items[std::size_t(row)];
}

QList<quint64> Queue::ids() const
{
    QList<quint64> all;
    all.reserve(count());
    for (const QueueItem &item : items)
        all << item.id;
    return all;
}

bool Queue::move(int row, int delta)
{
    // The two rows trade places and those between stay put, so a delta beyond one would not shift
    // a row past the others. A target outside the queue, such as row 0 with -1, is refused without
    // a signal.
    const int target = row + delta;
    if (row < 0 || row >= count() || target < 0 || target >= count() || delta == 0)
        return false;
    emit aboutToMove(row, target);
    std::swap(items[std::size_t(row)], items[std::size_t(target)]);
    rowById.insert(items[std::size_t(row)].id, row);
    rowById.insert(items[std::size_t(target)].id, target);
    emit moved(row, target);
    return true;
}

// Finds each run of rows to drop and erases it whole. With five rows of which only row 2 must
// stay, rows 3 to 4 go first, then 0 to 1. Working upwards keeps the rows still to be examined at
// their old numbers.
void Queue::removeWhere(const std::function<bool(const QueueItem &)> &drop)
{
    // Contiguous runs from the bottom up, so a whole queue goes in one step.
    for (int end = count() - 1; end >= 0;) {
        if (!drop(at(end))) {
            --end;
            continue;
        }
        int begin = end;
        while (begin > 0 && drop(at(begin - 1)))
            --begin;
        emit aboutToRemove(begin, end);
        items.erase(items.begin() + begin, items.begin() + end + 1);
        // Set before the signal, so a follower that looks up an id while handling it gets the new
        // row.
        indexStale = true;
        emit removed(begin, end);
        end = begin - 1;
    }
    // A cleared long queue gives its room back: 100,000 rows hold over 100 MB of it.
    if (items.size() < items.capacity() / 4) {
        items.shrink_to_fit();
        rowById.clear();
    }
}

int Queue::remove(const QList<int> &rows)
{
    // Rows are turned into ids first, because row numbers shift as runs are erased. The set also
    // folds repeated rows into one, and rows outside the queue are ignored.
    QSet<quint64> chosen;
    for (int row : rows) {
        if (row >= 0 && row < count())
            chosen.insert(at(row).id);
    }
    // Counted over the chosen rows only. The ids were just read from the queue, so find cannot
    // return null here.
    int running = 0;
    for (quint64 id : std::as_const(chosen))
        running += canRemove(find(id)->status) ? 0 : 1;
    removeWhere([&chosen](const QueueItem &item) {
        return chosen.contains(item.id) && canRemove(item.status);
    });
    return running;
}

void Queue::removeCompleted()
{
    // Done alone: skipped, failed and canceled rows stay.
    removeWhere([](const QueueItem &item) { return item.status == QueueStatus::Done; });
}

int Queue::clear()
{
    int running = 0;
    for (const QueueItem &item : items)
        running += canRemove(item.status) ? 0 : 1;
    removeWhere([](const QueueItem &item) { return canRemove(item.status); });
    return running;
}

void Queue::reindex() const
{
    indexStale = false;
    rowById.clear();
    rowById.reserve(count());
    for (int row = 0; row < count(); ++row)
        rowById.insert(at(row).id, row);
}

// Leaves output and partial as they are; going to Waiting or Running also wipes the last run's
// percentage and log, hence Progress in the signal.
void Queue::setStatus(quint64 id, QueueStatus status)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    applyStatus(item, status);
    emit changed(id, QueueChange::Status | QueueChange::Progress);
}

void Queue::setSkipped(quint64 id, const QString &note)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->status = QueueStatus::Skipped;
    item->stalled = false;
    item->skipNote = note;
    item->partial.clear(); // nothing was written, or what was is gone
    item->speed.clear();
    item->eta.clear();
    emit changed(id, runChanges);
}

// Ids no longer queued are passed over, and if none is left no signal is sent. A skipped row keeps
// the output it had.
void Queue::setBatchRows(const QList<BatchRow> &rows)
{
    QList<quint64> touched;
    touched.reserve(rows.size());
    for (const BatchRow &row : rows) {
        QueueItem *item = findMutable(row.id);
        if (!item)
            continue;
        touched << row.id;
        if (row.skip) {
            applyStatus(item, QueueStatus::Skipped);
            // After applyStatus, which would clear the note.
            item->skipNote = row.skipNote;
            continue;
        }
        item->output = row.output;
        item->partial.clear();
        applyStatus(item, QueueStatus::Waiting);
    }
    if (!touched.isEmpty())
        emit manyChanged(touched, runChanges);
}

void Queue::setPartial(quint64 id, const QString &output, const QString &partial)
{
    if (QueueItem *item = findMutable(id)) {
        item->output = output;
        item->partial = partial;
        emit changed(id, QueueChange::Output);
    }
}

void Queue::setProgress(quint64 id, int percent, const QString &speed, const QString &eta)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->percent = percent;
    item->speed = speed;
    item->eta = eta;
    emit changed(id, QueueChange::Progress);
}

void Queue::setFinished(quint64 id, bool ok, const QString &failureLog)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    applyFinished(item, ok, failureLog);
    emit changed(id, runChanges);
}

void Queue::setCanceled(quint64 id, const QString &log)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    // Ends the file as a failure to keep its log and percentage, then replaces the status before
    // the signal, so followers do not see it as Failed.
    applyFinished(item, false, log);
    item->status = QueueStatus::Canceled;
    emit changed(id, runChanges);
}

// Failed and canceled files are left alone. Each file that does go back sends its own signal, and
// its percentage returns from 100 to 0 if it was done.
void Queue::requeue(const QList<quint64> &ids)
{
    for (quint64 id : ids) {
        if (const QueueItem *item = find(id);
            item && (item->status == QueueStatus::Done || item->status == QueueStatus::Skipped))
            setStatus(id, QueueStatus::Waiting);
    }
}

void Queue::setStalled(quint64 id, bool stalled)
{
    QueueItem *item = findMutable(id);
    // An unchanged state sends no signal, so this can be called repeatedly at no cost to
    // followers.
    if (!item || item->stalled == stalled)
        return;
    item->stalled = stalled;
    emit changed(id, QueueChange::Progress);
}

// The media information is replaced on failure too, so nothing from an earlier probe remains
// beside the error.
void Queue::setProbeResult(quint64 id, const MediaProbeResult &result)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->probe = result.ok ? ProbeState::Probed : ProbeState::Failed;
    item->media = result.info;
    item->probeError = result.error;
    emit changed(id, QueueChange::Probe);
}

void Queue::setSubtitle(quint64 id, const SubtitleState &subtitle)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->subtitle = subtitle;
    emit changed(id, QueueChange::Subtitle);
}

void Queue::setOwnSettings(quint64 id, const std::optional<ConversionSettings> &settings)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->ownSettings = settings;
    emit changed(id, QueueChange::Settings);
}

// Connect before files are added, as rows already queued are not probed by this. Each connection
// ends when either object is destroyed, so the captured pointers are not used after that.
void connectProbe(Queue *queue, MediaProbe *probe)
{
    QObject::connect(queue, &Queue::added, probe, [queue, probe](int first, int last) {
        for (int row = first; row <= last; ++row)
            probe->enqueue(queue->at(row).id, queue->at(row).path);
    });
    // Listens to the signal before removal because the ids must still be readable. The shortcut
    // needs a run covering the whole queue: if row 2 of 5 stays, the runs 3 to 4 and 0 to 1 are
    // canceled file by file, and row 2 keeps its probe.
    QObject::connect(queue, &Queue::aboutToRemove, probe, [queue, probe](int first, int last) {
        // A whole queue at once: dropping every probe is quicker than one each.
        if (first == 0 && last == queue->count() - 1) {
            probe->cancelAll();
            return;
        }
        for (int row = first; row <= last; ++row)
            probe->cancel(queue->at(row).id);
    });
    QObject::connect(
        probe, &MediaProbe::finished, queue,
        [queue](quint64 id, const MediaProbeResult &result) { queue->setProbeResult(id, result); });
}

} // namespace tovana
