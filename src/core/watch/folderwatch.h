#pragma once

#include "core/watch/settlerule.h"
#include "core/watch/watchstate.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <optional>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

namespace tovana {

// Watches folders for video and sound files that land in them and hands each one over once, when
// it is complete (settled); remembers per folder what became of each file, so that a restart
// neither converts a file again nor misses one that came meanwhile. inotify tells what happens
// on Linux (QFileSystemWatcher elsewhere); a slow rescan catches what a file system does not
// report. Nothing runs while nothing happens.
class FolderWatch : public QObject {
    Q_OBJECT

public:
    struct Options {
        QStringList folders; // absolute
        bool recursive = false;
        qint64 settleMs = 5000;
        bool newOnly = false;        // files there when a folder is first watched are left alone
        QStringList excludedFolders; // where outputs or moved sources go: never looked into
        int rescanMs = 60000;
    };

    explicit FolderWatch(Options options, QObject *parent = nullptr);
    ~FolderWatch() override;

    // Starts watching: an error when a folder cannot be watched; `notes` says what was set
    // aside (a damaged state file).
    QString start(QStringList *notes = nullptr);
    // Stops watching and writes the state.
    void stop();
    const QStringList &folders() const { return options.folders; }

    // A file handed over is being converted into `output`, which is never taken as an input.
    void expectOutput(const QString &output);
    // An output written by something else (another file of the window's queue): never taken as
    // an input here, also after a restart.
    void recordOutput(const QString &output);
    // How a handed-over file ended: converted or failed is remembered; none (an interrupted
    // conversion) is not, so it is taken again.
    void finished(const QString &path, std::optional<WatchOutcome> outcome,
                  const QString &output = {});

signals:
    // `path` is complete and was not handled before. It is not handed over again until
    // finished() and a later change.
    void fileReady(const QString &path);

private:
    struct Folder {
        QString path;
        QString statePath;
        WatchState state;
        bool fresh = true; // no state file yet
        bool dirty = false;
    };
    struct Pending {
        Sighting sighting;
        qint64 nextLookMs = -1;
    };

    Folder *folderOf(const QString &path);
    bool excluded(const QString &path) const;
    bool loadState(Folder &folder, QStringList *notes);
    void saveStates();
    void markDirty(Folder &folder);
    void watchTree(const QString &dir);
    void watchDir(const QString &dir);
    void scanTree(const QString &dir, bool firstScan);
    void consider(const QString &path, std::optional<bool> writing = std::nullopt);
    void schedule(const QString &path, Pending &pending, qint64 atMs);
    void lookAtDue();
    void rescan();
#ifdef Q_OS_LINUX
    void readEvents();
#endif

    Options options;
    QList<Folder> watched;
    bool running = false;
    QElapsedTimer clock;
    QHash<QString, Pending> pending;
    QMultiMap<qint64, QString> looks; // when to look at which pending file
    QHash<QString, FileStamp> inFlight;
    QSet<QString> expectedOutputs;
    QTimer *lookTimer;
    QTimer *rescanTimer;
    QTimer *saveTimer;
#ifdef Q_OS_LINUX
    int inotifyFd = -1;
    QSocketNotifier *notifier = nullptr;
    QHash<int, QString> watchDirs; // inotify watch → folder
#else
    QFileSystemWatcher *systemWatcher = nullptr;
#endif
};

} // namespace tovana
