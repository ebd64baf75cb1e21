/*
 * Asks which subtitle to burn into the first selected row's video and records the answer in that
 * row's subtitle cell. The name cell's tool tip is the path probed for streams. The subtitle cell
 * holds the side-car's path, an off flag and a stream index under separate roles, and its text is
 * set to match.
 */
#include "app/mainwindow.h"

#include "app/queuerow.h"
#include "engine/subtitlechoices.h"
#include "engine/tools.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QTabWidget>
#include <QTableWidget>

namespace tovana {

void MainWindow::chooseSubtitleTrack()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    const QTableWidgetItem *name = queueTable->item(row, NameColumn);
    QTableWidgetItem *cell = queueTable->item(row, SubtitleColumn);
    if (!name || !cell)
        return;

    const QString externalPath = cell->data(SubtitlePathRole).toString();
    const QList<SubtitleStream> streams = probeSubtitleStreams(name->toolTip());
    const QStringList choices = subtitleChoiceTexts(streams, externalPath);

    bool ok = false;
    const QString picked = QInputDialog::getItem(
        this, QStringLiteral("자막 선택"),
        QStringLiteral("'%1'에 입힐 자막을 고르세요. (영상에 하드섭)").arg(name->text()), choices,
        0, false, &ok);
    if (!ok)
        return;
    const SubtitleChoice choice = subtitleChoiceFor(picked, streams, externalPath);
    if (choice.kind == SubtitleChoice::Invalid)
        return;

    // Cleared for each choice, so an embedded stream picked earlier does not outlive a switch to
    // none or to the side-car.
    cell->setData(SubtitleStreamRole, QVariant());
    cell->setText(choice.cellText);
    switch (choice.kind) {
    case SubtitleChoice::None:
        // The side-car's path stays in the cell, so the next dialog can still be given it.
        cell->setData(SubtitleOffRole, true);
        cell->setForeground(mutedColor);
        break;
    case SubtitleChoice::Embedded:
        cell->setData(SubtitleOffRole, false);
        cell->setData(SubtitleStreamRole, choice.streamIndex);
        cell->setForeground(doneColor);
        break;
    case SubtitleChoice::External:
        cell->setData(SubtitlePathRole, externalPath);
        cell->setData(SubtitleOffRole, false);
        // The box belongs to the settings, not to this row, so it stays ticked for the others too.
        if (auto *burn = settingsRoot
                             ? settingsRoot->findChild<QCheckBox *>(QStringLiteral("subBurn"))
                             : nullptr)
            burn->setChecked(true);
        break;
    case SubtitleChoice::Invalid:
        break;
    }
}

} // namespace tovana
