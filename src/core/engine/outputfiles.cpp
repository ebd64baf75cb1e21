#include "core/engine/outputfiles.h"

#include "core/engine/namelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tovana {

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

QString partialOutputPath(const QString &output, quint64 id)
{
    const QFileInfo info(output);
    // Longer than the output's own name, it is cut to the folder's limit on its own.
    return info.path() + QLatin1Char('/') +
           fittedFileName(QLatin1Char('.') + info.completeBaseName(),
                          QStringLiteral(".tovana-part-%1.%2").arg(id).arg(info.suffix()),
                          fileNameLimit(info.path()));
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
        return {output, {}};
    }
    QString target = QFileInfo::exists(output) ? freeNumberedName(output) : output;
    for (;;) {
        QString reason;
        switch (renameWithoutReplacing(partial, target, &reason)) {
        case RenameResult::Done:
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
    if (!partial.isEmpty())
        QFile::remove(partial);
}

} // namespace tovana
