/*
 * Turns command-line arguments into one ordered list of videos. Each argument is made absolute and
 * expanded by queueFilesFor, and its files are appended unless their identity was already seen.
 * The first argument that yields no file stops the work with an error worded by whyNothing; lesser
 * trouble only adds a note.
 */
#include "core/cli/cliinputs.h"

#include "core/engine/outputnames.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace tovana {

namespace {

// The order of the tests picks the message: unreadable names are tested before exists(), so such a
// file is not reported as missing.
QString whyNothing(const QString &argument, const QFileInfo &info, int unreadable)
{
    if (unreadable > 0 && !info.isDir())
        return QStringLiteral("이름을 읽을 수 없는 파일입니다 (UTF-8이 아닌 이름): %1")
            .arg(argument);
    if (unreadable > 0)
        return QStringLiteral("폴더의 영상 %1개는 이름을 읽을 수 없습니다 (UTF-8이 아닌 이름): %2")
            .arg(unreadable)
            .arg(argument);
    if (!info.exists())
        return QStringLiteral("파일이나 폴더가 없습니다: %1").arg(argument);
    if (info.isDir())
        return QStringLiteral("폴더에 영상 파일이 없습니다: %1").arg(argument);
    if (!info.isFile())
        return QStringLiteral("일반 파일이 아닙니다: %1").arg(argument);
    return QStringLiteral("영상 파일이 아닙니다 (확장자로 판단): %1").arg(argument);
}

} // namespace

CliInputs gatherInputs(const QStringList &arguments, const QString &currentDir, bool recursive)
{
    CliInputs r;
    QSet<QString> seen;
    const QDir base(currentDir);
    for (const QString &argument : arguments) {
        const QString absolute = QDir::cleanPath(base.absoluteFilePath(argument));
        int unreadable = 0;
        const QList<QueueFile> files = queueFilesFor(absolute, &unreadable, recursive);
        if (files.isEmpty()) {
            // Files of earlier arguments are still in r.files here, so error must be looked at
            // first.
            r.error = whyNothing(argument, QFileInfo(absolute), unreadable);
            return r;
        }
        if (unreadable > 0)
            r.notes << QStringLiteral("이름을 읽을 수 없는 영상 %1개는 변환하지 않습니다 (UTF-8이 "
                                      "아닌 이름): %2")
                           .arg(unreadable)
                           .arg(argument);
        for (const QueueFile &file : files) {
            // `seen` spans all arguments: a file named first and met again through its folder
            // keeps its first place and its first `relative` flag.
            const QString identity = fileIdentity(file.path);
            if (seen.contains(identity)) {
                r.notes << QStringLiteral("두 번 주어진 파일은 한 번만 변환합니다: %1")
                               .arg(QDir::toNativeSeparators(file.path));
                continue;
            }
            seen.insert(identity);
            r.files.append({file, QDir::isRelativePath(argument)});
        }
    }
    return r;
}

} // namespace tovana
