#include "support/core/sandbox.h"

#include "core/queue/queuestore.h"
#include "support/core/privatehome.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tovana::test {

void prepareSandbox(const char *programPath)
{
    const QString root = QStringLiteral(TOVANA_TEST_ROOT) + QLatin1Char('/') +
                         QFileInfo(QString::fromLocal8Bit(programPath)).completeBaseName();
    test::usePrivateHome(root);
    // No test reaches the desktop's buses (notifications, sleep locks, the file manager); tests
    // of those start a bus of their own.
    const QByteArray noBus = "unix:path=" + QFile::encodeName(root + QStringLiteral("/no-bus"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", noBus);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", noBus);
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
