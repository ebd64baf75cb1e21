#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tovana {

// The longest version-information reply that is read; a longer one is given up unread.
inline constexpr qint64 maxVersionInfoBytes = 1024 * 1024;

// What the update service says about the newest version.
struct VersionInfo {
    QString version;
    QString url;
    QString file;   // offered file name, not yet made safe (see installerFileName)
    QString sha256; // lower case
    QString notes;
    qint64 size = -1;  // bytes of the installer; -1 when not given (or null)
    QString signature; // base64; empty when not given
};

// The version information in a reply body; nothing when it is not a JSON object with version,
// an http(s) url and sha256 texts, or when a given size is not a whole, non-negative number of
// bytes.
std::optional<VersionInfo> parseVersionInfo(const QByteArray &body);

// Whether an offered installer address may be downloaded: over the web and nothing else, since a
// file:, qrc: or data: address would make the offer read something on this machine.
bool isWebAddress(const QString &url);

} // namespace tovana
