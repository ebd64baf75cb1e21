#include "gui/window/mainwindow.h"

#include "core/engine/batchplan.h"
#include "core/queue/queuemodel.h"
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
    const RowSubtitle subtitle = row >= 0 && row < queueModel->count()
                                     ? rowSubtitle(queueModel->at(row).subtitle)
                                     : RowSubtitle();
    const FfmpegCommand command =
        buildFfmpegCommand(settingsPanel->settings(), subtitle, inputPath, outputPath);
    if (workDir)
        *workDir = command.workDir;
    return command.args;
}

} // namespace tovana
