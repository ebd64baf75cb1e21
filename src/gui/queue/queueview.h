#pragma once

#include <QColor>
#include <QIdentityProxyModel>
#include <QList>
#include <QStackedWidget>

class QTableView;

namespace tovana {

class QueueModel;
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

// The queue area: the drop hint while the queue is empty, the queue table otherwise.
class QueueView : public QStackedWidget {
    Q_OBJECT

public:
    QueueView(QueueModel *model, QWidget *parent = nullptr);

    QTableView *table() const { return view; }
    // Selected rows in the order the selection model lists them.
    QList<int> selectedRows() const;
    void selectRow(int row);

private:
    void followRowCount();

    QueueModel *model;
    QTableView *view = nullptr;
};

} // namespace tovana
