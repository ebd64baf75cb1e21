/*
 * Keeps the queue's rows and presents them as a Qt table, one item per row. Free functions turn an
 * item into text, tooltip and tone per column, and data() picks among them by role. Changes to an
 * item come in by id, not row, because rows move: a setter finds the item through rowById, edits
 * it and announces the change. Removal marks that index stale and the next lookup rebuilds it,
 * while appending and moving update it in place. connectProbe ties row insertion and removal to a
 * MediaProbe and brings its results back through setProbeResult.
 */
#include "core/queue/queuemodel.h"

#include <QFileInfo>
#include <algorithm>

namespace tovana {

namespace {

// Indexed by column number, so the order must match the column constants; headerData reads the
// strings as UTF-8.
const char *const headers[QueueColumnCount] = {"상태", "파일명", "코덱", "해상도",
                                               "길이", "크기",   "자막", "진행률"};

// The flag counts only during a run, so a leftover one cannot show on a waiting or finished row.
bool isStalled(const QueueItem &item)
{
    return item.stalled && item.status == QueueStatus::Running;
}

QString progressText(const QueueItem &item)
{
    switch (item.status) {
    case QueueStatus::Done:
        return QStringLiteral("100%");
    case QueueStatus::Failed:
        return QStringLiteral("실패");
    case QueueStatus::Canceled:
        return QStringLiteral("취소됨");
    case QueueStatus::Running:
        return QStringLiteral("%1%").arg(item.percent);
    case QueueStatus::Skipped:
        return QStringLiteral("-");
    case QueueStatus::Waiting:
        break;
    }
    return QStringLiteral("0%");
}

// The default branch is the length, as displayOf passes in just the three media columns. Until a
// probe succeeds there is nothing to show, so pending and failed both give "-".
QString mediaText(const QueueItem &item, int column)
{
    if (item.probe != ProbeState::Probed)
        return QStringLiteral("-");
    switch (column) {
    case CodecColumn:
        return mediaCodecText(item.media);
    case ResolutionColumn:
        return mediaResolutionText(item.media);
    default:
        return mediaLengthText(item.media);
    }
}

QVariant displayOf(const QueueItem &item, int column)
{
    switch (column) {
    case StatusColumn:
        if (item.status == QueueStatus::Skipped && !item.skipNote.isEmpty())
            return QStringLiteral("%1 (%2)").arg(statusText(item.status), item.skipNote);
        return isStalled(item) ? QStringLiteral("응답 없음") : statusText(item.status);
    case NameColumn:
        return nameText(item);
    case CodecColumn:
    case ResolutionColumn:
    case LengthColumn:
        return mediaText(item, column);
    case SizeColumn:
        return sizeText(item.size);
    case SubtitleColumn:
        return item.subtitle.text;
    case ProgressColumn:
        return progressText(item);
    }
    return {};
}

QVariant toolTipOf(const QueueItem &item, int column)
{
    switch (column) {
    case StatusColumn:
        if (item.status == QueueStatus::Failed)
            return QStringLiteral("우클릭 → 실패 원인 보기");
        if (item.status == QueueStatus::Canceled)
            return QStringLiteral("인코딩을 중지했습니다. 다음 시작에 다시 인코딩합니다.");
        if (isStalled(item))
            return QStringLiteral("ffmpeg의 진행이 멈췄습니다. 계속 기다리거나 인코딩을 취소할 수 "
                                  "있습니다.");
        break;
    case NameColumn:
        return item.ownSettings
                   ? item.path + QStringLiteral("\n이 파일만의 인코딩 설정으로 변환합니다.")
                   : item.path;
    case CodecColumn:
    case ResolutionColumn:
    case LengthColumn:
        if (item.probe == ProbeState::Failed)
            return item.probeError;
        break;
    case SubtitleColumn:
        if (!item.subtitle.path.isEmpty())
            return QStringLiteral("자막 파일 감지됨: %1").arg(item.subtitle.path);
        break;
    }
    return {};
}

Tone toneOf(const QueueItem &item, int column)
{
    if (column == SubtitleColumn)
        return item.subtitle.tone;
    if (column == StatusColumn && item.status == QueueStatus::Done)
        return Tone::Good;
    if (column == StatusColumn && (item.status == QueueStatus::Failed || isStalled(item)))
        return Tone::Bad;
    if (column == StatusColumn && item.status == QueueStatus::Skipped)
        return Tone::Muted;
    if (column == StatusColumn && item.status == QueueStatus::Canceled)
        return Tone::Caution;
    return Tone::Plain;
}

} // namespace

SubtitleState subtitleStateFor(const SideCarSubtitles &sideCars)
{
    SubtitleState s;
    s.path = sideCars.firstPath;
    if (sideCars.extensions.isEmpty()) {
        s.text = QStringLiteral("없음");
        s.tone = Tone::Muted;
    } else {
        s.text = sideCars.extensions.join(QStringLiteral(" · "));
        s.tone = Tone::Good;
    }
    return s;
}

QString nameText(const QueueItem &item)
{
    // A file a watched folder queued says which: "[감시: 받은영상] a.mp4".
    const QString name =
        item.watchFolder.isEmpty()
            ? item.name
            : QStringLiteral("[감시: %1] ").arg(QFileInfo(item.watchFolder).fileName()) + item.name;
    // Own settings go in front of the watch mark: "[개별 설정] [감시: 받은영상] a.mp4".
    return item.ownSettings ? QStringLiteral("[개별 설정] ") + name : name;
}

QString statusText(QueueStatus status)
{
    switch (status) {
    case QueueStatus::Running:
        return QStringLiteral("인코딩");
    case QueueStatus::Done:
        return QStringLiteral("완료");
    case QueueStatus::Failed:
        return QStringLiteral("실패");
    case QueueStatus::Skipped:
        return QStringLiteral("건너뜀");
    case QueueStatus::Canceled:
        return QStringLiteral("취소됨");
    case QueueStatus::Waiting:
        break;
    }
    return QStringLiteral("대기");
}

bool leftToRun(QueueStatus status)
{
    return status == QueueStatus::Waiting || status == QueueStatus::Failed ||
           status == QueueStatus::Canceled;
}

bool canRemove(QueueStatus status)
{
    return status != QueueStatus::Running;
}

QueueModel::QueueModel(QObject *parent) : QAbstractTableModel(parent) {}

int QueueModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int QueueModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : QueueColumnCount;
}

QVariant QueueModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || index.column() >= QueueColumnCount)
        return {};
    const QueueItem &item = at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayOf(item, column);
    case Qt::ToolTipRole:
        return toolTipOf(item, column);
    case Qt::TextAlignmentRole:
        return column == NameColumn ? QVariant() : QVariant(int(Qt::AlignCenter));
    case ItemIdRole:
        return item.id;
    case ToneRole:
        return int(toneOf(item, column));
    case Qt::UserRole: // FailureLogRole on column 0, SubtitlePathRole on column 6
        if (column == StatusColumn && !item.failureLog.isEmpty())
            return item.failureLog;
        if (column == SubtitleColumn && !item.subtitle.path.isEmpty())
            return item.subtitle.path;
        return {};
    case SubtitleStreamRole:
        // Track 0 is a valid choice, so no choice is an invalid QVariant and not a number.
        if (column == SubtitleColumn && item.subtitle.track)
            return *item.subtitle.track;
        return {};
    case SubtitleOffRole:
        return column == SubtitleColumn ? QVariant(item.subtitle.off) : QVariant();
    case PercentRole:
        if (column != ProgressColumn)
            return {};
        // A cancelled file keeps the percentage it had reached, since setFinished leaves it alone
        // on failure; a failed one reports none here.
        if (item.status == QueueStatus::Running || item.status == QueueStatus::Canceled)
            return item.percent;
        if (item.status == QueueStatus::Done)
            return 100;
        return {};
    }
    return {};
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < QueueColumnCount)
        return QString::fromUtf8(headers[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QList<quint64> QueueModel::append(const QList<QueueFile> &files)
{
    QList<quint64> added;
    // Qt needs the last row of an insertion to be no less than the first, so an empty list must
    // not reach beginInsertRows.
    if (files.isEmpty())
        return added;
    const int first = count();
    beginInsertRows({}, first, first + int(files.size()) - 1);
    items.reserve(items.size() + std::size_t(files.size()));
    for (const QueueFile &file : files) {
        QueueItem item;
        item.id = nextId++;
        item.path = file.path;
        item.name = QFileInfo(file.path).fileName();
        item.size = file.size;
        item.subfolder = file.subfolder;
        item.subtitle = subtitleStateFor(file.sideCars);
        // Taken before the push, count() is the row this item is about to get.
        rowById.insert(item.id, count());
        added << item.id;
        items.push_back(std::move(item));
    }
    endInsertRows();
    return added;
}

// Ids handed in are replaced, so they cannot clash with those already given out; the item's other
// fields are kept.
QList<quint64> QueueModel::appendItems(QList<QueueItem> restored)
{
    QList<quint64> added;
    if (restored.isEmpty())
        return added;
    const int first = count();
    beginInsertRows({}, first, first + int(restored.size()) - 1);
    items.reserve(items.size() + std::size_t(restored.size()));
    for (QueueItem &item : restored) {
        item.id = nextId++;
        rowById.insert(item.id, count());
        added << item.id;
        items.push_back(std::move(item));
    }
    endInsertRows();
    return added;
}

// Gives -1 for an unknown id. Removals just mark the index stale, so they need not each pay for a
// rebuild; it is done here, at the next lookup.
int QueueModel::rowOf(quint64 id) const
{
    if (indexStale)
        reindex();
    return rowById.value(id, -1);
}

// The pointer leads into the item store, so it must not be kept over an append, move or removal.
const QueueItem *QueueModel::find(quint64 id) const
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &items[std::size_t(row)];
}

// Whoever edits through this pointer must emit the change too, or views keep showing the old
// values.
QueueItem *QueueModel::findMutable(quint64 id)
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &items[std::size_t(row)];
}

QList<quint64> QueueModel::ids() const
{
    QList<quint64> all;
    all.reserve(count());
    for (const QueueItem &item : items)
        all << item.id;
    return all;
}

// delta is meant to be 1 or -1: the swap exchanges two rows, and the announced move matches that
// just for neighbours. Moving row 3 up gives target 2 and upper 2, announced as row 2 going before
// row 4, which leaves the same order.
bool QueueModel::move(int row, int delta)
{
    const int target = row + delta;
    if (row < 0 || row >= count() || target < 0 || target >= count() || delta == 0)
        return false;
    const int upper = std::min(row, target);
    // One row moves below its lower neighbour: Qt wants the destination past the moved row.
    beginMoveRows({}, upper, upper, {}, upper + 2);
    std::swap(items[std::size_t(row)], items[std::size_t(target)]);
    rowById.insert(items[std::size_t(row)].id, row);
    rowById.insert(items[std::size_t(target)].id, target);
    endMoveRows();
    return true;
}

// With rows 0 to 4 and 1, 2 and 4 to drop, row 4 goes first, then 1 to 2 together; going upwards
// keeps the numbers of rows still to be tested valid. `drop` may be asked about a row twice, so it
// must give the same answer and change nothing.
void QueueModel::removeWhere(const std::function<bool(const QueueItem &)> &drop)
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
        beginRemoveRows({}, begin, end);
        items.erase(items.begin() + begin, items.begin() + end + 1);
        // Set before endRemoveRows, so a listener looking up an id there gets the new rows.
        indexStale = true;
        endRemoveRows();
        end = begin - 1;
    }
}

// Rows are turned into ids first, because row numbers shift as runs are removed; a row listed
// twice counts once and rows out of range are ignored. Returns how many chosen items canRemove
// held back.
int QueueModel::remove(const QList<int> &rows)
{
    QSet<quint64> chosen;
    for (int row : rows) {
        if (row >= 0 && row < count())
            chosen.insert(at(row).id);
    }
    int running = 0;
    for (quint64 id : std::as_const(chosen))
        running += canRemove(find(id)->status) ? 0 : 1;
    removeWhere([&chosen](const QueueItem &item) {
        return chosen.contains(item.id) && canRemove(item.status);
    });
    return running;
}

void QueueModel::removeCompleted()
{
    removeWhere([](const QueueItem &item) { return item.status == QueueStatus::Done; });
}

int QueueModel::clear()
{
    int running = 0;
    for (const QueueItem &item : items)
        running += canRemove(item.status) ? 0 : 1;
    removeWhere([](const QueueItem &item) { return canRemove(item.status); });
    return running;
}

void QueueModel::reindex() const
{
    indexStale = false;
    rowById.clear();
    rowById.reserve(count());
    for (int row = 0; row < count(); ++row)
        rowById.insert(at(row).id, row);
}

// Announces the whole row since one field can show in several columns: the status alone feeds the
// status text, its tone and the progress.
void QueueModel::rowChanged(quint64 id)
{
    const int row = rowOf(id);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, QueueColumnCount - 1));
}

namespace {

// Clears the skip note, so a caller with a new note must set it afterwards. Waiting and running
// also wipe the last run's traces; other states keep percentage and log.
void applyStatus(QueueItem *item, QueueStatus status)
{
    item->status = status;
    item->stalled = false;
    item->skipNote.clear();
    if (status == QueueStatus::Waiting || status == QueueStatus::Running) {
        // A new run starts from nothing: no old percentage, colour or log.
        item->percent = 0;
        item->speed.clear();
        item->eta.clear();
        item->failureLog.clear();
    }
}

} // namespace

void QueueModel::setStatus(quint64 id, QueueStatus status)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    applyStatus(item, status);
    rowChanged(id);
}

void QueueModel::setSkipped(quint64 id, const QString &note)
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
    rowChanged(id);
}

// Applies a batch plan in one go: ids no longer queued are passed over, and one dataChanged over
// the whole table replaces a signal per row. A skipped row keeps its old output path.
void QueueModel::setBatchRows(const QList<BatchRow> &rows)
{
    for (const BatchRow &row : rows) {
        QueueItem *item = findMutable(row.id);
        if (!item)
            continue;
        if (row.skip) {
            applyStatus(item, QueueStatus::Skipped);
            item->skipNote = row.skipNote;
            continue;
        }
        item->output = row.output;
        // A partial path from an earlier batch no longer applies; setPartial names the new one.
        item->partial.clear();
        applyStatus(item, QueueStatus::Waiting);
    }
    if (!rows.isEmpty() && count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, QueueColumnCount - 1));
}

void QueueModel::setPartial(quint64 id, const QString &output, const QString &partial)
{
    if (QueueItem *item = findMutable(id)) {
        item->output = output;
        item->partial = partial;
        rowChanged(id);
    }
}

void QueueModel::setProgress(quint64 id, int percent, const QString &speed, const QString &eta)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->percent = percent;
    item->speed = speed;
    item->eta = eta;
    rowChanged(id);
}

// On failure the percentage stays where it stopped, say 42, and the log is kept; success sets 100
// and drops the log.
void QueueModel::setFinished(quint64 id, bool ok, const QString &failureLog)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->status = ok ? QueueStatus::Done : QueueStatus::Failed;
    item->stalled = false;
    item->percent = ok ? 100 : item->percent;
    item->failureLog = ok ? QString() : failureLog;
    item->partial.clear(); // renamed to the output, or removed
    item->speed.clear();
    item->eta.clear();
    rowChanged(id);
}

// setFinished does the clearing and stores the log as for a failure, then the status is replaced.
// Listeners therefore get two dataChanged signals, first with Failed and then with Canceled. The
// order matters: calling setFinished last would leave the row failed.
void QueueModel::setCanceled(quint64 id, const QString &log)
{
    setFinished(id, false, log);
    if (QueueItem *item = findMutable(id)) {
        item->status = QueueStatus::Canceled;
        rowChanged(id);
    }
}

// Failed and cancelled files are left alone because leftToRun already includes them, so their log
// and percentage survive; a running one is not disturbed either.
void QueueModel::requeue(const QList<quint64> &ids)
{
    for (quint64 id : ids) {
        if (const QueueItem *item = find(id);
            item && (item->status == QueueStatus::Done || item->status == QueueStatus::Skipped))
            setStatus(id, QueueStatus::Waiting);
    }
}

// Repeated reports of the same state send no signal, so this can be called often without
// repainting the row.
void QueueModel::setStalled(quint64 id, bool stalled)
{
    QueueItem *item = findMutable(id);
    if (!item || item->stalled == stalled)
        return;
    item->stalled = stalled;
    rowChanged(id);
}

void QueueModel::setProbeResult(quint64 id, const MediaProbeResult &result)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->probe = result.ok ? ProbeState::Probed : ProbeState::Failed;
    item->media = result.info;
    item->probeError = result.error;
    rowChanged(id);
}

void QueueModel::setSubtitle(quint64 id, const SubtitleState &subtitle)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->subtitle = subtitle;
    rowChanged(id);
}

void QueueModel::setOwnSettings(quint64 id, const std::optional<ConversionSettings> &settings)
{
    QueueItem *item = findMutable(id);
    if (!item)
        return;
    item->ownSettings = settings;
    rowChanged(id);
}

// Rows added before this call are not probed, as the work starts from rowsInserted. append has
// filled the items by the time that signal comes, so at(row) is valid.
void connectProbe(QueueModel *model, MediaProbe *probe)
{
    QObject::connect(model, &QAbstractItemModel::rowsInserted, probe,
                     [model, probe](const QModelIndex &, int first, int last) {
                         for (int row = first; row <= last; ++row)
                             probe->enqueue(model->at(row).id, model->at(row).path);
                     });
    // The signal before removal is needed: afterwards the ids could no longer be read from these
    // rows.
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, probe,
                     [model, probe](const QModelIndex &, int first, int last) {
                         // A whole queue at once: dropping every probe is quicker than one each.
                         if (first == 0 && last == model->count() - 1) {
                             probe->cancelAll();
                             return;
                         }
                         for (int row = first; row <= last; ++row)
                             probe->cancel(model->at(row).id);
                     });
    // A result for an id removed meanwhile is dropped, as setProbeResult finds no item.
    QObject::connect(
        probe, &MediaProbe::finished, model,
        [model](quint64 id, const MediaProbeResult &result) { model->setProbeResult(id, result); });
}

} // namespace tovana
