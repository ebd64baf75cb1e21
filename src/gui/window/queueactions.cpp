/*
 * Brings files into the queue and takes them out again. Paths from the dialogs and from drops meet
 * in addPaths(), which scans them at once or on a thread; either way queueFound() then filters out
 * files already queued and insertFoundRows() feeds the rest to the model a part per event loop
 * turn. Between turns foundRows and foundRowIds run in parallel, and their first foundRowsIn
 * entries are already in the model. Code that adds to or clears the queue calls finishStartup()
 * first, so the kept rows are in place before it acts. clearQueue() leaves the removed rows in
 * cleared, from which undoClear() puts them back.
 */
#include "gui/window/mainwindow.h"

#include "core/common/constants.h"
#include "core/common/dialogfolders.h"
#include "core/common/freedmemory.h"
#include "core/engine/outputnames.h"
#include "core/queue/newfiles.h"
#include "core/queue/queue.h"
#include "core/queue/queuefiles.h"
#include "gui/batch/batchcontroller.h"
#include "gui/queue/queueview.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <utility>

namespace tovana {

namespace {

// Expects extensions without their dot: "mp4" and "mkv" become "*.mp4 *.mkv", the form a Qt name
// filter takes between its brackets.
QString patternsOf(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    return patterns.join(QLatin1Char(' '));
}

QString videoFileFilter()
{
    return QStringLiteral("영상 파일 (%1);;오디오 파일 (%2);;모든 파일 (*.*)")
        .arg(patternsOf(videoExtensions), patternsOf(audioExtensions));
}

} // namespace

void MainWindow::addFiles()
{
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, QStringLiteral("영상 파일 선택"), dialogStartFolder(DialogPurpose::AddFiles),
        videoFileFilter());
    if (paths.isEmpty())
        return;
    // The first file stands for the whole selection. A cancelled dialog has returned above and
    // leaves the remembered folder alone.
    rememberDialogFolder(DialogPurpose::AddFiles, QFileInfo(paths.first()).absolutePath());
    addPaths(paths);
}

void MainWindow::addFolder()
{
    // Qt's own dialog, which takes the "하위 폴더 포함" box below its fields.
    QFileDialog dialog(this, QStringLiteral("폴더 선택"),
                       dialogStartFolder(DialogPurpose::AddFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    auto *subfolders = new QCheckBox(QStringLiteral("하위 폴더 포함"), &dialog);
    subfolders->setObjectName(QStringLiteral("includeSubfolders"));
    subfolders->setChecked(includeSubfolders());
    // Qt's own dialog lays itself out in a grid; the box goes into a new last row across all its
    // columns.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(subfolders, grid->rowCount(), 0, 1, grid->columnCount());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Has to be stored before addPath() is called, because addPaths() reads the choice from there
    // and not from this box.
    rememberIncludeSubfolders(subfolders->isChecked());
    const QString dir = dialog.selectedFiles().constFirst();
    // Next time the chosen folder shows among its neighbours.
    rememberDialogFolder(DialogPurpose::AddFolder, QFileInfo(dir).absolutePath());
    addPath(dir);
}

void MainWindow::addPath(const QString &path)
{
    addPaths({path});
}

void MainWindow::addPaths(const QStringList &paths)
{
    // Read once here and copied into the scan with the paths, so the scan touches nothing of the
    // window and can run on either thread.
    const bool subfolders = includeSubfolders();
    const auto scan = [paths, subfolders] {
        FoundFiles found;
        for (const QString &path : paths) {
            int leftOut = 0;
            found.files += queueFilesFor(path, &leftOut, subfolders);
            found.unreadable += leftOut;
        }
        return found;
    };
    // One folder among the paths sends all of them to the thread, which keeps their order. With
    // subfolders off, even a folder is scanned at once.
    const bool tree = subfolders && std::any_of(paths.cbegin(), paths.cend(), [](const QString &p) {
                          return QFileInfo(p).isDir();
                      });
    if (!tree) {
        queueFound(paths, scan());
        return;
    }
    // A library's tree takes seconds to read: the window goes on meanwhile. What tells the new
    // files from those queued already is worked out there too.
    statusBar()->showMessage(QStringLiteral("하위 폴더까지 읽는 중..."));
    // The model belongs to the GUI thread, so the reader gets a copy of the queued paths.
    QStringList queuedPaths;
    queuedPaths.reserve(queueModel->count());
    for (int row = 0; row < queueModel->count(); ++row)
        queuedPaths << queueModel->at(row).path;
    // The window may be closed while the reader runs. The pointer is looked at only in the call
    // posted back to the GUI thread, where the window is also destroyed.
    QPointer<MainWindow> self(this);
    QThread *reader = QThread::create([self, paths, scan, queuedPaths] {
        FoundFiles found = scan();
        QStringList foundPaths;
        foundPaths.reserve(found.files.size());
        for (const QueueFile &file : std::as_const(found.files))
            foundPaths << file.path;
        // One identity per file in the same order; queueFound() passes both lists on together.
        found.ids = fileIdentities(foundPaths);
        const QStringList queuedIds = fileIdentities(queuedPaths);
        found.queuedIds.reserve(queuedPaths.size());
        for (qsizetype i = 0; i < queuedPaths.size(); ++i)
            found.queuedIds.insert(queuedPaths.at(i), queuedIds.at(i));
        // Posted to the application rather than to the window, which may be gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [self, paths, found = std::move(found)] {
                if (self)
                    self->queueFound(paths, found);
            },
            Qt::QueuedConnection);
    });
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    reader->start(QThread::LowPriority);
}

// Runs on the GUI thread for both kinds of scan. With an immediate scan, ids and queuedIds are
// empty and the identities are worked out here.
void MainWindow::queueFound(const QStringList &paths, const FoundFiles &found)
{
    // The kept rows come first, and a file among them is not queued twice.
    finishStartup();
    // The box is for a single file given directly. An unreadable name found inside a folder, or
    // among several paths, goes into the status bar note below.
    if (found.unreadable == 1 && paths.size() == 1 && !QFileInfo(paths.first()).isDir()) {
        QMessageBox::warning(
            this, QStringLiteral("Tovana"),
            QStringLiteral("이 파일은 이름을 읽을 수 없어 추가하지 못했습니다.\n%1\n\n"
                           "이름에 UTF-8로 읽을 수 없는 글자가 있습니다. 파일 이름을 "
                           "바꾼 뒤 다시 추가하세요.")
                .arg(QDir::toNativeSeparators(paths.first())));
        return;
    }
    QStringList notes;
    if (!found.files.isEmpty()) {
        // Files still going in count as queued.
        QSet<QString> queued(foundRowIds.cbegin() + foundRowsIn, foundRowIds.cend());
        queued.reserve(queueModel->count() + queued.size());
        FolderIdentities folders;
        // Rows that joined the queue while the reader ran are not in queuedIds, so their identity
        // is worked out now. Leaving them out would let the same file in twice.
        for (int row = 0; row < queueModel->count(); ++row) {
            const QString &path = queueModel->at(row).path;
            const auto known = found.queuedIds.constFind(path);
            queued.insert(known != found.queuedIds.cend() ? *known
                                                          : fileIdentity(path, {}, &folders));
        }
        FilesToAdd adding = found.ids.isEmpty()
                                ? withoutQueued(found.files, std::move(queued))
                                : withoutQueued(found.files, found.ids, std::move(queued));
        // Counted before the list is moved away on the next line.
        const qsizetype added = adding.files.size();
        foundRows.append(std::move(adding.files));
        foundRowIds.append(std::move(adding.ids));
        queueModel->reserve(foundRows.size() - foundRowsIn);
        // The first part goes in at once, so small additions are complete when this returns.
        insertFoundRows(foundRowsPerTurn);
        if (const QString note = addedFilesText(int(added), adding.alreadyQueued); !note.isEmpty())
            notes << note;
    }
    if (found.unreadable > 0)
        notes << QStringLiteral("이름을 읽을 수 없는 파일 %1개는 추가하지 못했습니다 (UTF-8이 아닌 "
                                "이름). 이름을 바꾼 뒤 다시 추가하세요.")
                     .arg(found.unreadable);
    if (!notes.isEmpty())
        statusBar()->showMessage(notes.join(QLatin1Char(' ')), found.unreadable > 0 ? 10000 : 8000);
}

// With 5000 files found and 2000 per turn, the parts are 2000, 2000 and 1000; the last one empties
// the lists and posts no further turn.
void MainWindow::insertFoundRows(qsizetype most)
{
    // Each part is one insertion of the table; between parts the window paints and answers.
    const qsizetype count = std::min(most, foundRows.size() - foundRowsIn);
    if (count > 0) {
        queueModel->append(foundRows.mid(foundRowsIn, count));
        foundRowsIn += count;
    }
    if (foundRowsIn == foundRows.size()) {
        foundRows.clear();
        foundRowIds.clear();
        foundRowsIn = 0;
    } else if (!foundRowsNext) {
        // Keeps a single turn posted at a time. Files found meanwhile are appended to the same
        // lists and go in with the turns already running.
        foundRowsNext = true;
        // The lists may have been emptied by clearQueue() or putWholeQueueIn() before this fires;
        // the count is then 0 and nothing is inserted.
        QTimer::singleShot(0, this, [this] {
            foundRowsNext = false;
            insertFoundRows(foundRowsPerTurn);
        });
    }
}

void MainWindow::putWholeQueueIn()
{
    finishStartup();
    // The limit is cut down to what is left, so all waiting files go in as one insertion. A turn
    // still posted finds nothing to do.
    insertFoundRows(std::numeric_limits<qsizetype>::max());
}

void MainWindow::updateQueueState()
{
    batch->showQueueState();
}

// Moves a single selected row only. The selection follows when the model accepts the move, so
// repeated moves carry on with the same file.
void MainWindow::moveSelected(int delta)
{
    const QList<int> rows = queueView->selectedRows();
    if (rows.size() != 1)
        return;
    if (queueModel->move(rows.first(), delta))
        queueView->selectRow(rows.first() + delta);
}

void MainWindow::removeSelected()
{
    reportKeptRunning(queueModel->remove(queueView->selectedRows()));
}

void MainWindow::removeCompleted()
{
    queueModel->removeCompleted();
}

void MainWindow::clearQueue()
{
    // Kept rows still being read must come in first, or they would appear in the queue after it
    // was cleared.
    finishStartup();
    // Found files not in yet go with the rest.
    foundRows.clear();
    foundRowIds.clear();
    foundRowsIn = 0;
    // Filled before clear() empties the model, and held locally at first: if nothing was taken,
    // the function returns below and an earlier clear can still be undone.
    ClearedRows taken;
    taken.take(*queueModel);
    const int running = queueModel->clear();
    reportKeptRunning(running);
    // What held the rows goes with them, the last batch's plan too, and so do their pages: a
    // window kept large forks every ffmpeg of the next batch more slowly.
    batch->forgetEnded();
    QTimer::singleShot(0, this, [] { returnFreedMemory(); });
    if (taken.isEmpty())
        return;
    cleared = std::move(taken);
    undoAction->setEnabled(true);
    offerUndo(true);
    // With files still running, the message from reportKeptRunning() stays up instead of being
    // replaced.
    if (running == 0)
        statusBar()->showMessage(
            QStringLiteral("파일 %1개를 목록에서 제거했습니다.").arg(cleared.size()), undoShownMs);
}

// Shows or hides the button only; undoAction is left as it is, so the shortcut outlives the
// button. removeWidget() hides the button without deleting it, which is why showing it again needs
// show().
void MainWindow::offerUndo(bool shown)
{
    if (shown) {
        statusBar()->addPermanentWidget(undoButton);
        undoButton->show();
        undoTimer->start(undoShownMs);
    } else {
        undoTimer->stop();
        statusBar()->removeWidget(undoButton);
    }
}

void MainWindow::undoClear()
{
    if (cleared.isEmpty())
        return;
    // Files added since are not queued twice; the others come back as they were.
    QSet<QString> queued;
    for (int row = 0; row < queueModel->count(); ++row)
        queued.insert(fileIdentity(queueModel->at(row).path));
    // A batch that had a row planned dropped its partial output with it: none comes back.
    QList<QueueItem> back;
    // If 10 files were cleared and 2 of them have been added again since, 8 come back, behind the
    // rows now in the queue, and the message says 8.
    for (QueueItem &item : cleared.takeItems()) {
        if (!queued.contains(fileIdentity(item.path)))
            back << std::move(item);
    }
    // The cleared rows have been handed out, so there is nothing left for a second undo.
    undoAction->setEnabled(false);
    offerUndo(false);
    queueModel->appendItems(back);
    statusBar()->showMessage(QStringLiteral("제거한 파일 %1개를 되돌렸습니다.").arg(back.size()),
                             5000);
}

void MainWindow::reportKeptRunning(int running)
{
    if (running > 0)
        statusBar()->showMessage(
            QStringLiteral("인코딩 중인 파일 %1개는 끝난 뒤에 제거할 수 있습니다.").arg(running),
            5000);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts any URLs; dropEvent() then leaves out those that are not local files, for which
    // toLocalFile() gives an empty string.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QStringList paths;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        if (const QString path = url.toLocalFile(); !path.isEmpty())
            paths << path;
    }
    addPaths(paths);
}

} // namespace tovana
