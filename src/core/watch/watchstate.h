#pragma once

#include "core/watch/settlerule.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

// What a watched folder has converted, kept between runs in a state file of its own.
namespace tovana {

enum class WatchOutcome {
    Converted, // its output passed (or was kept as it was)
    Failed,    // not tried again until it changes
    Present    // there before the folder was first watched with --new-only
};

struct WatchRecord {
    FileStamp stamp;
    WatchOutcome outcome = WatchOutcome::Converted;
    QString output; // absolute; empty unless converted
};

struct WatchState {
    QString folder;                    // the watched folder, absolute
    QHash<QString, WatchRecord> files; // by path relative to the folder
    QSet<QString> outputs;             // every output written inside the folder, absolute
};

// XDG_STATE_HOME/Tovana/watch (~/.local/state when unset); the local application data folder on
// Windows.
QString watchStateFolder();
// The state file of one watched folder: its name, then a digest of its whole path.
QString watchStatePath(const QString &folder);

QByteArray watchStateText(const WatchState &state);
// Nothing when the text is not a state file.
std::optional<WatchState> parseWatchState(const QByteArray &text);

// Whether the file at `relativePath` with `stamp` was handled already (the same size and time).
bool alreadyHandled(const WatchState &state, const QString &relativePath, const FileStamp &stamp);

} // namespace tovana
