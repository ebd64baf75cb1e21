#include "gui/window/mainwindow.h"

#include "core/media/mediaprobe.h"
#include "core/queue/queuemodel.h"
#include "core/queue/subtitlechoices.h"
#include "gui/desktop/filemanager.h"
#include "gui/queue/failurelogdialog.h"
#include "gui/queue/queueview.h"
#include "gui/queue/rowmenu.h"
#include "gui/settings/filesettingsdialog.h"
#include "gui/settings/settingspanel.h"

#include <QInputDialog>
#include <QTableView>

namespace tovana {

void MainWindow::showRowMenu(const QPoint &pos)
{
    QTableView *table = queueView->table();
    const QModelIndex cell = table->indexAt(pos);
    RowMenuState state;
    state.hasSelection = !queueView->selectedRows().isEmpty();
    state.offerLog = cell.isValid() && queueModel->at(cell.row()).status == QueueStatus::Failed;
    for (int row : queueView->selectedRows())
        state.hasOwnSettings = state.hasOwnSettings || queueModel->at(row).ownSettings.has_value();
    const int logRow = cell.row();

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
    const ConversionSettings chosen = dialog.settings();
    for (quint64 id : ids)
        queueModel->setOwnSettings(id, chosen);
}

void MainWindow::showFailureLog(int row)
{
    if (row < 0 || row >= queueModel->count())
        return;
    const QueueItem &item = queueModel->at(row);
    FailureLogDialog dialog(item.name, item.failureLog, this);
    dialog.exec();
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
    if (item.probe != ProbeState::Pending) {
        pickSubtitle(id);
        return;
    }
    // The streams come from the file's probe: bring it forward and ask once it is in.
    auto *connection = new QMetaObject::Connection;
    *connection =
        connect(mediaProbe, &MediaProbe::finished, this, [this, id, connection](quint64 done) {
            if (done != id)
                return;
            disconnect(*connection);
            delete connection;
            pickSubtitle(id);
        });
    if (!mediaProbe->isPending(id))
        mediaProbe->enqueue(id, item.path);
    mediaProbe->prioritise({id});
}

void MainWindow::pickSubtitle(quint64 id)
{
    const QueueItem *item = queueModel->find(id);
    if (!item)
        return;
    const QList<SubtitleStream> streams = item->media.subtitles;
    const QString externalPath = item->subtitle.path;
    const QStringList choices = subtitleChoiceTexts(streams, externalPath);
    bool ok = false;
    const QString picked = QInputDialog::getItem(
        this, QStringLiteral("자막 선택"),
        QStringLiteral("'%1'에 입힐 자막을 고르세요. (영상에 하드섭)").arg(item->name), choices, 0,
        false, &ok);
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
