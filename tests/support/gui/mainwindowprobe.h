#pragma once

#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "gui/batch/batchcontroller.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#include "gui/window/mainwindow.h"
#if TOVANA_UPDATER
#include "gui/update/updater.h"
#endif

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

namespace tovana {

// The window's parts as a test reaches them: its public accessors, and its children by type
// or object name.
struct MainWindowProbe {
    explicit MainWindowProbe(MainWindow &w) : w(w) {}
    MainWindow &w;

    Queue *queueModel() { return w.findChild<Queue *>({}, Qt::FindDirectChildrenOnly); }
    MediaProbe *mediaProbe() { return w.findChild<MediaProbe *>({}, Qt::FindDirectChildrenOnly); }
    BatchController *batch() { return w.batchController(); }
    BatchSession *session() { return batch()->session(); }
    ProgressDialog *progressDialog() { return batch()->progressDialog(); }
    QAction *checkUpdatesAction() { return action(QStringLiteral("시작 시 자동으로 확인")); }
    // The main panel's, not a per-file settings dialog's.
    QueueView *queueView() { return w.centralWidget()->findChild<QueueView *>(); }
    SettingsPanel *settingsPanel() { return w.centralWidget()->findChild<SettingsPanel *>(); }
    const QVariantMap &baselineSnapshot() { return w.settingsBaseline(); }
    QLineEdit *outputDirEdit() { return w.findChild<QLineEdit *>(QStringLiteral("outputDirEdit")); }
    QCheckBox *sameFolderCheck()
    {
        return w.findChild<QCheckBox *>(QStringLiteral("sameFolderCheck"));
    }
    QProgressBar *progressBar()
    {
        return w.findChild<QProgressBar *>(QStringLiteral("batchProgress"));
    }
    QPushButton *startButton() { return w.findChild<QPushButton *>(QStringLiteral("startButton")); }
    bool batchRunning() { return batch()->isRunning(); }

    // The window's action with this text, whatever access key it carries ("(&A)" or "&").
    QAction *action(const QString &text)
    {
        static const QRegularExpression key(QStringLiteral("\\(&.\\)|&(?=.)"));
        for (QAction *a : w.findChildren<QAction *>()) {
            if (QString(a->text()).remove(key) == text)
                return a;
        }
        return nullptr;
    }

    // A queue cell as the view shows it: texts, tool tips, colours and the data roles.
    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        const QAbstractItemModel *shown = queueView()->table()->model();
        return shown->index(row, column).data(role);
    }
    // Selects whole rows in this order (the selection model lists them so).
    void selectRows(const QList<int> &rows)
    {
        QTableView *table = queueView()->table();
        QItemSelectionModel *s = table->selectionModel();
        s->clearSelection();
        for (int row : rows)
            s->select(table->model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // F1's action, as the settings menu's "Tovana 정보..." does.
    void showAbout() { action(QStringLiteral("Tovana 정보"))->trigger(); }
    void browseOutputDir() { w.findChild<QPushButton *>(QStringLiteral("browseButton"))->click(); }
    void addFiles() { w.addFiles(); }
    void addFolder() { w.addFolder(); }
    void moveSelected(int delta) { w.moveSelected(delta); }
    void removeSelected() { w.removeSelected(); }
    void removeCompleted() { w.removeCompleted(); }
    void clearQueue() { w.clearQueue(); }
    // The row menu opens where the table asks for it.
    void showRowMenu(const QPoint &pos)
    {
        emit queueView()->table()->customContextMenuRequested(pos);
    }
    // What the start button does, also while it is disabled (an empty queue is refused).
    void startBatch() { batch()->startOrStop(); }
    void chooseSubtitleTrack() { w.chooseSubtitleTrack(); }

#if TOVANA_UPDATER
    Updater *updater()
    {
        return w.findChild<Updater *>({}, Qt::FindDirectChildrenOnly);
    }
#endif
};

} // namespace tovana
