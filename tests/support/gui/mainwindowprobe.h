#pragma once

#include "core/queue/queue.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/queue/queueview.h"
#include "gui/window/mainwindow.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace tovana {

// Test access to the window's wiring: the parts it composes and the operations its buttons and
// menus reach.
struct MainWindowProbe {
    explicit MainWindowProbe(MainWindow &w) : w(w) {}
    MainWindow &w;

    Queue *queueModel() { return w.queueModel; }
    MediaProbe *mediaProbe() { return w.mediaProbe; }
    BatchSession *session() { return w.session; }
    ProgressDialog *progressDialog() { return w.progressDialog; }
    Updater *&updater() { return w.updater; }
    QAction *checkUpdatesAction() { return w.checkUpdatesAction; }
    QueueView *queueView() { return w.queueView; }
    SettingsPanel *settingsPanel() { return w.settingsPanel; }
    const QVariantMap &baselineSnapshot() { return w.baselineSnapshot; }
    QLineEdit *outputDirEdit() { return w.outputDirEdit; }
    QCheckBox *sameFolderCheck() { return w.sameFolderCheck; }
    QProgressBar *progressBar() { return w.progressBar; }
    QPushButton *startButton() { return w.startButton; }
    bool batchRunning() { return w.batchRunning(); }

    // A queue cell as the view shows it: texts, tool tips, colours and the data roles.
    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        const QAbstractItemModel *shown = w.queueView->table()->model();
        return shown->index(row, column).data(role);
    }
    // Selects whole rows in this order (the selection model lists them so).
    void selectRows(const QList<int> &rows)
    {
        QTableView *table = w.queueView->table();
        QItemSelectionModel *s = table->selectionModel();
        s->clearSelection();
        for (int row : rows)
            s->select(table->model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void showAbout() { w.showAbout(); }
    void browseOutputDir() { w.browseOutputDir(); }
    void addFiles() { w.addFiles(); }
    void addFolder() { w.addFolder(); }
    void moveSelected(int delta) { w.moveSelected(delta); }
    void removeSelected() { w.removeSelected(); }
    void removeCompleted() { w.removeCompleted(); }
    void clearQueue() { w.clearQueue(); }
    void showRowMenu(const QPoint &pos) { w.showRowMenu(pos); }
    void startBatch() { w.startBatch(); }
    void chooseSubtitleTrack() { w.chooseSubtitleTrack(); }
};

} // namespace tovana
