#pragma once

#include "core/command/ffmpegargs.h"
#include "core/engine/batchstatus.h"
#include "core/engine/subtitlepreview.h"
#include "core/media/tools.h"
#include "core/queue/activitylog.h"
#include "core/queue/queueitem.h"
#include "core/queue/queuestore.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QThread;
class QTimer;
class QToolButton;
class Updater;

namespace tovana {

class BatchRecorder;
struct QueueFile;
class BatchSession;
class MediaProbe;
class ProgressDialog;
class Queue;
class QueueStore;
class SleepInhibitor;
class QueueView;
class QueueWatch;
class SettingsPanel;
class ToolCheck;
struct BatchSummary;
struct EncodeJob;
struct QueueCounts;
struct ConversionSettings;
struct OutputOptions;
enum class ExistingOutputs;
struct PlannedFile;
struct MainWindowProbe;

// The window: composes the queue, the settings panel, the bottom bar and the batch, and wires
// them together. The queue, its probing and the batch live in the core; the widgets show them.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `tools`: the ffmpeg and ffprobe every part of the window runs. NotKept: another copy holds
    // the kept queue, so this window neither restores nor writes it.
    enum class KeptQueue { Kept, NotKept };
    explicit MainWindow(const Tools &tools = Tools::located(), KeptQueue kept = KeptQueue::Kept);
    ~MainWindow() override;

    // Queues the files and folders a later start handed over and comes to the front.
    void takeHandedOver(const QStringList &paths);

    // Queue (queueactions.cpp). A file already queued is not added again; the status bar says
    // how many were left out. Files whose names cannot be opened are told about too, in a box
    // when the one path given is such a file.
    void addPath(const QString &path);
    // Folders with their subfolders ("하위 폴더 포함") are read in the background and queued when
    // read; everything else at once.
    void addPaths(const QStringList &paths);

    // Settings as snapshots and command lines (settingsadaptors.cpp)
    QVariantMap captureSettings() const;
    void applySettings(const QVariantMap &snapshot);
    QStringList buildArgs(const QString &inputPath, const QString &outputPath, int row,
                          QString *workDir) const;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend struct MainWindowProbe; // test access to the wiring

    // Window layout (mainwindow.cpp)
    void buildToolBar();
    QWidget *buildBottomBar();
    void buildStatusBar();
    void showAbout();
    void showPreferences();
    // The position dialog's picture: the selected (else the first) queued video.
    std::optional<SubtitleFrameSource> subtitleFrameSource() const;
    static QString outputFolderAtStart();

    // Watched folders (watchfolders.cpp)
    void buildWatch();
    void showWatchFolders();
    void startWatchedFiles();
    void browseOutputDir();
    void checkHardwareEncoders();
    void offerDeinterlace(quint64 id);

    // Queue (queueactions.cpp)
    void addFiles();
    void queueFound(const QStringList &paths, const QList<QueueFile> &candidates, int unreadable);
    void addFolder();
    void updateQueueState();
    QueueCounts queueCounts() const;
    void moveSelected(int delta);
    void removeSelected();
    void removeCompleted();
    void clearQueue();
    void undoClear();
    void offerUndo(bool shown);
    void reportKeptRunning(int running);

    // Row menu and per-file choices (rowactions.cpp)
    void showRowMenu(const QPoint &pos);
    void editOwnSettings();
    void showFailureLog(int row);
    void encodeAgain();
    void showSelectedInFileManager();
    void chooseSubtitleTrack();
    void pickSubtitle(quint64 id);

    // Start-up work the first picture does without (startup.cpp): the kept queue and "작업 기록"
    // are read on a thread from the constructor on; they and the encoder checks are put in place
    // after the first paint (or, for a window not shown, once read), or at once by any action
    // that needs them (adding files, starting, clearing, closing, the dialogs).
    void beginStartup(KeptQueue kept);
    void startupRead();
    void finishStartup();

    // "작업 기록" (activity.cpp): every file that ran, kept beside the stored queue.
    static QList<ActivityEntry> readActivity(const QString &path);
    void restoreActivity(QList<ActivityEntry> stored);
    void recordActivity(bool ok, const EncodeJob &job, const QString &ffmpegOutput);
    void saveActivity();
    void showActivity(const QString &input = {});

    // Last-used settings and closing (lastsettings.cpp)
    void restoreLastSettings();

    // The queue kept between runs (savedqueue.cpp)
    void restoreQueue(KeptQueue kept, QueueStore::Read stored);

    // Batch (batch.cpp)
    void startBatch();
    void startChecked();
    // Asks whether files whose picture copy becomes an encode may start so; false: do not start.
    bool acceptCopyRefusals(const ConversionSettings &settings, const QList<QueueItem> &items);
    // The outputs of the queue as it was when planned, and those of them already on disk.
    struct PlannedOutputs {
        QList<PlannedFile> files;
        QStringList existing;
    };
    void startPlanned(const ConversionSettings &settings, const OutputOptions &output,
                      PlannedOutputs planned);
    bool chooseExistingOutputs(const ConversionSettings &settings, const OutputOptions &output,
                               ExistingOutputs *existing, PlannedOutputs *plan);
    bool batchRunning() const;
    // Copies of the rows a start converts (see leftToRun), in queue order.
    QList<QueueItem> itemsLeftToRun() const;
    // The bottom bar's buttons and line while a batch runs, and as they are between batches.
    void showBatchControls(bool running);
    void showBatchStatus();
    double batchRunningSec() const;
    void onPausedChanged(bool paused);
    void onFileStarted(quint64 id, int index1, int total, const QString &name);
    void onOverallProgress(int pct);
    void onFileFinished(quint64 id);
    void onBatchFinished(const BatchSummary &summary);
    void showPreviewFrame(quint64 id, const QByteArray &source, const QByteArray &encoded);
    void showReport();

    Queue *queueModel = nullptr;
    Tools tools;
    // What the start-up reader found; filled on its thread, read once it has ended.
    struct StartupFiles {
        KeptQueue kept = KeptQueue::Kept;
        QueueStore::Read queue;
        QList<ActivityEntry> activity;
    };
    StartupFiles startupFiles;
    QThread *startupReader = nullptr;
    bool firstPaintSeen = false;
    bool startupFinished = false;
    MediaProbe *mediaProbe = nullptr;
    QueueStore *queueStore = nullptr;
    SleepInhibitor *sleepInhibitor = nullptr; // held from a batch's first file to its end
    BatchSession *session = nullptr;
    ToolCheck *startCheck = nullptr; // the ffmpeg check of a batch about to start
    QThread *planning = nullptr;     // then its outputs, planned away from the window
    ProgressDialog *progressDialog = nullptr;
    // Both stay null in a build without the updater.
    Updater *updater = nullptr;
    QAction *checkUpdatesAction = nullptr;
    QueueWatch *queueWatch = nullptr;
    QLabel *watchStatus = nullptr;
    QueueView *queueView = nullptr;
    SettingsPanel *settingsPanel = nullptr;
    QSplitter *split = nullptr; // the queue above the settings
    QVariantMap baselineSnapshot;
    MachineSupport machine; // what the background checks found
    QLineEdit *outputDirEdit = nullptr;
    QCheckBox *sameFolderCheck = nullptr;
    QCheckBox *keepTreeCheck = nullptr;
    QPushButton *reportButton = nullptr; // "결과 보기", once a batch has ended
    QPointer<BatchRecorder> recorder;    // the latest batch's, owned by its session
    QProgressBar *progressBar = nullptr;
    QLabel *batchLine = nullptr;          // files, speed and remaining time of the running batch
    QPushButton *pauseButton = nullptr;   // "일시 정지" / "계속" while a batch runs
    QPushButton *detailsButton = nullptr; // brings the progress dialog back
    QPushButton *startButton = nullptr;   // "중지" while a batch runs
    BatchStatus batchStatus;
    QElapsedTimer batchClock;
    QElapsedTimer pausedClock; // runs while the batch is paused
    qint64 pausedMs = 0;
    QList<ActivityEntry> activity; // oldest first, bounded
    QList<QueueItem> cleared;      // the rows "모두 제거" took, until undone or the next change
    QAction *undoAction = nullptr; // Ctrl+Z: until the next "모두 제거"
    QToolButton *undoButton = nullptr; // in the status bar for undoShownMs
    QTimer *undoTimer = nullptr;
    static constexpr int undoShownMs = 15000;
};

} // namespace tovana
