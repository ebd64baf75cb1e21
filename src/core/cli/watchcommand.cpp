/*
 * Makes the decisions for watching folders: what to watch and leave out, whether the request makes
 * sense, how a stop signal ends the program, where finished sources go and how a result is worded.
 * The functions start no watch and move no file; they return options, paths and text for the
 * caller to act on. Folders are compared as absolute, cleaned text.
 */
#include "core/cli/watchcommand.h"

#include "core/cli/reportlines.h"

#include <QDir>
#include <QFileInfo>
#include <csignal>

namespace tovana {

namespace {

// Removes trailing slashes, "." and "..", without which the text comparisons below would miss
// equal folders.
QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

bool strictlyInside(const QString &path, const QString &folder)
{
    // The added slash keeps "/in2" from counting as inside "/in", and a folder from counting as
    // inside itself.
    return path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

FolderWatch::Options watchOptions(const CliOptions &options, const QString &outputFolder)
{
    FolderWatch::Options w;
    for (const QString &folder : options.inputs) {
        const QString path = absoluteClean(folder);
        if (!w.folders.contains(path))
            w.folders << path;
    }
    w.recursive = options.recursive;
    // Fractions of a second count: 2.5 becomes 2500 ms.
    w.settleMs = qint64(options.settleSeconds.value_or(defaultSettleSeconds) * 1000);
    w.newOnly = options.newOnly;
    // With sameFolder the results have no folder of their own to leave out. A folder equal to a
    // watched one is not excluded either, as that would leave out the watched folder itself.
    for (const QString &excluded :
         {options.sameFolder ? QString() : outputFolder, options.moveDone}) {
        if (excluded.isEmpty())
            continue;
        const QString path = absoluteClean(excluded);
        for (const QString &folder : std::as_const(w.folders)) {
            if (strictlyInside(path, folder)) {
                w.excludedFolders << path;
                break;
            }
        }
    }
    return w;
}

QString watchFoldersProblem(const QStringList &folders, const QString &moveDone)
{
    for (const QString &folder : folders) {
        if (!QFileInfo(folder).isDir())
            return QStringLiteral("감시할 폴더가 없습니다: %1")
                .arg(QDir::toNativeSeparators(folder));
    }
    if (moveDone.isEmpty())
        return {};
    const QString target = absoluteClean(moveDone);
    for (const QString &folder : folders) {
        // Only the target is cleaned here, so `folders` must already be in the form watchOptions
        // gives them.
        if (target == folder)
            return QStringLiteral("--move-done 폴더가 감시 폴더와 같습니다: %1")
                .arg(QDir::toNativeSeparators(target));
    }
    return {};
}

QString watchingNote(const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders)
        names << QDir::toNativeSeparators(folder);
    return QStringLiteral("감시 중: 폴더 %1개 (%2)").arg(folders.size()).arg(names.join(", "));
}

bool watchInterrupted(int signal)
{
    // Any signal other than SIGTERM counts as an interruption, and watchExit picks the exit code
    // from this same answer.
    return signal != SIGTERM;
}

CliExit watchExit(int signal)
{
    return watchInterrupted(signal) ? CliExit::Interrupted : CliExit::Converted;
}

// With "/in" watched and "/done" as the target, "/in/a/b.mp4" goes to "/done/a/b.mp4", or to
// "/done/a/b (2).mp4" when that is taken. Without a watched folder only the file name is kept. No
// folder is created here.
QString movedSourcePath(const QString &source, const QString &watchedFolder,
                        const QString &moveDone, const std::function<bool(const QString &)> &exists)
{
    const QString relative = watchedFolder.isEmpty() ? QFileInfo(source).fileName()
                                                     : QDir(watchedFolder).relativeFilePath(source);
    const QString plain = QDir::cleanPath(moveDone + QLatin1Char('/') + relative);
    if (!exists(plain))
        return plain;
    const QFileInfo info(plain);
    // The split is at the last dot, so "show.e01.mkv" becomes "show.e01 (2).mkv".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Ends only when `exists` answers false. The name was free at that moment but is not reserved.
    for (int n = 2;; ++n) {
        const QString numbered = info.path() + QLatin1Char('/') +
                                 QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        if (!exists(numbered))
            return numbered;
    }
}

QString watchFileLine(const QString &input, FileResult result, const QString &output,
                      const QString &log)
{
    const QString name = QDir::toNativeSeparators(input);
    if (result != FileResult::Failed)
        return finishedLine(name, result, output, {});
    // The log is held back from finishedLine, which would add up to five indented lines; its last
    // non-blank line follows the head after a colon instead.
    const QStringList last = logExcerpt(log, 1);
    const QString head = finishedLine(name, result, output, {});
    return last.isEmpty() ? head : QStringLiteral("%1: %2").arg(head, last.constLast());
}

} // namespace tovana
