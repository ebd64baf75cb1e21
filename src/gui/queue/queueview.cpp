/*
 * Switches between a drop hint and the queue's table as rows come and go. Data passes from the
 * queue through QueueTableModel to QueueColours, which adds the text colour, and on to the table
 * view. The models exist from the start, so their row signals can bring about the table when the
 * first file arrives. Calling table() or selectRow() makes it too, while selectedRows() does not.
 */
#include "gui/queue/queueview.h"

#include "core/queue/queue.h"
#include "gui/appearance/icons.h"
#include "gui/appearance/theme.h"
#include "gui/queue/progresscell.h"
#include "gui/queue/queuetablemodel.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace tovana {

// Plain falls through to an invalid QColor, which QueueColours::data turns into "no answer",
// leaving the text in the view's own colour.
QColor toneColour(Tone tone, bool dark)
{
    // Each keeps 4.5:1 against the table's rows of its look.
    switch (tone) {
    case Tone::Good:
        return dark ? QColor(120, 200, 100) : QColor(45, 122, 31);
    case Tone::Bad:
        return dark ? QColor(240, 110, 100) : QColor(198, 40, 40);
    case Tone::Muted:
        return dark ? QColor(168, 144, 90) : QColor(128, 112, 70);
    case Tone::Caution:
        return dark ? QColor(236, 160, 64) : QColor(166, 84, 0);
    case Tone::Plain:
        break;
    }
    return {};
}

QVariant QueueColours::data(const QModelIndex &index, int role) const
{
    if (role != Qt::ForegroundRole)
        return QIdentityProxyModel::data(index, role);
    // The tone travels as an int under ToneRole and is cast back here. The look is asked for at
    // each call, so no colour is stored that could go out of date.
    const QColor colour =
        toneColour(Tone(QIdentityProxyModel::data(index, ToneRole).toInt()), darkLookApplied());
    return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
}

QueueView::QueueView(Queue *queue, QWidget *parent) : QStackedWidget(parent), queue(queue)
{
    // Each part is made in its parent: one moved in after would be styled again.
    auto *hint = new QWidget(this);
    auto *hintLayout = new QVBoxLayout(hint);
    hintLayout->setAlignment(Qt::AlignCenter);
    auto *picture = new QLabel(hint);
    picture->setPixmap(renderAppIcon(96));
    picture->setAlignment(Qt::AlignCenter);
    hintLayout->addWidget(picture);
    hintLayout->addSpacing(10);
    auto *title = new QLabel(QStringLiteral("여기에 영상을 끌어다 놓으세요"), hint);
    title->setAlignment(Qt::AlignCenter);
    title->setProperty("tone", QStringLiteral("dropTitle"));
    hintLayout->addWidget(title);
    auto *subtitle =
        new QLabel(QStringLiteral("또는 상단의 파일 추가·폴더 추가 버튼을 누르세요"), hint);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setProperty("tone", QStringLiteral("dropHint"));
    hintLayout->addWidget(subtitle);

    auto *model = new QueueTableModel(queue, this);
    auto *colours = new QueueColours(this);
    colours->setSourceModel(model);
    shown = colours;

    // The hint goes in first and so has index 0, which followRowCount uses to return to it.
    addWidget(hint);
    setCurrentIndex(0);
    // Moves and changes inside rows leave the row count as it is, so these three signals are
    // enough.
    connect(model, &QAbstractItemModel::rowsInserted, this, &QueueView::followRowCount);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &QueueView::followRowCount);
    connect(model, &QAbstractItemModel::modelReset, this, &QueueView::followRowCount);
}

QTableView *QueueView::table()
{
    if (view)
        return view;
    view = new QTableView(this);
    view->setModel(shown);
    view->setAccessibleName(QStringLiteral("변환 목록"));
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
    // Indexed by QueueColumn. The 0 belongs to the name column, which stretches over the space
    // left and is skipped below.
    const int widths[QueueColumnCount] = {64, 0, 110, 104, 84, 84, 110, 96};
    for (int column = 0; column < QueueColumnCount; ++column) {
        if (column != NameColumn)
            view->setColumnWidth(column, widths[column]);
    }
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A view does not take ownership of its delegate; having the view as parent is what frees it.
    view->setItemDelegateForColumn(ProgressColumn, new ProgressCell(view));

    addWidget(view);
    // Tab reaches it where it does when it is made with the view: after the control before it.
    QWidget *before = previousInFocusChain();
    // Walks back through the focus chain to the nearest widget that Tab can reach, or stops at the
    // window if there is none.
    while (before != window() && !(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    QWidget::setTabOrder(before, view);
    // The tones are read while painting: a new look only needs a repaint.
    connect(LookNotifier::instance(), &LookNotifier::lookChanged, view->viewport(),
            qOverload<>(&QWidget::update));
    // Sent once, when the table is set up and `view` is stored, so a slot that calls table() gets
    // this same table.
    emit tableMade(view);
    return view;
}

void QueueView::followRowCount()
{
    // The first row makes the table here. Once made it is kept, hidden behind the hint while the
    // queue is empty.
    if (queue->count() > 0)
        setCurrentWidget(table());
    else
        setCurrentIndex(0);
}

QList<int> QueueView::selectedRows() const
{
    // No table means no selection, and asking must not create one.
    if (!view)
        return {};
    QList<int> rows;
    // Gives one index per fully selected row, in column 0, so no row is listed twice.
    const QModelIndexList selected = view->selectionModel()->selectedRows(0);
    for (const QModelIndex &index : selected)
        rows << index.row();
    return rows;
}

void QueueView::selectRow(int row)
{
    table()->selectRow(row);
}

} // namespace tovana
