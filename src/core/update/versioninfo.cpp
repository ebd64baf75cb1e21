/*
 * Turns the update service's JSON reply into a VersionInfo, or into nothing when a required field
 * is unusable, and tells web addresses from other kinds.
 */
#include "core/update/versioninfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace tovana {

namespace {

// JSON numbers are doubles: every whole number up to 2^53 is exact.
constexpr double largestExactSize = 9007199254740992.0;

// Gives -1 for an absent or null size, the number itself for a whole one from 0 to 2^53, and
// nothing for the rest: 1024 passes, while 10.5, -1 and the text "1024" are refused.
std::optional<qint64> parseSize(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return qint64(-1);
    const double size = value.toDouble(-1);
    if (!value.isDouble() || size < 0 || size > largestExactSize || std::floor(size) != size)
        return std::nullopt;
    return qint64(size);
}

} // namespace

std::optional<VersionInfo> parseVersionInfo(const QByteArray &body)
{
    // A body that is no JSON object becomes an empty object here, and its empty texts then fail
    // the required-field test below.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    VersionInfo info;
    info.version = object.value(QLatin1String("version")).toString();
    info.url = object.value(QLatin1String("url")).toString();
    info.file = object.value(QLatin1String("file")).toString();
    info.sha256 = object.value(QLatin1String("sha256")).toString().toLower();
    info.notes = object.value(QLatin1String("notes")).toString();
    info.signature = object.value(QLatin1String("signature")).toString();
    const std::optional<qint64> size = parseSize(object.value(QLatin1String("size")));
    if (info.version.isEmpty() || info.url.isEmpty() || info.sha256.isEmpty() || !size)
        return std::nullopt;
    info.size = *size;
    return info;
}

bool isWebAddress(const QString &url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

} // namespace tovana
