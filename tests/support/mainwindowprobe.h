/*
 * Forwards calls and member reads to one main window, so a test can drive it and inspect its state
 * without going through the user interface. The probe keeps no state beyond a reference to the
 * window, so several probes on one window see the same thing. Since the members are private, the
 * window's class has to befriend this struct.
 */
#pragma once

#include "app/mainwindow.h"

#include <QItemSelectionModel>
#include <QTableWidget>

namespace tovana {

// Test access to MainWindow's private members and operations.
struct MainWindowProbe {
    explicit MainWindowProbe(MainWindow &w) : w(w) {}
    // Not owned: the window must outlive the probe.
    MainWindow &w;

    // Returned as a reference to the pointer, as are the next two, so a test can assign another
    // object and the window will use it. Assigning does not delete the previous object.
    Encoder *&encoder() { return w.encoder; }
    ProgressDialog *&progressDialog() { return w.progressDialog; }
    Updater *&updater() { return w.updater; }
    QAction *checkUpdatesAction() { return w.checkUpdatesAction; }
    QStackedWidget *queueStack() { return w.queueStack; }
    QTableWidget *queueTable() { return w.queueTable; }
    QTabWidget *settingsRoot() { return w.settingsRoot; }
    QComboBox *userPresetCombo() { return w.userPresetCombo; }
    // A live view, not a copy; copy the map to compare it before and after an operation.
    const QVariantMap &baselineSnapshot() { return w.baselineSnapshot; }
    QLabel *subPosSummaryLabel() { return w.subPosSummaryLabel; }
    QLabel *crfValueLabel() { return w.crfValueLabel; }
    QLineEdit *outputDirEdit() { return w.outputDirEdit; }
    QCheckBox *sameFolderCheck() { return w.sameFolderCheck; }
    QProgressBar *progressBar() { return w.progressBar; }
    QPushButton *startButton() { return w.startButton; }

    // Selects whole rows in this order (the selection model lists them so).
    void selectRows(const QList<int> &rows)
    {
        // Clearing comes first because Select only adds to what is selected. For {2, 0}, row 2 is
        // added, then row 0; an empty list leaves nothing selected. The current index does not
        // move.
        QItemSelectionModel *s = w.queueTable->selectionModel();
        s->clearSelection();
        for (int row : rows)
            s->select(w.queueTable->model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // These calls run directly, with no click or signal, so a disabled button does not hold them
    // back.
    void showAbout() { w.showAbout(); }
    void browseOutputDir() { w.browseOutputDir(); }
    void addFiles() { w.addFiles(); }
    void addFolder() { w.addFolder(); }
    void updateQueueState() { w.updateQueueState(); }
    void moveSelected(int delta) { w.moveSelected(delta); }
    void removeSelected() { w.removeSelected(); }
    void removeCompleted() { w.removeCompleted(); }
    void clearQueue() { w.clearQueue(); }
    void showRowMenu(const QPoint &pos) { w.showRowMenu(pos); }
    void refreshUserPresets() { w.refreshUserPresets(); }
    void loadUserPreset() { w.loadUserPreset(); }
    void saveUserPreset() { w.saveUserPreset(); }
    void deleteUserPreset() { w.deleteUserPreset(); }
    void updateSubPosSummary(int a, int m) { w.updateSubPosSummary(a, m); }
    void openSubPosDialog() { w.openSubPosDialog(); }
    void startBatch() { w.startBatch(); }
    void setBatchRunning(bool running) { w.setBatchRunning(running); }
    void chooseSubtitleTrack() { w.chooseSubtitleTrack(); }
};

} // namespace tovana
