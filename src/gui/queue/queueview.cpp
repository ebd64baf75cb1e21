#include "gui/queue/queueview.h"

#include "core/queue/queuemodel.h"
#include "gui/appearance/icons.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace tovana {

QVariant QueueColours::data(const QModelIndex &index, int role) const
{
    if (role != Qt::ForegroundRole)
        return QIdentityProxyModel::data(index, role);
    switch (Tone(QIdentityProxyModel::data(index, ToneRole).toInt())) {
    case Tone::Good:
        return QBrush(QColor(45, 122, 31));
    case Tone::Bad:
        return QBrush(QColor(198, 40, 40));
    case Tone::Muted:
        return QBrush(QColor(168, 153, 112));
    case Tone::Plain:
        break;
    }
    return {};
}

QueueView::QueueView(QueueModel *model, QWidget *parent) : QStackedWidget(parent), model(model)
{
    auto *hint = new QWidget;
    auto *hintLayout = new QVBoxLayout(hint);
    hintLayout->setAlignment(Qt::AlignCenter);
    auto *picture = new QLabel;
    picture->setPixmap(renderAppIcon(96));
    picture->setAlignment(Qt::AlignCenter);
    hintLayout->addWidget(picture);
    hintLayout->addSpacing(10);
    auto *title = new QLabel(QStringLiteral("여기에 영상을 끌어다 놓으세요"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:800;color:#4a3b10;"));
    hintLayout->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("또는 상단의 파일 추가·폴더 추가 버튼을 누르세요"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("font-size:13px;color:#8a7a4a;"));
    hintLayout->addWidget(subtitle);

    auto *colours = new QueueColours(this);
    colours->setSourceModel(model);
    view = new QTableView;
    view->setModel(colours);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setSortingEnabled(false);
    view->setWordWrap(false);
    // Tab moves on to the next control; the arrow keys walk the rows.
    view->setTabKeyNavigation(false);
    QHeaderView *header = view->horizontalHeader();
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    const int widths[QueueColumnCount] = {64, 0, 110, 104, 84, 84, 110, 96};
    for (int column = 0; column < QueueColumnCount; ++column) {
        if (column != NameColumn)
            view->setColumnWidth(column, widths[column]);
    }
    view->setContextMenuPolicy(Qt::CustomContextMenu);

    addWidget(hint);
    addWidget(view);
    setCurrentIndex(0);
    connect(model, &QAbstractItemModel::rowsInserted, this, &QueueView::followRowCount);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &QueueView::followRowCount);
    connect(model, &QAbstractItemModel::modelReset, this, &QueueView::followRowCount);
}

void QueueView::followRowCount()
{
    setCurrentIndex(model->count() > 0 ? 1 : 0);
}

QList<int> QueueView::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = view->selectionModel()->selectedRows(0);
    for (const QModelIndex &index : selected)
        rows << index.row();
    return rows;
}

void QueueView::selectRow(int row)
{
    view->selectRow(row);
}

} // namespace tovana
