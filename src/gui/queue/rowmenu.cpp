#include "app/mainwindow.h"

#include "app/filemanager.h"
#include "app/queuerow.h"
#include "appearance/icons.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tovana {

void MainWindow::showRowMenu(const QPoint &pos)
{
    const bool hasSelection = !selectedRows().isEmpty();
    const QModelIndex cell = queueTable->indexAt(pos);
    const QTableWidgetItem *status =
        cell.isValid() ? queueTable->item(cell.row(), StatusColumn) : nullptr;
    const bool offerLog = status && status->text() == QStringLiteral("실패");
    const int logRow = cell.row();
    // Rows must not move or go while a batch runs, so that progress never lands on another
    // file's row.
    const bool rowEditsAllowed = !batchRunning;

    QMenu menu(this);
    QAction *addAction =
        menu.addAction(QIcon(iconPath("file-plus")), QStringLiteral("파일 추가..."));
    connect(addAction, &QAction::triggered, this, &MainWindow::addFiles);
    menu.addSeparator();
    QAction *perFile = menu.addAction(QStringLiteral("이 파일만 인코딩 설정..."));
    QAction *subtitle = menu.addAction(QStringLiteral("자막 선택 (내장·외부)..."));
    QAction *log = offerLog ? menu.addAction(QStringLiteral("실패 원인 보기 (로그)...")) : nullptr;
    menu.addSeparator();
    QAction *up = menu.addAction(QIcon(iconPath("chevron-up")), QStringLiteral("위로"));
    QAction *down = menu.addAction(QIcon(iconPath("chevron-down")), QStringLiteral("아래로"));
    QAction *reveal = menu.addAction(QStringLiteral("탐색기에서 위치 열기"));
    menu.addSeparator();
    QAction *remove = menu.addAction(QIcon(iconPath("trash")), QStringLiteral("선택 제거"));
    QAction *removeDone = menu.addAction(QStringLiteral("완료된 파일 목록에서 제거"));
    QAction *removeAll = menu.addAction(QStringLiteral("모두 제거"));

    for (QAction *a : {perFile, subtitle, up, down, reveal, remove})
        a->setEnabled(hasSelection);
    for (QAction *a : {up, down, remove, removeDone, removeAll})
        a->setEnabled(a->isEnabled() && rowEditsAllowed);

    QAction *chosen = menu.exec(queueTable->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == perFile) {
        QMessageBox::information(
            this, QStringLiteral("Tovana"),
            QStringLiteral("파일별 개별 인코딩 설정은 다음 업데이트에서 제공됩니다."),
            QMessageBox::Ok, QMessageBox::NoButton);
    } else if (chosen == subtitle) {
        chooseSubtitleTrack();
    } else if (log && chosen == log) {
        showFailureLog(logRow);
    } else if (chosen == up) {
        moveSelected(-1);
    } else if (chosen == down) {
        moveSelected(+1);
    } else if (chosen == reveal) {
        showSelectedInFileManager();
    } else if (chosen == remove) {
        removeSelected();
    } else if (chosen == removeDone) {
        removeCompleted();
    } else if (chosen == removeAll) {
        clearQueue();
    }
}

void MainWindow::showFailureLog(int row)
{
    const QTableWidgetItem *status = queueTable->item(row, StatusColumn);
    const QTableWidgetItem *name = queueTable->item(row, NameColumn);
    const QString log = status ? status->data(FailureLogRole).toString() : QString();

    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("실패 원인 — ") + (name ? name->text() : QString()));
    dialog.resize(760, 440);
    auto *layout = new QVBoxLayout(&dialog);
    auto *hint =
        new QLabel(QStringLiteral("ffmpeg 로그입니다. 아래쪽에 원인이 적혀 있는 경우가 많습니다."));
    hint->setStyleSheet(QStringLiteral("color:#8a7a4a;"));
    layout->addWidget(hint);
    auto *text = new QPlainTextEdit(log.isEmpty() ? QStringLiteral("(로그 없음)") : log);
    text->setReadOnly(true);
    text->setStyleSheet(QStringLiteral("font-family:Consolas,monospace;font-size:12px;"));
    text->moveCursor(QTextCursor::End);
    layout->addWidget(text, 1);
    // The view has its final size only once shown: bring the last lines into view then.
    QTimer::singleShot(0, text, &QPlainTextEdit::ensureCursorVisible);
    auto *close = new QPushButton(QStringLiteral("닫기"));
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog.exec();
}

void MainWindow::showSelectedInFileManager()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const QTableWidgetItem *name = queueTable->item(rows.first(), NameColumn);
    if (name && !name->toolTip().isEmpty())
        showInFileManager(name->toolTip());
}

} // namespace tovana
