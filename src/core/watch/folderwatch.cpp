/*
 * Watches folders and emits fileReady for files that have settled, remembering handled ones
 * between runs. Notifications, scans and timed looks all lead to consider(), which moves a path
 * from pending (waiting to settle) to inFlight (handed out); finished() then records it in the
 * folder's state. Each fileReady needs a finished() call, since a path in inFlight is ignored
 * until then. Linux reads inotify events for single files; elsewhere QFileSystemWatcher reports
 * changed folders, which are then scanned.
 */
#include "core/watch/folderwatch.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <cstring>
#include <limits>
#include <utility>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>
#include <sys/inotify.h>
#include <unistd.h>
#else
#include <QFileSystemWatcher>
#endif

namespace tovana {

namespace {

// A prefix alone would put "/data/inbox" inside "/data/in", so a separator must follow it. A root
// such as "/" already ends with one. The folder itself does not count as inside.
bool isInside(const QString &path, const QString &folder)
{
    return path.size() > folder.size() && path.startsWith(folder) &&
           (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/'));
}

QString relativeTo(const QString &path, const QString &folder)
{
    return QDir(folder).relativeFilePath(path);
}

} // namespace

FolderWatch::FolderWatch(Options o, QObject *parent)
    : QObject(parent), options(std::move(o)), lookTimer(new QTimer(this)),
      rescanTimer(new QTimer(this)), saveTimer(new QTimer(this))
{
    // Both lists become absolute, cleaned paths because folderOf() and excluded() compare texts:
    // "/data/./in" would not match files under "/data/in".
    for (QString &folder : options.folders)
        folder = QDir::cleanPath(QDir(folder).absolutePath());
    for (QString &folder : options.excludedFolders)
        folder = QDir::cleanPath(QDir(folder).absolutePath());
    lookTimer->setSingleShot(true);
    connect(lookTimer, &QTimer::timeout, this, &FolderWatch::lookAtDue);
    rescanTimer->setInterval(options.rescanMs);
    connect(rescanTimer, &QTimer::timeout, this, &FolderWatch::rescan);
    // Many files ending at once are one write of the state.
    saveTimer->setSingleShot(true);
    saveTimer->setInterval(250);
    connect(saveTimer, &QTimer::timeout, this, &FolderWatch::saveStates);
    clock.start();
}

FolderWatch::~FolderWatch()
{
    stop();
}

QString FolderWatch::start(QStringList *notes)
{
    for (const QString &path : std::as_const(options.folders)) {
        if (!QFileInfo(path).isDir())
            return QStringLiteral("감시할 폴더가 없습니다: %1").arg(QDir::toNativeSeparators(path));
        if (!QFileInfo(path).isReadable())
            return QStringLiteral("감시할 폴더를 읽을 수 없습니다: %1")
                .arg(QDir::toNativeSeparators(path));
    }
#ifdef Q_OS_LINUX
    // Non-blocking, because readEvents() reads until nothing is left and would otherwise hang on
    // its last read.
    inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0)
        return QStringLiteral("파일 알림(inotify)을 쓸 수 없습니다: %1")
            .arg(QString::fromLocal8Bit(strerror(errno)));
    notifier = new QSocketNotifier(inotifyFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &FolderWatch::readEvents);
#else
    systemWatcher = new QFileSystemWatcher(this);
    // The signal names a folder, not a file, so the folder is scanned again; watchTree() first
    // picks up subfolders that just appeared.
    connect(systemWatcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &dir) {
        watchTree(dir);
        scanTree(dir, false);
    });
#endif
    // All states are loaded before the first scan, since excluded() looks at the outputs of every
    // watched folder: a file in one may be the output of another.
    for (const QString &path : std::as_const(options.folders)) {
        Folder folder;
        folder.path = path;
        folder.statePath = watchStatePath(path);
        folder.state.folder = path;
        if (!loadState(folder, notes))
            return QStringLiteral("감시 상태 파일을 읽을 수 없습니다: %1")
                .arg(QDir::toNativeSeparators(folder.statePath));
        watched.append(folder);
    }
    // Set before scanning, because consider() returns at once while this is false.
    running = true;
    for (const Folder &folder : std::as_const(watched)) {
        // Watching comes before scanning, so a file that arrives between the two is still seen by
        // the scan.
        watchTree(folder.path);
        scanTree(folder.path, true);
    }
    saveStates();
    rescanTimer->start();
    return {};
}

void FolderWatch::stop()
{
    const bool wasRunning = std::exchange(running, false);
    lookTimer->stop();
    rescanTimer->stop();
#ifdef Q_OS_LINUX
    delete notifier;
    notifier = nullptr;
    if (inotifyFd >= 0)
        ::close(inotifyFd);
    inotifyFd = -1;
    watchDirs.clear();
#else
    delete systemWatcher;
    systemWatcher = nullptr;
#endif
    if (wasRunning)
        saveStates();
}

bool FolderWatch::loadState(Folder &folder, QStringList *notes)
{
    QFile file(folder.statePath);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<WatchState> state = parseWatchState(file.readAll());
    file.close();
    folder.fresh = false;
    if (state && QDir::cleanPath(state->folder) == folder.path) {
        folder.state = *state;
        return true;
    }
    // A damaged state is kept aside and the folder starts over (without --new-only's baseline:
    // what came meanwhile is converted).
    folder.dirty = true;
    const QString aside = folder.statePath + QDateTime::currentDateTime().toString(
                                                 QStringLiteral(".'damaged'-yyyyMMdd-HHmmss"));
    QFile::rename(folder.statePath, aside);
    if (notes)
        *notes << QStringLiteral("감시 상태 파일이 손상되어 %1(으)로 옮겼습니다.")
                      .arg(QDir::toNativeSeparators(aside));
    return true;
}

void FolderWatch::markDirty(Folder &folder)
{
    folder.dirty = true;
    // A running timer is not restarted, so a steady stream of changes is still written after about
    // 250 ms instead of being put off.
    if (!saveTimer->isActive())
        saveTimer->start();
}

void FolderWatch::saveStates()
{
    saveTimer->stop();
    for (Folder &folder : watched) {
        // A fresh folder is written even when nothing changed, so that the next start finds a
        // state file and takes no new baseline.
        if (!folder.dirty && !folder.fresh)
            continue;
        QDir().mkpath(QFileInfo(folder.statePath).path());
        QSaveFile file(folder.statePath);
        // QSaveFile replaces the old file only on commit(), so a failed write leaves the earlier
        // state intact; the flags then stay set and a later save tries again.
        if (file.open(QIODevice::WriteOnly) && file.write(watchStateText(folder.state)) >= 0 &&
            file.commit()) {
            folder.dirty = false;
            folder.fresh = false;
        }
    }
}

// Watched folders may be nested and the longest path wins: with /a and /a/b watched, /a/b/x
// belongs to /a/b. Null when no folder holds the path. The pointer leads into watched and must not
// outlive a change to that list.
FolderWatch::Folder *FolderWatch::folderOf(const QString &path)
{
    Folder *best = nullptr;
    for (Folder &folder : watched) {
        const bool holds = path == folder.path || isInside(path, folder.path);
        if (holds && (!best || folder.path.size() > best->path.size()))
            best = &folder;
    }
    return best;
}

// Outputs are excluded so that results landing in a watched folder are not taken as new input:
// expectedOutputs holds those announced beforehand, the states those already recorded.
bool FolderWatch::excluded(const QString &path) const
{
    for (const QString &folder : options.excludedFolders) {
        if (path == folder || isInside(path, folder))
            return true;
    }
    if (expectedOutputs.contains(path))
        return true;
    for (const Folder &folder : watched) {
        if (folder.state.outputs.contains(path))
            return true;
    }
    return false;
}

void FolderWatch::watchTree(const QString &dir)
{
    watchDir(dir);
    if (!options.recursive)
        return;
    const QFileInfoList subfolders = QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &sub : subfolders) {
        // Links are not followed, since one pointing back up the tree would make this recursion
        // endless.
        if (!sub.isSymLink() && !excluded(sub.absoluteFilePath()))
            watchTree(sub.absoluteFilePath());
    }
}

void FolderWatch::watchDir(const QString &dir)
{
#ifdef Q_OS_LINUX
    const int wd = inotify_add_watch(inotifyFd, QFile::encodeName(dir).constData(),
                                     IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                         IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
    if (wd >= 0)
        watchDirs.insert(wd, dir);
#else
    if (!systemWatcher->directories().contains(dir))
        systemWatcher->addPath(dir);
#endif
}

void FolderWatch::scanTree(const QString &dir, bool firstScan)
{
    Folder *folder = folderOf(dir);
    if (!folder)
        return;
    const bool baseline = firstScan && folder->fresh && options.newOnly;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    options.recursive ? QDirIterator::Subdirectories
                                      : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileInfo().isFile())
            continue;
        Folder *owner = folderOf(path);
        const QString relative = relativeTo(path, owner->path);
        if (!isWatchCandidate(relative) || excluded(path))
            continue;
        if (baseline) {
            if (const std::optional<FileStamp> stamp = stampOf(path)) {
                owner->state.files.insert(relative, {*stamp, WatchOutcome::Present, {}});
                markDirty(*owner);
            }
            continue;
        }
        consider(path);
    }
}

// Decides what happens to one path now. It may be called repeatedly: a path in flight is skipped
// and a waiting one continues from its stored sighting. The writing argument carries what an event
// told about the file, and without a value the earlier knowledge stays.
void FolderWatch::consider(const QString &path, std::optional<bool> writing)
{
    if (!running)
        return;
    Folder *folder = folderOf(path);
    if (!folder || inFlight.contains(path))
        return;
    const QString relative = relativeTo(path, folder->path);
    if (!isWatchCandidate(relative) || excluded(path)) {
        pending.remove(path);
        return;
    }
    const std::optional<FileStamp> stamp = stampOf(path);
    const qint64 now = clock.elapsed();
    auto it = pending.find(path);
    if (it == pending.end()) {
        if (!stamp || alreadyHandled(folder->state, relative, *stamp))
            return;
        it = pending.insert(path, {Sighting{*stamp, now, false}, -1});
    }
    if (writing)
        it->sighting.writing = *writing;
    const SettleStep step = settleStep(it->sighting, stamp, now, options.settleMs);
    switch (step.verdict) {
    case SettleVerdict::Forget:
        pending.erase(it);
        return;
    case SettleVerdict::Take:
        // The entry leaves pending and enters inFlight before the signal, because a slot may call
        // finished() straight away, which needs the stamp and comes back into consider().
        pending.erase(it);
        inFlight.insert(path, step.sighting.stamp);
        emit fileReady(path);
        return;
    case SettleVerdict::Wait:
        it->sighting = step.sighting;
        schedule(path, *it, step.nextLookMs);
        return;
    }
}

// Queues a look at clock time atMs; a negative time means no look is due. An older entry for the
// same path stays in looks until lookAtDue() drops it, as its time no longer equals nextLookMs.
void FolderWatch::schedule(const QString &path, Pending &entry, qint64 atMs)
{
    if (entry.nextLookMs == atMs)
        return;
    entry.nextLookMs = atMs;
    if (atMs < 0)
        return;
    looks.insert(atMs, path);
    const qint64 first = looks.firstKey();
    const qint64 wait = std::max<qint64>(0, first - clock.elapsed());
    // Only an earlier look restarts the timer: with 500 ms remaining, a look in 200 ms shortens
    // the wait and one in 900 ms leaves it.
    if (!lookTimer->isActive() || lookTimer->remainingTime() > wait)
        lookTimer->start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

void FolderWatch::lookAtDue()
{
    const qint64 now = clock.elapsed();
    // Due paths are collected first, because consider() can change looks and pending during the
    // walk.
    QList<QString> due;
    while (!looks.isEmpty() && looks.firstKey() <= now) {
        const auto first = looks.begin();
        const auto entry = pending.constFind(first.value());
        // A look that was moved later is stale.
        if (entry != pending.cend() && entry->nextLookMs == first.key())
            due << first.value();
        looks.erase(first);
    }
    for (const QString &path : std::as_const(due)) {
        // The queued look is gone, so its time is cleared; otherwise schedule() would take an
        // equal new time as already queued.
        if (auto it = pending.find(path); it != pending.end())
            it->nextLookMs = -1;
        consider(path);
    }
    if (!looks.isEmpty() && !lookTimer->isActive())
        lookTimer->start(int(std::max<qint64>(0, looks.firstKey() - clock.elapsed())));
}

void FolderWatch::rescan()
{
    for (const Folder &folder : std::as_const(watched)) {
        watchTree(folder.path);
        scanTree(folder.path, false);
    }
}

void FolderWatch::expectOutput(const QString &output)
{
    expectedOutputs.insert(QDir::cleanPath(output));
}

void FolderWatch::recordOutput(const QString &output)
{
    const QString clean = QDir::cleanPath(output);
    if (Folder *folder = folderOf(clean); folder && !folder->state.outputs.contains(clean)) {
        folder->state.outputs.insert(clean);
        markDirty(*folder);
    }
}

// Ends what fileReady began; a path not in flight is ignored. Without an outcome nothing is
// recorded, so the file can be offered again.
void FolderWatch::finished(const QString &path, std::optional<WatchOutcome> outcome,
                           const QString &output)
{
    const auto flight = inFlight.constFind(path);
    if (flight == inFlight.cend())
        return;
    // The stamp from the moment of handing out is recorded, not the present one, so that a change
    // made meanwhile can be told apart.
    const FileStamp stamp = *flight;
    inFlight.erase(flight);
    Folder *folder = folderOf(path);
    if (!folder)
        return;
    if (outcome) {
        const QString cleanOutput = output.isEmpty() ? QString() : QDir::cleanPath(output);
        folder->state.files.insert(relativeTo(path, folder->path), {stamp, *outcome, cleanOutput});
        markDirty(*folder);
        if (Folder *outputFolder = cleanOutput.isEmpty() ? nullptr : folderOf(cleanOutput)) {
            outputFolder->state.outputs.insert(cleanOutput);
            markDirty(*outputFolder);
        }
    }
    // A change while it was converted shows now.
    consider(path);
}

#ifdef Q_OS_LINUX
void FolderWatch::readEvents()
{
    // Events are read in place as inotify_event, hence the alignment. A read returns whole events,
    // so none is split between two rounds.
    alignas(inotify_event) char buffer[64 * 1024];
    QList<QString> order;
    QHash<QString, std::optional<bool>> writing;
    // Merges the events of one path into a single consider() call after the loop, in order of
    // first arrival. The last known state wins and an event without one changes nothing: modified,
    // closed, attributes changed ends as false.
    const auto note = [&](const QString &path, std::optional<bool> state) {
        auto it = writing.find(path);
        if (it == writing.end()) {
            order << path;
            writing.insert(path, state);
        } else if (state) {
            *it = state;
        }
    };
    bool overflow = false;
    for (;;) {
        const ssize_t length = ::read(inotifyFd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (const char *p = buffer; p < buffer + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            // Advances past the event and its name of varying length before the continues below,
            // which would otherwise repeat the same event forever.
            p += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                overflow = true;
                continue;
            }
            if (event->mask & IN_IGNORED) {
                watchDirs.remove(event->wd);
                continue;
            }
            const QString dir = watchDirs.value(event->wd);
            // An event without a name concerns the watched folder itself, not a file in it.
            if (dir.isEmpty() || event->len == 0)
                continue;
            const QString path = dir + QLatin1Char('/') + QFile::decodeName(event->name);
            if (event->mask & IN_ISDIR) {
                if (options.recursive && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                    !excluded(path)) {
                    // A folder moved in brings files no event tells about.
                    watchTree(path);
                    scanTree(path, false);
                }
                continue;
            }
            if (event->mask & IN_MODIFY)
                note(path, true);
            else if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
                note(path, false);
            else
                note(path, std::nullopt);
        }
    }
    if (overflow) {
        // Events were lost: what is open for writing is not known any more.
        for (Pending &entry : pending)
            entry.sighting.writing = false;
        rescan();
    }
    for (const QString &path : std::as_const(order))
        consider(path, writing.value(path));
}
#endif

} // namespace tovana
