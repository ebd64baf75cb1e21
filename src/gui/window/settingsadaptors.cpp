#include "gui/window/mainwindow.h"

#include "core/engine/batchplan.h"
#include "core/queue/queue.h"
#include "core/settings/snapshot.h"
#include "gui/settings/settingspanel.h"

// The window's settings in the forms stored files and tests use: snapshots, and the ffmpeg
// command line of one queued row.
namespace tovana {

QVariantMap MainWindow::captureSettings() const
{
    return toSnapshot(settingsPanel->settings());
}

void MainWindow::applySettings(const QVariantMap &snapshot)
{
    settingsPanel->setSettings(applySnapshot(settingsPanel->settings(), snapshot));
}

QStringList MainWindow::buildArgs(const QString &inputPath, const QString &outputPath, int row,
                                  QString *workDir) const
{
    const bool queued = row >= 0 && row < queueModel->count();
    const RowSubtitle subtitle = queued ? rowSubtitle(queueModel->at(row).subtitle) : RowSubtitle();
    SourceFile source(inputPath);
    if (queued)
        source.media = sourceOf(queueModel->at(row)).media;
    const FfmpegCommand command =
        buildFfmpegCommand(settingsPanel->settings(), subtitle, source, outputPath, machine);
    if (workDir)
        *workDir = command.workDir;
    return command.args;
}

} // namespace tovana
