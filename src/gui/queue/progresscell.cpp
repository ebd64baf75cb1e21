#include "gui/queue/progresscell.h"

#include "gui/queue/queuetablemodel.h"

#include <QPainter>
#include <algorithm>

namespace tovana {

void ProgressCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // The cell's text as every other cell draws it, in its row's colours.
    QStyledItemDelegate::paint(painter, option, index);
    const QVariant percent = index.data(PercentRole);
    if (!percent.isValid())
        return;
    // A slim bar under the text, so the text keeps the row's background behind it.
    const QRect track = barRect(option.rect);
    const QColor text = option.palette.color(QPalette::Text);
    QColor groove = text;
    groove.setAlpha(50);
    const int filled = track.width() * std::clamp(percent.toInt(), 0, 100) / 100;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(groove);
    painter->drawRoundedRect(track, 2, 2);
    if (filled > 0) {
        painter->setBrush(option.palette.color(QPalette::Highlight));
        painter->drawRoundedRect(QRect(track.topLeft(), QSize(filled, track.height())), 2, 2);
    }
    painter->restore();
}

QRect ProgressCell::barRect(const QRect &cell)
{
    return QRect(cell.left() + 8, cell.bottom() - 5, std::max(cell.width() - 16, 0), 4);
}

} // namespace tovana
