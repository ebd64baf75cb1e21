/*
 * Opens the queue's context menu and carries out the action picked there. showRowMenu gathers what
 * the menu may offer into a RowMenuState, waits for runRowMenu to return one RowAction and passes
 * it to the matching method. Editing settings and choosing a subtitle keep item ids rather than
 * rows across a dialog or a probe, because the queue can change meanwhile. A subtitle takes two
 * steps: chooseSubtitleTrack makes sure the file has been probed, then pickSubtitle asks and
 * stores the answer.
 */
#include "gui/window/mainwindow.h"

#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "core/queue/subtitlechoices.h"
#include "gui/desktop/filemanager.h"
#include "gui/queue/failurelogdialog.h"
#include "gui/queue/queueview.h"
#include "gui/queue/rowmenu.h"
#include "gui/settings/filesettingsdialog.h"
#include "gui/settings/settingspanel.h"

#include <QInputDialog>
#include <QTableView>
#include <algorithm>

namespace tovana {

void MainWindow::showRowMenu(const QPoint &pos)
{
    QTableView *table = queueView->table();
    const QModelIndex cell = table->indexAt(pos);
    RowMenuState state;
    state.hasSelection = !queueView->selectedRows().isEmpty();
    // The log and activity entries follow the row under the pointer, the remaining flags the
    // selection. Off the rows, Waiting stands in, so no log is offered.
    const QueueStatus under =
        cell.isValid() ? queueModel->at(cell.row()).status : QueueStatus::Waiting;
    state.offerLog = under == QueueStatus::Failed || under == QueueStatus::Canceled;
    state.logOfCancel = under == QueueStatus::Canceled;
    const QString underPath = cell.isValid() ? queueModel->at(cell.row()).path : QString();
    // The empty path is ruled out first, so a click beside the rows cannot match an activity entry
    // without an input.
    state.offerActivity = !underPath.isEmpty() &&
                          std::any_of(activity.cbegin(), activity.cend(),
                                      [&](const ActivityEntry &e) { return e.input == underPath; });
    // One fitting row is enough: with a Done row among two Waiting ones, encoding again is offered
    // for the selection.
    for (int row : queueView->selectedRows()) {
        const QueueItem &item = queueModel->at(row);
        state.hasOwnSettings = state.hasOwnSettings || item.ownSettings.has_value();
        state.offerEncodeAgain = state.offerEncodeAgain || item.status == QueueStatus::Done ||
                                 item.status == QueueStatus::Skipped;
    }
    // An invalid cell has row -1, which showFailureLog turns away.
    const int logRow = cell.row();

    // `pos` is in viewport coordinates, as indexAt needs, so the viewport maps it to the screen
    // too.
    switch (runRowMenu(this, table->viewport()->mapToGlobal(pos), state)) {
    case RowAction::AddFiles:
        addFiles();
        break;
    case RowAction::PerFileSettings:
        editOwnSettings();
        break;
    case RowAction::ClearOwnSettings:
        for (int row : queueView->selectedRows())
            queueModel->setOwnSettings(queueModel->at(row).id, std::nullopt);
        break;
    case RowAction::ChooseSubtitle:
        chooseSubtitleTrack();
        break;
    case RowAction::ShowLog:
        showFailureLog(logRow);
        break;
    case RowAction::EncodeAgain:
        encodeAgain();
        break;
    case RowAction::ShowActivity:
        showActivity(underPath);
        break;
    case RowAction::MoveUp:
        moveSelected(-1);
        break;
    case RowAction::MoveDown:
        moveSelected(+1);
        break;
    case RowAction::Reveal:
        showSelectedInFileManager();
        break;
    case RowAction::Remove:
        removeSelected();
        break;
    case RowAction::RemoveCompleted:
        removeCompleted();
        break;
    case RowAction::RemoveAll:
        clearQueue();
        break;
    case RowAction::None:
        break;
    }
}

void MainWindow::editOwnSettings()
{
    // The dialog below runs its own event loop, in which rows can move; ids still name the same
    // files afterwards.
    QList<quint64> ids;
    QStringList names;
    for (int row : queueView->selectedRows()) {
        ids << queueModel->at(row).id;
        names << queueModel->at(row).name;
    }
    if (ids.isEmpty())
        return;
    // From the first file's own settings, or the panel's for a file that has none yet.
    const QueueItem *first = queueModel->find(ids.first());
    FileSettingsDialog dialog(first->ownSettings.value_or(settingsPanel->settings()), names,
                              *settingsPanel, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // One result goes to each chosen file. With three files, the second and third lose their own
    // earlier values, though the dialog opened with the first file's.
    const ConversionSettings chosen = dialog.settings();
    for (quint64 id : ids)
        queueModel->setOwnSettings(id, chosen);
}

void MainWindow::showFailureLog(int row)
{
    // Row -1 comes from a click beside the rows; the upper bound covers a queue that shrank while
    // the menu was open.
    if (row < 0 || row >= queueModel->count())
        return;
    const QueueItem &item = queueModel->at(row);
    FailureLogDialog dialog(item.name, item.failureLog, this);
    if (item.status == QueueStatus::Canceled)
        dialog.setWindowTitle(QStringLiteral("로그 — ") + item.name); // no failure to explain
    dialog.exec();
}

void MainWindow::encodeAgain()
{
    // The ids are complete before requeue touches the model, so a change of rows there cannot
    // upset the walk.
    QList<quint64> ids;
    for (int row : queueView->selectedRows())
        ids << queueModel->at(row).id;
    queueModel->requeue(ids);
    updateQueueState();
}

void MainWindow::showSelectedInFileManager()
{
    const QList<int> rows = queueView->selectedRows();
    if (!rows.isEmpty())
        showInFileManager(queueModel->at(rows.first()).path);
}

void MainWindow::chooseSubtitleTrack()
{
    const QList<int> rows = queueView->selectedRows();
    if (rows.isEmpty())
        return;
    const QueueItem &item = queueModel->at(rows.first());
    const quint64 id = item.id;
    // Any state but Pending goes straight to the dialog, whatever the probe found.
    if (item.probe != ProbeState::Pending) {
        pickSubtitle(id);
        return;
    }
    // The streams come from the file's probe: bring it forward and ask once it is in.
    auto *connection = new QMetaObject::Connection;
    *connection =
        connect(mediaProbe, &MediaProbe::finished, this, [this, id, connection](quint64 done) {
            // The signal comes for other files too; only the one asked about may open the dialog.
            if (done != id)
                return;
            // The handle is on the heap because connect returns it only after the lambda has
            // captured the pointer. Disconnecting before the dialog opens keeps a later probe of
            // the same file from asking again.
            disconnect(*connection);
            delete connection;
            pickSubtitle(id);
        });
    // A file already waiting is not queued twice, only moved forward.
    if (!mediaProbe->isPending(id))
        mediaProbe->enqueue(id, item.path);
    mediaProbe->prioritise({id});
}

void MainWindow::pickSubtitle(quint64 id)
{
    // The file may have left the queue while its probe was awaited.
    const QueueItem *item = queueModel->find(id);
    if (!item)
        return;
    // Copies, since the same streams and path must both build the texts and decode the pick after
    // the dialog, when `item` may no longer be valid.
    const QList<SubtitleStream> streams = item->media.subtitles;
    const QString externalPath = item->subtitle.path;
    const QStringList choices = subtitleChoiceTexts(streams, externalPath);
    bool ok = false;
    const QString picked = QInputDialog::getItem(
        this, QStringLiteral("자막 선택"),
        QStringLiteral("'%1'에 입힐 자막을 고르세요. (영상에 하드섭)").arg(item->name), choices, 0,
        false, &ok);
    // Looked up again because the queue can change while the dialog is open, which would leave the
    // old pointer dangling.
    if (!ok || !(item = queueModel->find(id)))
        return;
    const SubtitleChoice choice = subtitleChoiceFor(picked, streams, externalPath);
    if (choice.kind == SubtitleChoice::Invalid)
        return;
    queueModel->setSubtitle(id, withSubtitleChoice(item->subtitle, choice));
    if (choice.kind == SubtitleChoice::External) {
        // Burning the side-car is the panel's global switch.
        ConversionSettings s = settingsPanel->settings();
        s.subBurn = true;
        settingsPanel->setSettings(s);
    }
}

} // namespace tovana
