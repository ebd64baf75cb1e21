#include "gui/window/mainwindow.h"

#include "core/settings/settingsstore.h"
#include "core/settings/snapshot.h"

#include <QCloseEvent>
#include <QMessageBox>

namespace tovana {

void MainWindow::restoreLastSettings()
{
    const QString stored = storedLastSettings();
    if (!stored.isEmpty())
        applySettings(snapshotFromJson(stored));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const QVariantMap current = captureSettings();
    if (!settingsChangedSince(baselineSnapshot, current)) {
        event->accept();
        return;
    }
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
    event->accept();
}

} // namespace tovana
