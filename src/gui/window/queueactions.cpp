#include "app/mainwindow.h"

#include "app/constants.h"
#include "app/queuerow.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <algorithm>

namespace tovana {

namespace {

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QString videoFileFilter()
{
    QStringList patterns;
    for (const QString &ext : videoExtensions)
        patterns << QStringLiteral("*.") + ext;
    return QStringLiteral("영상 파일 (") + patterns.join(QLatin1Char(' ')) +
           QStringLiteral(");;모든 파일 (*.*)");
}

} // namespace

void MainWindow::addFiles()
{
    const QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("영상 파일 선택"),
                                                            QString(), videoFileFilter());
    for (const QString &path : paths)
        addPath(path);
}

void MainWindow::addFolder()
{
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("폴더 선택"),
                                                          QString(), QFileDialog::ShowDirsOnly);
    if (!dir.isEmpty())
        addPath(dir);
}

void MainWindow::addPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        const QDir folder(path);
        QFileInfoList videos = folder.entryInfoList(QDir::Files, QDir::Name);
        videos.erase(std::remove_if(videos.begin(), videos.end(),
                                    [](const QFileInfo &entry) {
                                        return !videoExtensions.contains(entry.suffix().toLower());
                                    }),
                     videos.end());
        if (videos.isEmpty())
            return;
        // One listing for the side-car search and one insertion for all rows keep large
        // folders quick.
        QSet<QString> names;
        const QStringList all = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        for (const QString &name : all)
            names.insert(folderNameKey(name));
        const int first = queueTable->rowCount();
        queueTable->setRowCount(first + int(videos.size()));
        for (int i = 0; i < videos.size(); ++i) {
            const QString video = videos[i].absoluteFilePath();
            fillQueueRow(first + i, videos[i], findSideCarSubtitles(video, names));
        }
        updateQueueState();
        return;
    }
    if (info.isFile() && videoExtensions.contains(info.suffix().toLower())) {
        const int row = queueTable->rowCount();
        queueTable->insertRow(row);
        fillQueueRow(row, info, findSideCarSubtitles(path));
        updateQueueState();
    }
}

void MainWindow::fillQueueRow(int row, const QFileInfo &info, const SideCarSubtitles &sideCars)
{
    queueTable->setItem(row, StatusColumn, centredItem(QStringLiteral("대기")));
    auto *name = new QTableWidgetItem(info.fileName());
    name->setToolTip(info.absoluteFilePath());
    queueTable->setItem(row, NameColumn, name);
    for (int column : {CodecColumn, ResolutionColumn, LengthColumn})
        queueTable->setItem(row, column, centredItem(QStringLiteral("-")));
    queueTable->setItem(row, SizeColumn, centredItem(sizeText(info.size())));

    QTableWidgetItem *subtitle;
    if (sideCars.extensions.isEmpty()) {
        subtitle = centredItem(QStringLiteral("없음"));
        subtitle->setForeground(mutedColor);
    } else {
        subtitle = centredItem(sideCars.extensions.join(QStringLiteral(" · ")));
        subtitle->setForeground(doneColor);
        subtitle->setData(SubtitlePathRole, sideCars.firstPath);
        subtitle->setToolTip(QStringLiteral("자막 파일 감지됨: %1").arg(sideCars.firstPath));
    }
    queueTable->setItem(row, SubtitleColumn, subtitle);
    queueTable->setItem(row, ProgressColumn, centredItem(QStringLiteral("0%")));
}

void MainWindow::updateQueueState()
{
    const int n = queueTable ? queueTable->rowCount() : 0;
    if (queueStack)
        queueStack->setCurrentIndex(n > 0 ? 1 : 0);
    if (startButton)
        startButton->setEnabled(n > 0);
    if (progressBar) {
        progressBar->setValue(0);
        progressBar->setFormat(n < 1 ? QStringLiteral("대기 중")
                                     : QStringLiteral("%1개 파일 대기 중").arg(n));
    }
}

QList<int> MainWindow::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = queueTable->selectionModel()->selectedRows(0);
    for (const QModelIndex &index : selected)
        rows << index.row();
    return rows;
}

void MainWindow::moveSelected(int delta)
{
    if (batchRunning)
        return; // progress is addressed by row index until the batch ends
    const QList<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    const int row = rows.first();
    const int target = row + delta;
    if (target < 0 || target >= queueTable->rowCount())
        return;
    for (int column = 0; column < queueTable->columnCount(); ++column) {
        QTableWidgetItem *moving = queueTable->takeItem(row, column);
        QTableWidgetItem *other = queueTable->takeItem(target, column);
        queueTable->setItem(target, column, moving);
        queueTable->setItem(row, column, other);
    }
    queueTable->selectRow(target);
}

void MainWindow::removeSelected()
{
    if (batchRunning)
        return;
    QList<int> rows = selectedRows();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        queueTable->removeRow(row);
    updateQueueState();
}

void MainWindow::removeCompleted()
{
    if (batchRunning)
        return;
    for (int row = queueTable->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem *status = queueTable->item(row, StatusColumn);
        if (status && status->text() == QStringLiteral("완료"))
            queueTable->removeRow(row);
    }
    updateQueueState();
}

void MainWindow::clearQueue()
{
    if (batchRunning)
        return;
    queueTable->setRowCount(0);
    updateQueueState();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            addPath(path);
    }
}

} // namespace tovana
