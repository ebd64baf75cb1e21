#include "gui/window/mainwindow.h"

#include "core/queue/queuestore.h"
#include "core/settings/settingsstore.h"
#include "core/settings/snapshot.h"
#include "gui/batch/batchcontroller.h"
#include "gui/settings/settingspanel.h"

#include <QCloseEvent>
#include <QMessageBox>

namespace tovana {

void MainWindow::restoreLastSettings()
{
    const QString stored = storedLastSettings();
    if (!stored.isEmpty()) {
        applySettings(snapshotFromJson(stored));
        return;
    }
    ConversionSettings first = settingsPanel->settings();
    first.concurrent = Concurrency(defaultConcurrency());
    settingsPanel->setSettings(first);
}

// A running (or paused) batch is asked about first, then the settings; the batch is stopped only
// once both answers let the window close, so a Cancel on the second question stops nothing.
void MainWindow::closeEvent(QCloseEvent *event)
{
    putWholeQueueIn(); // what is written back is the whole queue
    if (batch->isRunning() &&
        QMessageBox::question(
            this, QStringLiteral("Tovana"), QStringLiteral("인코딩 중입니다. 중단하고 종료할까요?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    const QVariantMap current = captureSettings();
    if (settingsChangedSince(baselineSnapshot, current) && !askToKeepSettings()) {
        storeLastSettings(snapshotToJson(current)); // kept without a question, as chosen
    } else if (settingsChangedSince(baselineSnapshot, current)) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Tovana"),
            QStringLiteral("설정이 변경되었습니다.\n다음 실행에도 이 설정으로 시작할까요?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            storeLastSettings(snapshotToJson(current));
        } else if (answer != QMessageBox::No) {
            event->ignore();
            return;
        }
    }
    // As the stop button does: the running files end as cancelled, the rest keep waiting.
    batch->stop();
    if (queueStore)
        queueStore->saveNow();
    saveActivity();
    event->accept();
}

} // namespace tovana
