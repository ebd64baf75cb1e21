/*
 * Turns a watch state into JSON text and back, and works out which file belongs to which folder;
 * reading and writing that file is left to the caller. The text carries a version and one record
 * per file, with the outcome as a word. Parsing is all or nothing for the version and the
 * outcomes, while other absent fields fall back to defaults.
 */
#include "core/watch/watchstate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace tovana {

namespace {

// Indexed by the enum's value in both directions, so the order must match `WatchOutcome`. The
// words end up in state files: rename one and texts that hold the old word no longer parse.
const char *const outcomeNames[] = {"converted", "failed", "present"};

std::optional<WatchOutcome> outcomeNamed(const QString &name)
{
    for (int i = 0; i < int(std::size(outcomeNames)); ++i) {
        if (name == QLatin1String(outcomeNames[i]))
            return WatchOutcome(i);
    }
    return std::nullopt;
}

} // namespace

QString watchStateFolder()
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/watch");
#else
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Tovana/watch");
#endif
}

QString watchStatePath(const QString &folder)
{
    // Without cleaning, "/a/b/" and "/a/b" would get different digests, and the trailing slash
    // would leave no file name.
    const QString clean = QDir::cleanPath(folder);
    const QByteArray digest =
        QCryptographicHash::hash(clean.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString name = QFileInfo(clean).fileName();
    // The root folder "/" has no last part, so its file starts with "root-".
    if (name.isEmpty())
        name = QStringLiteral("root");
    return watchStateFolder() + QLatin1Char('/') + name.left(64) + QLatin1Char('-') +
           QString::fromLatin1(digest) + QStringLiteral(".json");
}

QByteArray watchStateText(const WatchState &state)
{
    QJsonObject files;
    for (auto it = state.files.cbegin(); it != state.files.cend(); ++it) {
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53.
        QJsonObject record{{"size", double(it->stamp.size)},
                           {"modified", double(it->stamp.modifiedMs)},
                           {"outcome", QLatin1String(outcomeNames[int(it->outcome)])}};
        if (!it->output.isEmpty())
            record.insert(QStringLiteral("output"), it->output);
        files.insert(it.key(), record);
    }
    // A set has no fixed order; sorting makes equal states give equal text.
    QStringList outputs(state.outputs.cbegin(), state.outputs.cend());
    outputs.sort();
    const QJsonObject root{{"version", 1},
                           {"folder", state.folder},
                           {"files", files},
                           {"outputs", QJsonArray::fromStringList(outputs)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<WatchState> parseWatchState(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // A missing version reads as 0 and is refused here too.
    if (root.value(QStringLiteral("version")).toInt() != 1)
        return std::nullopt;
    WatchState state;
    state.folder = root.value(QStringLiteral("folder")).toString();
    const QJsonObject files = root.value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const std::optional<WatchOutcome> outcome =
            outcomeNamed(o.value(QStringLiteral("outcome")).toString());
        if (!outcome)
            return std::nullopt;
        // A missing size becomes -1, which no real file has.
        state.files.insert(it.key(), {{qint64(o.value(QStringLiteral("size")).toDouble(-1)),
                                       qint64(o.value(QStringLiteral("modified")).toDouble())},
                                      *outcome,
                                      o.value(QStringLiteral("output")).toString()});
    }
    for (const QJsonValue &output : root.value(QStringLiteral("outputs")).toArray())
        state.outputs.insert(output.toString());
    return state;
}

bool alreadyHandled(const WatchState &state, const QString &relativePath, const FileStamp &stamp)
{
    const auto it = state.files.constFind(relativePath);
    return it != state.files.cend() && it->stamp == stamp;
}

} // namespace tovana
