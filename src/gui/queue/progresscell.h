#pragma once

#include <QStyledItemDelegate>

namespace tovana {

// The queue's "진행률" cell: its text, and under it a slim progress bar for rows that have a
// percentage (running, done, cancelled).
class ProgressCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Where the bar goes in a cell: under the text, which keeps the row's background.
    static QRect barRect(const QRect &cell);
};

} // namespace tovana
