#include "gui/window/mainwindow.h"

#include "core/queue/queuestore.h"
#include "core/watch/queuewatch.h"
#include "gui/batch/batchcontroller.h"
#include "gui/settings/settingspanel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

namespace tovana {

void MainWindow::buildBatch(const BatchBar &bar)
{
    batch = new BatchController(
        queueModel, mediaProbe, tools, bar, [this] { return batchRequest(); }, this);
    connect(batch, &BatchController::startRequested, this, &MainWindow::putWholeQueueIn);
    // The rows say where each file will be written: handed to the store's thread once the
    // window had its turn (a timer, not a posted call, which would run on in this pass), as the
    // copy of a long queue takes tens of milliseconds and this turn starts files. Each of them
    // records its partial output before its ffmpeg runs, so a crash leaves nothing half-written
    // that the next start does not find.
    connect(batch, &BatchController::aboutToRun, this, [this](const QList<PlannedFile> &files) {
        if (queueStore)
            QTimer::singleShot(1, queueStore, &QueueStore::saveSoon);
        queueWatch->batchPlanned(files);
    });
    connect(batch, &BatchController::fileEnded, this,
            [this](quint64, bool ok, const EncodeJob &job, const QString &ffmpegOutput) {
                recordActivity(ok, job, ffmpegOutput);
            });
    connect(batch, &BatchController::finished, this, [this] {
        saveActivity();
        // Files that landed in watched folders meanwhile are the next batch, once this one is
        // over.
        QMetaObject::invokeMethod(this, &MainWindow::startWatchedFiles, Qt::QueuedConnection);
    });
}

BatchRequest MainWindow::batchRequest() const
{
    BatchRequest request;
    request.settings = settingsPanel->settings();
    request.output.sameFolder = sameFolderCheck->isChecked();
    request.output.folder = outputDirEdit->text();
    request.output.keepTree = keepTreeCheck->isChecked();
    request.machine = machine;
    return request;
}

} // namespace tovana
