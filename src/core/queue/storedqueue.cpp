/*
 * Turns queue items into JSON text and back, and sorts out which of the read items can be queued
 * again. On the way out, storedFile makes one compact object per item and storedQueueText joins
 * those texts under a version number. On the way in, readStoredQueue checks every member before it
 * accepts a row and gives up the whole list at the first bad one; restoreQueue then drops rows by
 * what the disk says. storedPart and storedAlike cover the same members that storedFile writes, so
 * a new stored member has to be added to all three and to the reader.
 */
#include "core/queue/storedqueue.h"

#include "core/settings/snapshot.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <algorithm>

namespace tovana {

namespace {

// One table of these serves both directions, so the name written and the name accepted cannot
// drift apart.
template <typename Enum> struct Named {
    Enum value;
    const char *name;
};

// The names are part of the file format: after renaming one, queues already stored with it are
// refused as having an unknown status. Checking has no entry, so a status goes through
// storedStatus before it is looked up here.
constexpr Named<QueueStatus> statusNames[] = {{QueueStatus::Waiting, "waiting"},
                                              {QueueStatus::Running, "running"},
                                              {QueueStatus::Done, "done"},
                                              {QueueStatus::Failed, "failed"},
                                              {QueueStatus::Skipped, "skipped"},
                                              {QueueStatus::Canceled, "canceled"}};

// A row being checked had not ended: stored as running, a new start takes it as an interrupted
// encode.
QueueStatus storedStatus(QueueStatus status)
{
    return status == QueueStatus::Checking ? QueueStatus::Running : status;
}

// A value without an entry gives an empty string, which the reader would refuse.
template <typename Enum, std::size_t N> QString nameOf(const Named<Enum> (&table)[N], Enum value)
{
    for (const Named<Enum> &entry : table) {
        if (entry.value == value)
            return QLatin1String(entry.name);
    }
    return {};
}

// A missing or non-text member converts to an empty string, which matches no entry, so it ends as
// nullopt just like an unknown name.
template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const Named<Enum> (&table)[N], const QJsonValue &name)
{
    for (const Named<Enum> &entry : table) {
        if (name.toString() == QLatin1String(entry.name))
            return entry.value;
    }
    return std::nullopt;
}

// An optional member: absent, or of the given type.
bool absentOr(const QJsonObject &object, const char *key, QJsonValue::Type type)
{
    // A JSON null is present and has its own type, so "log": null is refused while a left-out
    // "log" passes.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isUndefined() || value.type() == type;
}

bool isWholeNumber(const QJsonValue &value)
{
    // toInteger falls back to 0 for a number with a fraction, so 2.5 compares with 0 and fails,
    // while 3.0 compares with 3 and passes.
    return value.isDouble() && value.toDouble() == double(value.toInteger());
}

// Version 1 kept the subtitle cell's text and colour; what they said becomes the plain choice.
void readCellOfVersion1(const QJsonObject &s, SubtitleState *subtitle)
{
    // Needs path, off and track already set, since they decide how the text is read. With a track,
    // "내장:kor" gives the language "kor"; without one, "a.srt (입힘)" marks the side car as chosen,
    // and "SRT · ASS" becomes the two found kinds "SRT" and "ASS".
    const QString text = s.value(QLatin1String("text")).toString();
    const QString embedded = QStringLiteral("내장:");
    const QString burned = QStringLiteral(" (입힘)");
    if (subtitle->off)
        return;
    if (subtitle->track) {
        if (text.startsWith(embedded))
            subtitle->language = text.mid(embedded.size());
    } else if (text.endsWith(burned)) {
        subtitle->sideCarChosen = true;
        subtitle->chosenAfterOff =
            s.value(QLatin1String("tone")).toString() == QLatin1String("muted");
    } else if (!text.isEmpty() && text != QStringLiteral("없음")) {
        subtitle->found = text.split(QStringLiteral(" · "));
    }
}

// Returns what is wrong, or an empty string once the choice is filled in. All checks come before
// the first assignment, so a refused value leaves the subtitle untouched.
QString readSubtitle(const QJsonValue &value, int version, SubtitleState *subtitle)
{
    const QJsonObject s = value.toObject();
    if (!value.isObject() || !s.value(QLatin1String("path")).isString() ||
        !s.value(QLatin1String("off")).isBool())
        return QStringLiteral("its subtitle is not a subtitle choice");
    if (version == 1) {
        const QString tone = s.value(QLatin1String("tone")).toString();
        if (!s.value(QLatin1String("text")).isString() ||
            !QStringList{"plain", "good", "bad", "muted"}.contains(tone))
            return QStringLiteral("its subtitle is not a subtitle choice");
    } else {
        const QJsonValue found = s.value(QLatin1String("found"));
        const QJsonArray kinds = found.toArray();
        // The isArray test is needed beside all_of: toArray turns any other type into an empty
        // array, for which all_of is true.
        const bool foundText =
            found.isUndefined() ||
            (found.isArray() && std::all_of(kinds.begin(), kinds.end(), [](const QJsonValue &kind) {
                 return kind.isString();
             }));
        if (!foundText || !absentOr(s, "language", QJsonValue::String) ||
            !absentOr(s, "chosen", QJsonValue::Bool) || !absentOr(s, "afterOff", QJsonValue::Bool))
            return QStringLiteral("its subtitle is not a subtitle choice");
    }
    const QJsonValue track = s.value(QLatin1String("track"));
    // Stream 0 is valid and an absent track means none was chosen; -1 or 1.5 is refused.
    if (!track.isUndefined() && !(isWholeNumber(track) && track.toInteger() >= 0))
        return QStringLiteral("its subtitle stream is not a stream number");
    subtitle->path = s.value(QLatin1String("path")).toString();
    subtitle->off = s.value(QLatin1String("off")).toBool();
    if (!track.isUndefined())
        subtitle->track = int(track.toInteger());
    if (version == 1) {
        readCellOfVersion1(s, subtitle);
        return {};
    }
    // Members left out by storedFile read back as an empty list, an empty string or false, the
    // same values that made it leave them out.
    for (const QJsonValue kind : s.value(QLatin1String("found")).toArray())
        subtitle->found << kind.toString();
    subtitle->language = s.value(QLatin1String("language")).toString();
    subtitle->sideCarChosen = s.value(QLatin1String("chosen")).toBool();
    subtitle->chosenAfterOff = s.value(QLatin1String("afterOff")).toBool();
    return {};
}

// Returns the problem, or an empty string on success. The id and size are not read: restoreQueue
// takes the size from the disk, and the queue gives out new ids.
QString readFile(const QJsonValue &value, int version, QueueItem *item)
{
    const QJsonObject f = value.toObject();
    const QString path = f.value(QLatin1String("path")).toString();
    if (!value.isObject() || path.isEmpty())
        return QStringLiteral("it has no source path");
    const std::optional<QueueStatus> status =
        valueOf(statusNames, f.value(QLatin1String("status")));
    if (!status)
        return QStringLiteral("its status is unknown");
    if (!absentOr(f, "settings", QJsonValue::String) || !absentOr(f, "log", QJsonValue::String) ||
        !absentOr(f, "partial", QJsonValue::String) || !absentOr(f, "output", QJsonValue::String) ||
        !absentOr(f, "subfolder", QJsonValue::String) ||
        !absentOr(f, "watchFolder", QJsonValue::String) ||
        !absentOr(f, "outputFolder", QJsonValue::String))
        return QStringLiteral("its settings, log, output or partial output is not text");
    if (const QString problem =
            readSubtitle(f.value(QLatin1String("subtitle")), version, &item->subtitle);
        !problem.isEmpty())
        return problem;
    item->path = path;
    item->name = QFileInfo(path).fileName();
    item->status = *status;
    // Progress is not stored, so it is derived: a done row shows 100 and any other row starts from
    // 0.
    item->percent = *status == QueueStatus::Done ? 100 : 0;
    item->failureLog = f.value(QLatin1String("log")).toString();
    item->partial = f.value(QLatin1String("partial")).toString();
    item->subfolder = f.value(QLatin1String("subfolder")).toString();
    item->output = f.value(QLatin1String("output")).toString();
    item->watchFolder = f.value(QLatin1String("watchFolder")).toString();
    item->outputFolder = f.value(QLatin1String("outputFolder")).toString();
    // The stored snapshot is applied over default settings. Without the member ownSettings stays
    // unset, which is different from having settings that equal the defaults.
    if (const QJsonValue settings = f.value(QLatin1String("settings")); settings.isString())
        item->ownSettings =
            applySnapshot(ConversionSettings{}, snapshotFromJson(settings.toString()));
    return {};
}

} // namespace

// Members at their default are left out, which keeps long queues small; the reader takes their
// absence for that default. This always writes the current form, also for rows read from version
// 1.
QByteArray storedFile(const QueueItem &item)
{
    const SubtitleState &s = item.subtitle;
    QJsonObject subtitle{{"path", s.path}, {"off", s.off}};
    // Tests whether a track is set, not its number, so stream 0 is written too.
    if (s.track)
        subtitle.insert(QLatin1String("track"), *s.track);
    if (!s.found.isEmpty())
        subtitle.insert(QLatin1String("found"), QJsonArray::fromStringList(s.found));
    if (!s.language.isEmpty())
        subtitle.insert(QLatin1String("language"), s.language);
    if (s.sideCarChosen)
        subtitle.insert(QLatin1String("chosen"), true);
    if (s.chosenAfterOff)
        subtitle.insert(QLatin1String("afterOff"), true);
    QJsonObject file{{"path", item.path},
                     {"status", nameOf(statusNames, storedStatus(item.status))},
                     {"subtitle", subtitle}};
    if (item.ownSettings)
        file.insert(QLatin1String("settings"), snapshotToJson(toSnapshot(*item.ownSettings)));
    if (!item.failureLog.isEmpty())
        file.insert(QLatin1String("log"), item.failureLog);
    // The output is stored only beside a partial; storedAlike relies on this when it ignores a
    // changed output.
    if (!item.partial.isEmpty()) {
        file.insert(QLatin1String("partial"), item.partial);
        file.insert(QLatin1String("output"), item.output);
    }
    if (!item.subfolder.isEmpty())
        file.insert(QLatin1String("subfolder"), item.subfolder);
    if (!item.watchFolder.isEmpty())
        file.insert(QLatin1String("watchFolder"), item.watchFolder);
    if (!item.outputFolder.isEmpty())
        file.insert(QLatin1String("outputFolder"), item.outputFolder);
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

// Copies only what storedFile needs, plus the id under which the writer caches the row's text.
// Name, size and percent stay at their defaults.
QueueItem storedPart(const QueueItem &item)
{
    QueueItem part;
    part.id = item.id;
    part.path = item.path;
    part.status = storedStatus(item.status);
    part.subtitle = item.subtitle;
    part.ownSettings = item.ownSettings;
    part.failureLog = item.failureLog;
    part.partial = item.partial;
    part.output = item.output;
    part.subfolder = item.subfolder;
    part.watchFolder = item.watchFolder;
    part.outputFolder = item.outputFolder;
    return part;
}

// QueueStore skips the write when this is true, so a stored member not compared here could change
// without reaching the file. Going from Checking to Running counts as alike because both are
// stored as running. The output counts only with a partial: setting the partial later makes the
// rows differ, and the fresh copy then brings the current output along.
bool storedAlike(const QueueItem &a, const QueueItem &b)
{
    const SubtitleState &s = a.subtitle;
    const SubtitleState &t = b.subtitle;
    return a.path == b.path && storedStatus(a.status) == storedStatus(b.status) &&
           s.path == t.path && s.track == t.track && s.off == t.off && s.found == t.found &&
           s.language == t.language && s.sideCarChosen == t.sideCarChosen &&
           s.chosenAfterOff == t.chosenAfterOff && a.failureLog == b.failureLog &&
           a.partial == b.partial && (a.partial.isEmpty() || a.output == b.output) &&
           a.subfolder == b.subfolder && a.watchFolder == b.watchFolder &&
           a.outputFolder == b.outputFolder && a.ownSettings == b.ownSettings;
}

// Joins the texts without parsing them, so each must already be a complete JSON object. This lets
// the writer reuse the texts of unchanged rows.
QByteArray storedQueueText(const QList<QByteArray> &files)
{
    // The fixed text takes 23 bytes, which leaves 9 for the version's digits; each file adds one
    // for its comma. Files of 100 and 200 bytes reserve 32 + 101 + 201 = 334.
    qsizetype size = 32;
    for (const QByteArray &file : files)
        size += file.size() + 1;
    QByteArray text;
    text.reserve(size);
    text += "{\"files\":[";
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0)
            text += ',';
        text += files.at(i);
    }
    text += "],\"version\":" + QByteArray::number(storedQueueVersion) + '}';
    return text;
}

// Gives either all rows or an error with no rows, never a part of the queue. QueueStore::read
// tells a damaged file by the error text alone.
StoredQueue readStoredQueue(const QByteArray &text)
{
    StoredQueue stored;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        stored.error = QStringLiteral("not JSON: %1 at byte %2")
                           .arg(parseError.errorString())
                           .arg(parseError.offset);
        return stored;
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QLatin1String("version"));
    // For a document that is an array, object() is empty, so the version is missing as well.
    if (!document.isObject() || !isWholeNumber(version)) {
        stored.error = QStringLiteral("no version number");
        return stored;
    }
    // A higher version is refused instead of being read by rules it may not follow.
    if (version.toInteger() < 1 || version.toInteger() > storedQueueVersion) {
        stored.error =
            QStringLiteral("version %1 is not one this program reads").arg(version.toInteger());
        return stored;
    }
    const QJsonValue files = root.value(QLatin1String("files"));
    if (!files.isArray()) {
        stored.error = QStringLiteral("no list of files");
        return stored;
    }
    const QJsonArray list = files.toArray();
    stored.items.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        QueueItem item;
        if (const QString problem = readFile(list.at(i), int(version.toInteger()), &item);
            !problem.isEmpty()) {
            // Rows read before the bad one are dropped too. The message counts from 1, so index 0
            // is reported as "file 1".
            stored.items.clear();
            stored.error = QStringLiteral("file %1: %2").arg(i + 1).arg(problem);
            return stored;
        }
        stored.items.append(std::move(item));
    }
    return stored;
}

// Takes the disk look-ups as functions and does no file work itself. Rows that stay keep their
// stored order.
RestoredQueue restoreQueue(QList<QueueItem> stored,
                           const std::function<std::optional<qint64>(const QString &)> &sizeOnDisk,
                           const std::function<QString(const QString &)> &identity)
{
    RestoredQueue restored;
    QSet<QString> seen;
    for (QueueItem &item : stored) {
        // A file of a batch that did not end may have been written when the program went.
        const bool interrupted =
            item.status == QueueStatus::Running || item.status == QueueStatus::Waiting;
        // Also without a recorded partial: its job may have made one just before the end.
        if (interrupted && !item.output.isEmpty())
            restored.halfWritten.append({item.partial, item.output});
        // Cleared only after the pair was noted above, and that happens before the checks below,
        // so half-written output is reported even for a row that is then left out.
        item.partial.clear();
        item.output.clear();
        if (item.status == QueueStatus::Running)
            item.status = QueueStatus::Waiting;
        const std::optional<qint64> size = sizeOnDisk(item.path);
        // Tests for a missing size, not for zero: an empty file is still there and stays queued.
        if (!size) {
            ++restored.missing;
            continue;
        }
        const QString id = identity(item.path);
        // Compares identities, not paths, so two paths with one identity are queued once and the
        // first row wins. Missing rows never get here: a gone source stored twice counts as two
        // missing and no duplicate.
        if (seen.contains(id)) {
            ++restored.duplicates;
            continue;
        }
        seen.insert(id);
        item.size = *size;
        restored.items.append(std::move(item));
    }
    return restored;
}

} // namespace tovana
