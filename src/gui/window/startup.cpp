#include "gui/window/mainwindow.h"

#include "core/queue/activitylog.h"
#include "core/queue/queuestore.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"

#include <QEvent>
#include <QThread>
#include <QTimer>

namespace tovana {

namespace {

// A window shown but not painted (minimised, on another desktop) still gets its queue soon.
constexpr int unpaintedStartMs = 500;

} // namespace

void MainWindow::beginStartup(KeptQueue kept)
{
    startupFiles.kept = kept;
    const QString queuePath = kept == KeptQueue::Kept ? QueueStore::defaultPath() : QString();
    const QString activityPath = activityLogPath();
    // Reads files and parses them only: no Qt object crosses to the thread.
    startupReader = QThread::create([this, queuePath, activityPath] {
        if (!queuePath.isEmpty())
            startupFiles.queue = QueueStore::read(queuePath);
        startupFiles.activity = readActivity(activityPath);
    });
    startupReader->setParent(this);
    connect(startupReader, &QThread::finished, this, &MainWindow::startupRead);
    startupReader->start();
}

void MainWindow::startupRead()
{
    if (firstPaintSeen || !isVisible())
        finishStartup();
    else
        QTimer::singleShot(unpaintedStartMs, this, &MainWindow::finishStartup);
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !firstPaintSeen) {
        firstPaintSeen = true;
        // Behind the rest of this first picture, which is painted and shown first.
        if (startupReader && startupReader->isFinished())
            QMetaObject::invokeMethod(this, &MainWindow::finishStartup, Qt::QueuedConnection);
    }
    return QMainWindow::event(event);
}

void MainWindow::finishStartup()
{
    if (startupFinished)
        return;
    startupFinished = true;
    startupReader->wait();
    queueView->table();
    restoreQueue(startupFiles.kept, std::move(startupFiles.queue));
    restoreActivity(std::move(startupFiles.activity));
    updateQueueState();
    settingsPanel->buildOtherPages();
    checkHardwareEncoders();
    emit startupDone();
}

} // namespace tovana
