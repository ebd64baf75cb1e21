/*
 * Ties the watched folders to the queue and to starting a batch. buildWatch creates the watcher
 * with a lookup that turns a preset name into settings or an error text, then gives it the stored
 * folders; showWatchFolders replaces them with the dialog's list. Newly queued files and an
 * accepted dialog both lead to startWatchedFiles, which acts only with automatic start on and
 * something waiting.
 */
#include "gui/window/mainwindow.h"

#include "core/cli/clisettings.h"
#include "core/settings/choices.h"
#include "core/settings/settingsstore.h"
#include "core/watch/queuewatch.h"
#include "gui/batch/batchcontroller.h"
#include "gui/watch/watchfoldersdialog.h"

#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>

namespace tovana {

void MainWindow::buildWatch()
{
    // A folder's preset is found as the command line's --preset finds it.
    const auto presets = [](const QString &name) -> std::variant<ConversionSettings, QString> {
        SettingsSources sources;
        sources.preset = name;
        const ResolvedSettings resolved = resolveSettings(sources, userPresetText);
        if (!resolved.error.isEmpty())
            return resolved.error;
        return resolved.settings;
    };
    queueWatch = new QueueWatch(queueModel, presets, 5000, this);
    watchStatus = new QLabel(this);
    watchStatus->setObjectName(QStringLiteral("watchStatus"));
    statusBar()->addPermanentWidget(watchStatus);
    // Both signals are connected before setFolders, so nothing it reports or queues goes unheard.
    connect(queueWatch, &QueueWatch::filesQueued, this, [this] {
        updateQueueState();
        startWatchedFiles();
    });
    connect(queueWatch, &QueueWatch::problem, this,
            [this](const QString &text) { statusBar()->showMessage(text, 10000); });
    const QStringList problems = queueWatch->setFolders(storedWatchFolders());
    watchStatus->setText(watchStatusText(queueWatch->watchedCount()));
    if (!problems.isEmpty())
        statusBar()->showMessage(problems.join(QStringLiteral(" · ")), 10000);
}

void MainWindow::showWatchFolders()
{
    QStringList presets;
    // Built-in presets are listed under their labels, ahead of the user's own names.
    for (int i = 0; i < choiceCount(presetChoices); ++i)
        presets << QString::fromUtf8(presetChoices[i].label);
    presets << userPresetNames();
    WatchFoldersDialog dialog(queueWatch->folders(), presets, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored before it is tried, so a folder that gives a problem now is still in the list at the
    // next start.
    storeWatchFolders(dialog.list());
    const QStringList problems = queueWatch->setFolders(dialog.list());
    watchStatus->setText(watchStatusText(queueWatch->watchedCount()));
    if (!problems.isEmpty())
        QMessageBox::warning(this, QStringLiteral("감시 폴더"), problems.join('\n'));
    startWatchedFiles();
}

void MainWindow::startWatchedFiles()
{
    if (queueWatch->folders().autoStart && queueWatch->hasWaiting())
        batch->start(); // nothing while a batch runs or is being started
}

} // namespace tovana
