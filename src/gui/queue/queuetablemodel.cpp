/*
 * Presents the queue to Qt's views without a copy of its own: data reads the item from the queue
 * at each call. The queue's signals come in pairs around a change, and the constructor turns them
 * into the begin and end calls Qt requires before and after rows move. Changes inside rows become
 * dataChanged. Texts, tones and percentages come from the cell functions.
 */
#include "gui/queue/queuetablemodel.h"

#include "core/queue/queue.h"

#include <algorithm>

namespace tovana {

QueueTableModel::QueueTableModel(const Queue *queue, QObject *parent)
    : QAbstractTableModel(parent), queue(queue)
{
    connect(queue, &Queue::aboutToAdd, this, [this](int first, int last) {
        beginInsertRows({}, first, last);
        // Set after beginInsertRows and cleared before endInsertRows, so rowChanged can tell which
        // rows the views do not know yet.
        adding = first;
    });
    connect(queue, &Queue::added, this, [this] {
        adding = -1;
        endInsertRows();
    });
    connect(queue, &Queue::aboutToRemove, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(queue, &Queue::removed, this, [this] { endRemoveRows(); });
    connect(queue, &Queue::aboutToMove, this, [this](int from, int to) {
        // Two neighbours swap: the upper one goes below the lower, which Qt counts past it.
        const int upper = std::min(from, to);
        // With rows 3 and 4 swapping, upper is 3 and the destination 5. Destination 4 would mean
        // "before row 4", where row 3 already is, and Qt refuses such a move.
        beginMoveRows({}, upper, upper, {}, upper + 2);
    });
    connect(queue, &Queue::moved, this, [this] { endMoveRows(); });
    connect(queue, &Queue::changed, this, &QueueTableModel::rowChanged);
    connect(queue, &Queue::manyChanged, this, [this] {
        // An empty table has no valid corner indexes to announce.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, QueueColumnCount - 1));
    });
}

int QueueTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no rows below its cells, so a valid parent gets 0.
    return parent.isValid() ? 0 : queue->count();
}

int QueueTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : QueueColumnCount;
}

QVariant QueueTableModel::data(const QModelIndex &index, int role) const
{
    // An index can outlast its row, so the bounds are checked before the queue is read.
    if (!index.isValid() || index.row() >= queue->count() || index.column() >= QueueColumnCount)
        return {};
    const QueueItem &item = queue->at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(item, column);
    case Qt::ToolTipRole:
        // An empty tip becomes an invalid QVariant, the model's way of saying there is none.
        if (const QString tip = cellToolTip(item, column); !tip.isEmpty())
            return tip;
        return {};
    case Qt::TextAlignmentRole:
        // Names keep the view's default alignment; the other columns are centred.
        return column == NameColumn ? QVariant() : QVariant(int(Qt::AlignCenter));
    case ItemIdRole:
        return item.id;
    case ToneRole:
        return int(cellTone(item, column));
    case FailureLogRole:
        if (column == StatusColumn && !item.failureLog.isEmpty())
            return item.failureLog;
        return {};
    case SubtitlePathRole:
        if (column == SubtitleColumn && !item.subtitle.path.isEmpty())
            return item.subtitle.path;
        return {};
    case SubtitleStreamRole:
        if (column == SubtitleColumn && item.subtitle.track)
            return *item.subtitle.track;
        return {};
    case SubtitleOffRole:
        return column == SubtitleColumn ? QVariant(item.subtitle.off) : QVariant();
    case PercentRole:
        if (const std::optional<int> percent = barPercent(item);
            column == ProgressColumn && percent)
            return *percent;
        return {};
    }
    return {};
}

QVariant QueueTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < QueueColumnCount)
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void QueueTableModel::rowChanged(quint64 id)
{
    // A row another follower of the insertion changed before it was announced is read whole
    // when it is.
    const int row = queue->rowOf(id);
    // With an insertion starting at row 10, a change to row 9 is passed on and one to row 10 is
    // not. A negative row means the id has no row.
    if (row >= 0 && (adding < 0 || row < adding))
        emit dataChanged(index(row, 0), index(row, QueueColumnCount - 1));
}

} // namespace tovana
