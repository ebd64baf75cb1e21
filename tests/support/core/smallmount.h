#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tovana::test {

struct ScriptResult {
    bool ended = false; // false: it could not start or did not end in time
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// Runs `script` with sh in a private mount namespace where `folder` is a fresh tmpfs of `kib`
// KiB, so a full disk is a real one and nothing outside sees it (as root `unshare -m`,
// otherwise with the user mapped to root in a user namespace). `args` are the script's $1...
// Exit 97: the tmpfs could not be mounted.
ScriptResult
runOnSmallTmpfs(const QString &folder, int kib, const QByteArray &script,
                const QStringList &args = {},
                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                int timeoutMs = 60000);

} // namespace tovana::test
