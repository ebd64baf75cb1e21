/*
 * Fills the window's queue from the stored one and takes in paths handed over later. restoreQueue
 * attaches the store, loads what was read from it, removes half-written outputs and tells the user
 * what was left out. When the stored queue is not kept here, it returns before making a
 * QueueStore. takeHandedOver adds the paths and brings the window to the front.
 */
#include "gui/window/mainwindow.h"

#include "core/engine/outputfiles.h"
#include "core/queue/queuestore.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStatusBar>

namespace tovana {

void MainWindow::restoreQueue(KeptQueue kept, QueueStore::Read stored)
{
    if (kept == KeptQueue::NotKept) {
        statusBar()->showMessage(
            QStringLiteral("다른 Tovana가 저장된 대기열을 쓰고 있는데 응답하지 않아, 저장된 "
                           "대기열 없이 엽니다. 이 창의 대기열은 저장되지 않습니다."));
        return;
    }
    queueStore = new QueueStore(QueueStore::defaultPath(), this);
    // Connected before the restore, so a save that fails during it is already reported.
    connect(queueStore, &QueueStore::saveFailed, this, [this](const QString &error) {
        statusBar()->showMessage(
            QStringLiteral("대기열을 저장할 수 없어 이전에 저장한 대기열을 그대로 둡니다: %1")
                .arg(error));
    });
    const QueueStore::Restored restored = queueStore->restoreInto(queueModel, std::move(stored));
    // A set, so that each folder is swept once: /v/a.mp4 and /v/b.mp4 both give /v.
    QSet<QString> folders;
    for (const HalfWritten &file : restored.halfWritten) {
        removeRecordedPartialOutput(file.partial, file.output);
        folders.insert(QFileInfo(file.output).path());
    }
    // What the ended batch's runs left there unrecorded goes too.
    for (const QString &folder : std::as_const(folders))
        removeStalePartialOutputs(folder);
    if (restored.damaged) {
        QString text = QStringLiteral("저장된 대기열을 읽을 수 없어 빈 대기열로 시작합니다.");
        if (!restored.setAside.isEmpty())
            text += QStringLiteral(" 읽지 못한 파일은 %1에 두었습니다.")
                        .arg(QDir::toNativeSeparators(restored.setAside));
        statusBar()->showMessage(text);
    } else {
        // Joined into one text because a second showMessage would replace the first.
        QStringList notes;
        if (restored.missing > 0)
            notes << QStringLiteral("원본 파일이 없어진 %1개를 대기열에서 뺐습니다.")
                         .arg(restored.missing);
        if (restored.duplicates > 0)
            notes << QStringLiteral("두 번 저장된 %1개를 대기열에서 뺐습니다.")
                         .arg(restored.duplicates);
        if (!notes.isEmpty())
            statusBar()->showMessage(notes.join(QLatin1Char(' ')));
    }
}

void MainWindow::takeHandedOver(const QStringList &paths)
{
    addPaths(paths);
    // Raising a window does not undo minimising, so that comes first.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

} // namespace tovana
