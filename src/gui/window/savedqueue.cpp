#include "gui/window/mainwindow.h"

#include "core/queue/queuestore.h"

#include <QDir>
#include <QStatusBar>

namespace tovana {

void MainWindow::restoreQueue()
{
    queueStore = new QueueStore(QueueStore::defaultPath(), this);
    connect(queueStore, &QueueStore::saveFailed, this, [this](const QString &error) {
        statusBar()->showMessage(QStringLiteral("대기열을 저장할 수 없습니다: %1").arg(error));
    });
    const QueueStore::Restored restored = queueStore->restoreInto(queueModel);
    if (restored.damaged) {
        QString text = QStringLiteral("저장된 대기열을 읽을 수 없어 빈 대기열로 시작합니다.");
        if (!restored.setAside.isEmpty())
            text += QStringLiteral(" 읽지 못한 파일은 %1에 두었습니다.")
                        .arg(QDir::toNativeSeparators(restored.setAside));
        statusBar()->showMessage(text);
    } else if (restored.missing > 0) {
        statusBar()->showMessage(
            QStringLiteral("원본 파일이 없어진 %1개를 대기열에서 뺐습니다.").arg(restored.missing));
    }
}

} // namespace tovana
