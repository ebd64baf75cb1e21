/*
 * Copies the removable rows of a queue into a smaller form and later turns them back into queue
 * items. Taking only reads the queue, so it has to happen before the rows are removed. The items
 * come back without their old ids, and Queue::appendItems gives them new ones.
 */
#include "core/queue/clearedrows.h"

#include "core/queue/queue.h"

#include <utility>

namespace tovana {

void ClearedRows::take(const Queue &queue)
{
    clear();
    int kept = 0;
    // Counted first so that the reserve fits exactly and no spare capacity stays allocated while
    // the rows are kept.
    for (int row = 0; row < queue.count(); ++row)
        kept += canRemove(queue.at(row).status) ? 1 : 0;
    rows.reserve(std::size_t(kept));
    for (int row = 0; row < queue.count(); ++row) {
        const QueueItem &item = queue.at(row);
        if (!canRemove(item.status))
            continue;
        // Filled by position: the order must follow the fields of Row. The nullptr stands in the
        // place of ownSettings, set below only for rows that have their own.
        Row kept{item.path,   item.name,        item.subfolder,    item.failureLog, item.skipNote,
                 item.output, item.watchFolder, item.outputFolder, item.subtitle,   nullptr,
                 item.size,   item.status,      item.percent};
        if (item.ownSettings)
            kept.ownSettings = std::make_shared<const ConversionSettings>(*item.ownSettings);
        rows.push_back(std::move(kept));
    }
}

QList<QueueItem> ClearedRows::takeItems()
{
    QList<QueueItem> items;
    items.reserve(qsizetype(rows.size()));
    for (Row &row : rows) {
        QueueItem item;
        item.path = std::move(row.path);
        item.name = std::move(row.name);
        item.subfolder = std::move(row.subfolder);
        item.failureLog = std::move(row.failureLog);
        item.skipNote = std::move(row.skipNote);
        item.output = std::move(row.output);
        item.watchFolder = std::move(row.watchFolder);
        item.outputFolder = std::move(row.outputFolder);
        item.subtitle = std::move(row.subtitle);
        if (row.ownSettings)
            item.ownSettings = *row.ownSettings;
        item.size = row.size;
        item.status = row.status;
        item.percent = row.percent;
        items << std::move(item);
    }
    // The strings were moved out above, so the emptied rows must go too, or a second call would
    // return blank items.
    clear();
    return items;
}

} // namespace tovana
