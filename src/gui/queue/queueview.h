#pragma once

#include <QColor>
#include <QIdentityProxyModel>
#include <QList>
#include <QStackedWidget>

class QAbstractItemModel;
class QTableView;

namespace tovana {

class Queue;
enum class Tone;

// A tone's text colour in the light or dark look; invalid for plain text.
QColor toneColour(Tone tone, bool dark);

// The queue's tones as the text colours users know: done green, failed red, muted beige.
class QueueColours : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The queue area: the drop hint while the queue is empty, the queue's table otherwise. The table
// is made when first asked for or needed (a window's first picture with an empty queue does
// without it), in its place in the window's Tab order.
class QueueView : public QStackedWidget {
    Q_OBJECT

public:
    QueueView(Queue *queue, QWidget *parent = nullptr);

    QTableView *table();
    // Selected rows in the order the selection model lists them.
    QList<int> selectedRows() const;
    void selectRow(int row);

signals:
    // The table has just been made: the window hangs its menu and keys on it.
    void tableMade(QTableView *table);

private:
    void followRowCount();

    Queue *queue;
    QAbstractItemModel *shown = nullptr;
    QTableView *view = nullptr;
};

} // namespace tovana
