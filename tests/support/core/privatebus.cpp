/*
 * Starts dbus-daemon on a socket in a temporary folder and reads the address it prints. A step
 * that fails returns early and leaves busAddress empty, which is how callers learn of it.
 */
#include "support/core/privatebus.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tovana::test {

PrivateBus::PrivateBus()
    : dir(QDir::tempPath().size() < 60 ? QDir::tempPath() + "/bus-XXXXXX"
                                       : QStringLiteral("/tmp/tovana-bus-XXXXXX"))
{
    if (!dir.isValid() || QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        return;
    const QString config = dir.filePath("bus.conf");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                "<auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>")
                .arg(dir.path())
                .toUtf8());
    f.close();
    // Kept in the foreground so that the destructor can kill it as a direct child; the address
    // comes on standard output.
    daemon.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted(5000))
        return;
    // Waits in steps of 20 ms for a complete line, up to about 5 seconds, since one read may bring
    // only part of it.
    for (int waited = 0; !daemon.canReadLine() && waited < 5000; waited += 20)
        daemon.waitForReadyRead(20);
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    if (daemon.state() != QProcess::NotRunning) {
        daemon.kill();
        daemon.waitForFinished();
    }
}

} // namespace tovana::test
