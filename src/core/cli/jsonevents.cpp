/*
 * Formats the events of a batch as lines of JSON. Each function gathers its fields into an object
 * and hands it to line(), which adds the event name and the newline; paths and ids go through
 * path() and idValue() so that they look the same in every event. Nothing is written out or
 * remembered here: the caller gets the bytes.
 */
#include "core/cli/jsonevents.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovana {

namespace {

// Compact output escapes newlines inside strings, so the one added here is the only one and a
// reader can split on it. QJsonObject sorts its keys, so "event" need not come first:
// jsonChecking(3) gives {"event":"checking","id":3}.
QByteArray line(const char *event, QJsonObject object)
{
    object.insert(QStringLiteral("event"), QLatin1String(event));
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QString path(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// JSON numbers are held as doubles here, which are exact for whole numbers up to 2^53; larger ids
// would be rounded.
QJsonValue idValue(quint64 id)
{
    return double(id);
}

} // namespace

QByteArray jsonQueued(const QueuedFile &file)
{
    // `skip` is tested before `replace`, so a file with both set is reported as "skip".
    QJsonObject o{{"id", idValue(file.id)},
                  {"input", path(file.input)},
                  {"output", path(file.output)},
                  {"action", file.skip      ? "skip"
                             : file.replace ? "overwrite"
                                            : "convert"}};
    if (!file.note.isEmpty())
        o.insert(QStringLiteral("note"), file.note);
    return line("queued", o);
}

QByteArray jsonProbed(quint64 id, const MediaProbeResult &result)
{
    // Readers must look at "ok" first: the media fields and "error" never appear together.
    QJsonObject o{{"id", idValue(id)}, {"ok", result.ok}};
    if (result.ok) {
        o.insert(QStringLiteral("duration"), result.info.duration);
        o.insert(QStringLiteral("codec"), mediaCodecText(result.info));
        o.insert(QStringLiteral("resolution"), mediaResolutionText(result.info));
    } else {
        o.insert(QStringLiteral("error"), result.error);
    }
    return line("probed", o);
}

QByteArray jsonStarted(quint64 id, int index, int total, const QString &input)
{
    return line("started",
                {{"id", idValue(id)}, {"index", index}, {"total", total}, {"input", path(input)}});
}

QByteArray jsonProgress(quint64 id, int percent, const QString &speed, const QString &eta)
{
    return line("progress",
                {{"id", idValue(id)}, {"percent", percent}, {"speed", speed}, {"eta", eta}});
}

QByteArray jsonStalled(quint64 id, int seconds)
{
    return line("stalled", {{"id", idValue(id)}, {"seconds", seconds}});
}

QByteArray jsonResumed(quint64 id)
{
    return line("resumed", {{"id", idValue(id)}});
}

QByteArray jsonChecking(quint64 id)
{
    return line("checking", {{"id", idValue(id)}});
}

QByteArray jsonFinished(quint64 id, FileResult result, const QString &input, const QString &output,
                        const QString &log)
{
    // The table is indexed by the enum's value, so its entries must stay in the order of
    // FileResult.
    QJsonObject o{{"id", idValue(id)},
                  {"result", QLatin1String(fileResultTexts[int(result)].json)},
                  {"input", path(input)},
                  {"output", path(output)}};
    // One parameter serves two fields: "log" is present for a failed or canceled file even when
    // empty, "reason" only when there is one. Other results drop the text.
    if (result == FileResult::Failed || result == FileResult::Canceled)
        o.insert(QStringLiteral("log"), log);
    else if (result == FileResult::Skipped && !log.isEmpty())
        o.insert(QStringLiteral("reason"), log); // not converted for this, not for its output
    return line("finished", o);
}

QByteArray jsonSummary(const BatchCounts &counts, double seconds)
{
    // "exitStatus" is worked out from the same counts, so it agrees with the numbers beside it.
    return line("summary", {{"total", counts.total},
                            {"converted", counts.converted},
                            {"failed", counts.failed},
                            {"skipped", counts.skipped},
                            {"canceled", counts.canceled},
                            {"interrupted", counts.interrupted},
                            {"seconds", seconds},
                            {"exitStatus", int(batchExit(counts))}});
}

} // namespace tovana
