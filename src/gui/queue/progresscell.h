#pragma once

#include <QStyledItemDelegate>

namespace tovana {

// The queue's "진행률" cell as a progress bar with its text, drawn by the style, for rows that
// have a percentage (running, done, cancelled); other rows keep their text.
class ProgressCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace tovana
