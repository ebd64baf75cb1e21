#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// Header-only: the benchmarks use it too.
namespace tovana::test {

// Points HOME, XDG_* and TMPDIR into folders below `root` (made; the runtime folder its owner's
// alone), so a program never reads or writes the user's own; windows draw offscreen unless a
// platform was asked for, without the desktop's platform theme.
inline void usePrivateHome(const QString &root)
{
    const struct {
        const char *name;
        const char *folder;
    } vars[] = {{"HOME", "home"},
                {"XDG_CONFIG_HOME", "config"},
                {"XDG_DATA_HOME", "data"},
                {"XDG_STATE_HOME", "state"},
                {"XDG_CACHE_HOME", "cache"},
                {"XDG_RUNTIME_DIR", "runtime"},
                {"TMPDIR", "tmp"}};
    for (const auto &v : vars) {
        const QString path = root + QLatin1Char('/') + QLatin1String(v.folder);
        QDir().mkpath(path);
        qputenv(v.name, path.toLocal8Bit());
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_PLATFORMTHEME", "");
}

} // namespace tovana::test
