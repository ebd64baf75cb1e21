#pragma once

#include <QString>
#include <QStringList>

namespace tovana {

// Application settings store: QSettings(settingsOrganisation, settingsApplication).
inline const QString settingsOrganisation = QStringLiteral("Zendri");
inline const QString settingsApplication = QStringLiteral("Tovana");

inline constexpr const char appVersion[] = "1.0.2";
inline constexpr const char productId[] = "tovana";

// Accepted input extensions, lower case, in the order the file dialog lists them.
inline const QStringList videoExtensions = {
    "mp4",  "mkv", "avi",  "mov", "wmv", "asf", "flv", "webm", "m4v", "ts",  "mts",
    "m2ts", "mpg", "mpeg", "mpe", "vob", "3gp", "3g2", "ogv",  "ogm", "rm",  "rmvb",
    "divx", "f4v", "mxf",  "dv",  "wtv", "gif", "264", "h264", "265", "hevc"};
// Sound files, queued too: they convert with the audio settings alone.
inline const QStringList audioExtensions = {"mp3", "m4a", "flac", "wav", "ogg", "oga", "opus"};

// Set at build time (see the top-level CMakeLists.txt).
QString makerWebAddress();
QString updateServiceHost();

} // namespace tovana
