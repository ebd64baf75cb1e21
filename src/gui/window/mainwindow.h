#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QAction;
class QCheckBox;
class QComboBox;
class QFileInfo;
class QImage;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QWidget;
class Updater;

namespace tovana {

class Encoder;
struct SideCarSubtitles;
class ProgressDialog;
struct MainWindowProbe;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // Queue (queue.cpp)
    void addPath(const QString &path);

    // Settings panel (settings/settingspanel.cpp) and command line (settings/commandline.cpp)
    QVariantMap captureSettings() const;
    void applySettings(const QVariantMap &snapshot);
    QStringList buildArgs(const QString &inputPath, const QString &outputPath, int row,
                          QString *workDir) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend struct MainWindowProbe; // test access

    // Window layout (mainwindow.cpp)
    void buildToolBar();
    QStackedWidget *buildQueueView();
    QWidget *buildBottomBar();
    void buildStatusBar();
    void showAbout();
    void browseOutputDir();

    // Queue (queue.cpp)
    void addFiles();
    void addFolder();
    void fillQueueRow(int row, const QFileInfo &info, const SideCarSubtitles &sideCars);
    void updateQueueState();
    void moveSelected(int delta);
    void removeSelected();
    void removeCompleted();
    void clearQueue();
    QList<int> selectedRows() const;

    // Row menu (rowmenu.cpp)
    void showRowMenu(const QPoint &pos);
    void showFailureLog(int row);
    void showSelectedInFileManager();

    // Last-used settings (lastsettings.cpp) and user presets (userpresets.cpp)
    void restoreLastSettings();
    void refreshUserPresets();
    void loadUserPreset();
    void saveUserPreset();
    void deleteUserPreset();

    // Settings panel (settings/settingspanel.cpp)
    QTabWidget *buildSettingsPanel();
    void updateSubPosSummary(int alignment, int marginV);
    void openSubPosDialog();
    void browseSubtitleFile();
    void checkHardwareEncoders(); // settings/encoderavailability.cpp

    // Batch (engine/batch.cpp) and subtitle choice (engine/subtitletrack.cpp)
    void startBatch();
    void setBatchRunning(bool running);
    void onFileStarted(int index1, int total, const QString &name, int row);
    void onFileProgress(int row, int pct, const QString &speed, const QString &eta);
    void onOverallProgress(int pct);
    void onFileFinished(int row, bool ok, const QString &errorLog);
    void onAllFinished(bool ok);
    void chooseSubtitleTrack();
    bool batchRunning = false; // rows must not move or go while a batch runs

    Encoder *encoder = nullptr;
    ProgressDialog *progressDialog = nullptr;
    Updater *updater = nullptr;
    QAction *checkUpdatesAction = nullptr;
    QStackedWidget *queueStack = nullptr;
    QTableWidget *queueTable = nullptr;
    QTabWidget *settingsRoot = nullptr;
    QComboBox *userPresetCombo = nullptr;
    QVariantMap baselineSnapshot;
    QComboBox *containerCombo = nullptr;
    QComboBox *acodecCombo = nullptr;
    QLabel *crfValueLabel = nullptr;
    QLabel *subPosSummaryLabel = nullptr;
    QLineEdit *outputDirEdit = nullptr;
    QCheckBox *sameFolderCheck = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *startButton = nullptr;
    QList<QAction *> rowEditActions; // disabled while a batch runs
};

} // namespace tovana
