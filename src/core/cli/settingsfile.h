#pragma once

#include <QString>
#include <optional>

// Reading the file of --settings: a snapshot is small, so only a regular file of at most
// `maxSettingsFileBytes` is read (a device or a FIFO would never end or never start).
namespace tovana {

inline constexpr qint64 maxSettingsFileBytes = 1024 * 1024;

struct SettingsFileText {
    std::optional<QString> text;
    QString error; // the usage error when there is no text
};

SettingsFileText readSettingsFile(const QString &path);

} // namespace tovana
