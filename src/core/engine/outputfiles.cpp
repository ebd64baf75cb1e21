#include "core/engine/outputfiles.h"

#include "core/engine/namelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tovana {

namespace {

const QLatin1String partialFolderPrefix(".tovana-part-");
constexpr int partialFolderRandomLength = 6; // QTemporaryDir's XXXXXX: letters and digits

bool isPartialFolderName(const QString &name)
{
    if (name.size() != partialFolderPrefix.size() + partialFolderRandomLength ||
        !name.startsWith(partialFolderPrefix))
        return false;
    for (const QChar c : QStringView(name).sliced(partialFolderPrefix.size())) {
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

// Removes the private folder once it is empty; anything else in it keeps it.
void removeEmptyPartialFolder(const QString &partial)
{
    const QFileInfo folder(QFileInfo(partial).path());
    if (isPartialFolderName(folder.fileName()))
        QDir().rmdir(folder.filePath());
}

} // namespace

#ifdef Q_OS_WIN
// Windows: an open file cannot be deleted by others, so the lock is a file held open inside.
class PartialFolderHold {
public:
    static QString lockPath(const QString &folder) { return folder + QStringLiteral("/.lock"); }
    bool take(const QString &folder)
    {
        this->folder = folder;
        lock.setFileName(lockPath(folder));
        return lock.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    ~PartialFolderHold()
    {
        if (lock.isOpen()) {
            lock.close();
            lock.remove();
            QDir().rmdir(folder);
        }
    }

private:
    QString folder;
    QFile lock;
};

namespace {

// Takes a folder no live run holds: its lock file could be removed (or there was none).
bool takeStale(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    const QString lock = PartialFolderHold::lockPath(folder);
    return !QFileInfo::exists(lock) || QFile::remove(lock);
}

void removeStaleFolder(const QString &folder)
{
    if (!takeStale(folder))
        return;
    QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QFile::remove(dir.filePath(name));
    QDir().rmdir(folder);
}

bool removeStaleFile(const QString &partial)
{
    const QFileInfo file(partial);
    if (!takeStale(file.path()) || file.isSymLink() || !file.isFile() || !QFile::remove(partial))
        return false;
    QDir().rmdir(file.path());
    return true;
}

} // namespace
#else
// Elsewhere: flock on the folder itself, which ends with the process that holds it, however it
// ends.
class PartialFolderHold {
public:
    bool take(const QString &folder)
    {
        this->folder = folder;
        // Where the file system has no locks, the folder is held all the same: a run cleaning
        // up never takes a folder it cannot lock.
        fd = openFolder(folder);
        if (fd >= 0 && lock(fd) == Lock::Held) {
            ::close(std::exchange(fd, -1));
            return false;
        }
        // A run cleaning stale folders may have taken this one between its making and the lock.
        struct stat held {
        }, named{};
        return fd >= 0 && ::fstat(fd, &held) == 0 &&
               ::lstat(QFile::encodeName(folder).constData(), &named) == 0 &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }
    ~PartialFolderHold()
    {
        if (fd < 0)
            return;
        // A job made but never run leaves nothing behind.
        QDir().rmdir(folder);
        ::close(fd);
    }
    // The folder itself, never a link to one, and ours; -1 otherwise.
    static int openFolder(const QString &folder)
    {
        const int fd = ::open(QFile::encodeName(folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    enum class Lock { Taken, Held, Unsupported };
    static Lock lock(int fd)
    {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Lock::Taken;
        return errno == EWOULDBLOCK ? Lock::Held : Lock::Unsupported;
    }
    // The folder opened and locked for cleaning up; -1 when it is in use, not ours or cannot be
    // locked.
    static int lockFolder(const QString &folder)
    {
        const int fd = openFolder(folder);
        if (fd >= 0 && lock(fd) != Lock::Taken) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

private:
    QString folder;
    int fd = -1;
};

namespace {

// Removes what is in the locked folder by name relative to it: links go themselves, and nothing
// outside the folder is reached.
void removeFolderEntries(int fd)
{
    const int listing = ::dup(fd);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

void removeStaleFolder(const QString &folder)
{
    const int fd = PartialFolderHold::lockFolder(folder);
    if (fd < 0)
        return;
    removeFolderEntries(fd);
    QDir().rmdir(folder);
    ::close(fd);
}

bool removeStaleFile(const QString &partial)
{
    const QFileInfo file(partial);
    const int fd = PartialFolderHold::lockFolder(file.path());
    if (fd < 0)
        return false;
    const QByteArray name = QFile::encodeName(file.fileName());
    struct stat st {};
    const bool removed = ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(st.st_mode) && ::unlinkat(fd, name.constData(), 0) == 0;
    if (removed)
        QDir().rmdir(file.path());
    ::close(fd);
    return removed;
}

} // namespace
#endif

namespace {

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString freeNumberedName(const QString &output)
{
    const QFileInfo info(output);
    const int limit = fileNameLimit(info.path());
    for (int n = 2;; ++n) {
        const QString candidate =
            info.path() + QLatin1Char('/') +
            fittedFileName(info.completeBaseName(),
                           QStringLiteral("_%1.%2").arg(n).arg(info.suffix()), limit);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString cannotSaveText(const QString &target, const QString &reason)
{
    return QStringLiteral("출력 파일을 저장할 수 없습니다: %1\n%2")
        .arg(QDir::toNativeSeparators(target), reason);
}

} // namespace

PartialOutput createPartialOutput(const QString &output)
{
    const QFileInfo info(output);
    const QString pattern = info.path() + QLatin1Char('/') + partialFolderPrefix +
                            QString(partialFolderRandomLength, QLatin1Char('X'));
    // Another attempt only when a run cleaning the folder took the new one before its lock.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QTemporaryDir folder(pattern);
        if (!folder.isValid())
            return {{}, cannotSaveText(output, folder.errorString()), {}};
        folder.setAutoRemove(false);
        auto hold = std::make_shared<PartialFolderHold>();
        if (hold->take(folder.path()))
            return {folder.filePath(info.fileName()), {}, std::move(hold)};
        QDir().rmdir(folder.path());
    }
    return {{}, cannotSaveText(output, QStringLiteral("임시 폴더를 잠글 수 없습니다")), {}};
}

bool isPartialOutputOf(const QString &partial, const QString &output)
{
    if (!QDir::isAbsolutePath(partial) || QDir::cleanPath(partial) != partial)
        return false;
    const QFileInfo file(partial);
    const QFileInfo folder(file.path());
    const QFileInfo target(output);
    return file.fileName() == target.fileName() && isPartialFolderName(folder.fileName()) &&
           folder.path() == QDir::cleanPath(target.path());
}

void removeStalePartialOutputs(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({partialFolderPrefix + QLatin1Char('*')},
                       QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        if (isPartialFolderName(name))
            removeStaleFolder(dir.filePath(name));
    }
}

bool removeRecordedPartialOutput(const QString &partial, const QString &output)
{
    return isPartialOutputOf(partial, output) && removeStaleFile(partial);
}

RenameResult renameWithoutReplacing(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), 0))
        return RenameResult::Done;
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return RenameResult::TargetExists;
    *error = QString::fromStdString(std::system_category().message(int(code)));
    return RenameResult::Failed;
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int code = 0;
#ifdef Q_OS_LINUX
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return RenameResult::Done;
    code = errno;
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP) {
        // A file system without the flag: a new link is refused where a file is.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return RenameResult::Done;
        }
        code = errno;
    }
    if (code == EEXIST)
        return RenameResult::TargetExists;
#endif
    // Neither is possible here (no hard links either): look first, which leaves a moment.
    if (code == 0 || code == EPERM || code == EINVAL || code == ENOSYS || code == ENOTSUP) {
        if (QFileInfo::exists(to))
            return RenameResult::TargetExists;
        if (::rename(source.constData(), target.constData()) == 0)
            return RenameResult::Done;
        code = errno;
    }
    *error = QString::fromLocal8Bit(std::strerror(code));
    return RenameResult::Failed;
#endif
}

CommittedOutput commitPartialOutput(const QString &partial, const QString &output,
                                    bool replaceExisting)
{
    if (replaceExisting) {
        // A rename within one folder replaces the target in one step, so a replaced file is
        // never missing half-way.
        std::error_code error;
        std::filesystem::rename(nativePath(partial), nativePath(output), error);
        if (error)
            return {{}, cannotSaveText(output, QString::fromLocal8Bit(error.message().c_str()))};
        removeEmptyPartialFolder(partial);
        return {output, {}};
    }
    QString target = QFileInfo::exists(output) ? freeNumberedName(output) : output;
    for (;;) {
        QString reason;
        switch (renameWithoutReplacing(partial, target, &reason)) {
        case RenameResult::Done:
            removeEmptyPartialFolder(partial);
            return {target, {}};
        case RenameResult::TargetExists:
            target = freeNumberedName(output);
            break;
        case RenameResult::Failed:
            return {{}, cannotSaveText(target, reason)};
        }
    }
}

void discardPartialOutput(const QString &partial)
{
    if (partial.isEmpty())
        return;
    QFile::remove(partial);
    removeEmptyPartialFolder(partial);
}

} // namespace tovana
