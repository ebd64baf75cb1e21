#include "support/core/sandbox.h"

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

void clearSettings()
{
    QSettings("Zendri", "Tovana").clear();
    QSettings("Zendri", "Zendri").clear();
}

} // namespace tovana::test
