#include "support/core/sandbox.h"

#include "core/queue/queuestore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tovana::test {

void prepareSandbox(const char *programPath)
{
    const QString root = QStringLiteral(TOVANA_TEST_ROOT) + QLatin1Char('/') +
                         QFileInfo(QString::fromLocal8Bit(programPath)).completeBaseName();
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
    // No test reaches the desktop's buses (notifications, sleep locks, the file manager); tests
    // of those start a bus of their own.
    const QByteArray noBus = "unix:path=" + QFile::encodeName(root + QStringLiteral("/no-bus"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", noBus);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", noBus);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_PLATFORMTHEME", "");
}

void clearSettings()
{
    QSettings("Zendri", "Tovana").clear();
    QSettings("Zendri", "Zendri").clear();
    clearStoredQueue();
}

void clearStoredQueue()
{
    QFile::remove(QueueStore::defaultPath());
}

} // namespace tovana::test
