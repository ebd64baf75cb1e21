/*
 * Keeps the record of finished runs within bounds, turns it into compact JSON and back, and lays
 * out one entry as text. Reading applies the same bounds as boundActivity gives any list, so an
 * oversized file cannot bring back more than the limits allow. Nothing here opens a file; callers
 * move the bytes to and from the path given at the end.
 */
#include "core/queue/activitylog.h"

#include "core/queue/queuefiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace tovana {

void boundActivity(QList<ActivityEntry> *entries)
{
    // Drops from the front, so entries must be ordered oldest first: with 503 entries the first 3
    // go.
    if (entries->size() > maxActivityEntries)
        entries->remove(0, entries->size() - maxActivityEntries);
    for (ActivityEntry &entry : *entries) {
        if (entry.ffmpegOutput.size() > maxActivityOutputChars)
            entry.ffmpegOutput = entry.ffmpegOutput.right(maxActivityOutputChars);
    }
}

// The keys must match those activityFromJson reads. Sizes go through double, which is exact up to
// 2^53 bytes, and Qt::ISODate keeps whole seconds only.
QByteArray activityJson(const QList<ActivityEntry> &entries)
{
    QJsonArray all;
    for (const ActivityEntry &e : entries)
        all.append(QJsonObject{{"ended", e.ended.toString(Qt::ISODate)},
                               {"input", e.input},
                               {"output", e.output},
                               {"command", e.command},
                               {"outcome", e.outcome},
                               {"size", double(e.outputSize)},
                               {"log", e.ffmpegOutput}});
    return QJsonDocument(QJsonObject{{"version", 1}, {"entries", all}})
        .toJson(QJsonDocument::Compact);
}

QList<ActivityEntry> activityFromJson(const QByteArray &json)
{
    QList<ActivityEntry> entries;
    // Each step of this chain yields an empty value on a mismatch, so unreadable bytes give an
    // empty list instead of an error.
    const QJsonArray all = QJsonDocument::fromJson(json).object().value("entries").toArray();
    for (const QJsonValue &value : all) {
        const QJsonObject o = value.toObject();
        if (!o.value("input").isString() || !o.value("command").isString())
            continue;
        // Filled by position, so the order must follow the fields of ActivityEntry. A missing size
        // becomes -1, which means nothing was written; other missing texts become empty.
        entries.append({QDateTime::fromString(o.value("ended").toString(), Qt::ISODate),
                        o.value("input").toString(), o.value("output").toString(),
                        o.value("command").toString(), o.value("outcome").toString(),
                        qint64(o.value("size").toDouble(-1)), o.value("log").toString()});
    }
    boundActivity(&entries);
    return entries;
}

QString activityText(const ActivityEntry &e)
{
    QStringList lines;
    lines << QStringLiteral("파일: %1").arg(QDir::toNativeSeparators(e.input));
    lines << QStringLiteral("끝난 시각: %1").arg(e.ended.toLocalTime().toString(Qt::ISODate));
    lines << QStringLiteral("결과: %1").arg(e.outcome);
    // Zero passes this test, so an empty output file is still listed; only -1 leaves the line out.
    if (e.outputSize >= 0)
        lines << QStringLiteral("출력: %1 (%2)")
                     .arg(QDir::toNativeSeparators(e.output), sizeText(e.outputSize));
    lines << QStringLiteral("명령:") << e.command;
    lines << QStringLiteral("ffmpeg 출력:") << e.ffmpegOutput;
    return lines.join(QLatin1Char('\n'));
}

QString activityLogPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/activity.json");
}

} // namespace tovana
