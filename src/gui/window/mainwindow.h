#pragma once

#include "core/command/ffmpegargs.h"
#include "core/engine/subtitlepreview.h"
#include "core/media/tools.h"
#include "core/queue/activitylog.h"
#include "core/queue/clearedrows.h"
#include "core/queue/queueitem.h"
#include "core/queue/queuestore.h"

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
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;
class Updater;

namespace tovana {

class BatchController;
struct BatchBar;
struct BatchRequest;
struct QueueFile;
class MediaProbe;
class Queue;
class QueueStore;
class QueueView;
class QueueWatch;
class SettingsPanel;
struct EncodeJob;

// The window: composes the queue, the settings panel, the bottom bar and the batch, and wires
// them together. The queue, its probing and the batch live in the core; the widgets show them.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `tools`: the ffmpeg and ffprobe every part of the window runs. NotKept: another copy holds
    // the kept queue, so this window neither restores nor writes it.
    enum class KeptQueue { Kept, NotKept };
    // FirstPictureFirst: the settings pages the first picture does not show are built right
    // after it (the program's start); Whole builds them with the window.
    enum class Build { Whole, FirstPictureFirst };
    explicit MainWindow(const Tools &tools = Tools::located(), KeptQueue kept = KeptQueue::Kept,
                        Build build = Build::Whole);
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
    // Found files are still going into the queue a part a turn.
    bool isAddingFiles() const { return !foundRows.isEmpty(); }

    // Settings as snapshots and command lines (settingsadaptors.cpp)
    QVariantMap captureSettings() const;
    void applySettings(const QVariantMap &snapshot);
    QStringList buildArgs(const QString &inputPath, const QString &outputPath, int row,
                          QString *workDir) const;
    // What closing compares the settings against: as they stood after start-up.
    const QVariantMap &settingsBaseline() const { return baselineSnapshot; }

    // Runs the batches: "인코딩 시작", the bottom bar's batch state, the progress dialog.
    BatchController *batchController() const { return batch; }

    // What the tool bar and the row menu do to the queue (queueactions.cpp, rowactions.cpp).
    void addFiles();
    void addFolder();
    void moveSelected(int delta);
    void removeSelected();
    void removeCompleted();
    void clearQueue();
    void chooseSubtitleTrack();

signals:
    // What the first picture did without is done (after it, or before when something needed it).
    void startupDone();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Window layout (mainwindow.cpp)
    void buildToolBar();
    QWidget *buildBottomBar(QWidget *parent);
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
    // What adding paths found: the files, and, from a tree read on a thread, each one's identity
    // and those of the files queued when the reading began (by path). Identities not given are
    // worked out here.
    struct FoundFiles {
        QList<QueueFile> files;
        QStringList ids;
        QHash<QString, QString> queuedIds;
        int unreadable = 0;
    };
    void queueFound(const QStringList &paths, const FoundFiles &found);
    // Puts up to `most` of the found files not queued yet into the queue, in one insertion; the
    // rest follow a part a turn.
    void insertFoundRows(qsizetype most);
    // The kept rows and the found files still going in a part a turn, all in now: a start and
    // the close work on the whole queue.
    void putWholeQueueIn();
    void updateQueueState();
    void undoClear();
    void offerUndo(bool shown);
    void reportKeptRunning(int running);

    // Row menu and per-file choices (rowactions.cpp)
    void showRowMenu(const QPoint &pos);
    void followTable(QTableView *table);
    void editOwnSettings();
    void showFailureLog(int row);
    void encodeAgain();
    void showSelectedInFileManager();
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
    void buildBatch(const BatchBar &bar);
    BatchRequest batchRequest() const;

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
    BatchController *batch = nullptr;
    // Both stay null in a build without the updater.
    QPointer<Updater> updater;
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
    QList<ActivityEntry> activity; // oldest first, bounded
    ClearedRows cleared;           // the rows "모두 제거" took, until undone or the next one
    QList<QueueFile> foundRows;    // found files going into the queue a part a turn
    QStringList foundRowIds;       // their identities
    qsizetype foundRowsIn = 0;     // how many of them are in
    bool foundRowsNext = false;    // a turn for the next part is posted
    static constexpr qsizetype foundRowsPerTurn = 2000;
    QAction *undoAction = nullptr;     // Ctrl+Z: until the next "모두 제거"
    QToolButton *undoButton = nullptr; // in the status bar for undoShownMs
    QTimer *undoTimer = nullptr;
    static constexpr int undoShownMs = 15000;
};

} // namespace tovana
