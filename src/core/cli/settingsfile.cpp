/*
 * Reads the settings file as UTF-8 text, or returns the message that says why it cannot be used.
 */
#include "core/cli/settingsfile.h"

#include <QFile>
#include <QFileInfo>

namespace tovana {

// A path that does not exist passes the type and size checks, its size being 0, and is reported by
// the failed open.
SettingsFileText readSettingsFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {std::nullopt, QStringLiteral("설정 파일이 일반 파일이 아닙니다: %1").arg(path)};
    const QString tooLarge = QStringLiteral("설정 파일이 너무 큽니다(%1 MB까지 읽습니다): %2")
                                 .arg(maxSettingsFileBytes / (1024 * 1024))
                                 .arg(path);
    if (info.size() > maxSettingsFileBytes)
        return {std::nullopt, tooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("설정 파일을 읽을 수 없습니다: %1").arg(path)};
    // It may have grown since it was looked at.
    const QByteArray bytes = file.read(maxSettingsFileBytes + 1);
    // One byte more than the limit was asked for, so exactly 1048576 bytes are accepted and
    // 1048577 prove the file too large.
    if (bytes.size() > maxSettingsFileBytes)
        return {std::nullopt, tooLarge};
    return {QString::fromUtf8(bytes), {}};
}

} // namespace tovana
