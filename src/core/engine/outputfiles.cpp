#include "core/engine/outputfiles.h"

#include "core/engine/namelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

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

CommittedOutput commitPartialOutput(const QString &partial, const QString &output,
                                    bool replaceExisting)
{
    const QString target =
        QFileInfo::exists(output) && !replaceExisting ? freeNumberedName(output) : output;
    // A rename within one folder replaces the target in one step, so a replaced file is never
    // missing half-way.
    std::error_code error;
    std::filesystem::rename(nativePath(partial), nativePath(target), error);
    if (error) {
        return {{},
                QStringLiteral("출력 파일을 저장할 수 없습니다: %1\n%2")
                    .arg(QDir::toNativeSeparators(target),
                         QString::fromLocal8Bit(error.message().c_str()))};
    }
    return {target, {}};
}

void discardPartialOutput(const QString &partial)
{
    if (!partial.isEmpty())
        QFile::remove(partial);
}

} // namespace tovana
