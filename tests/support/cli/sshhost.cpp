/*
 * Sets up and runs a private sshd for a test. start() finds the programs, then for up to three
 * attempts picks a port, writes keys and configs for it, launches sshd and watches its log until
 * it listens. The client side uses clientConfig() or sshLogin(), which point at the files written
 * there, so they are of use only after a successful start(). The destructor ends the server.
 */
#include "support/cli/sshhost.h"

#include "support/cli/clirun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <pwd.h>
#include <unistd.h>

namespace tovana::test {

namespace {

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// A file that cannot be opened reads as empty, so a log that does not exist yet simply counts as
// not listening.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

int freePort()
{
    // Port 0 lets the system choose. The probe socket closes on return, which frees the port for
    // sshd; the result is 0 if listening failed.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

SshTestHost::SshTestHost(const QString &folder) : folder(folder) {}

SshTestHost::~SshTestHost()
{
    stop();
}

void SshTestHost::stop()
{
    if (sshd.state() == QProcess::NotRunning)
        return;
    // Asks sshd to end and gives it five seconds before killing it, then waits so that the process
    // is gone when this returns.
    sshd.terminate();
    if (!sshd.waitForFinished(5000)) {
        sshd.kill();
        sshd.waitForFinished();
    }
}

QString SshTestHost::clientConfig() const
{
    return folder + QStringLiteral("/ssh_config");
}

QString SshTestHost::sshLogin(int jobs) const
{
    // With 2 jobs and folder /tmp/t this gives "2/ssh -F /tmp/t/ssh_config tovana-test-host".
    return QStringLiteral("%1/ssh -F %2 %3")
        .arg(QString::number(jobs), clientConfig(), hostAlias());
}

// Returns an empty string on success, else the problem. It runs again for every attempt: the
// configs are rewritten because the port changes, while existing keys are kept, which also avoids
// ssh-keygen asking whether to overwrite them.
QString SshTestHost::writeFiles(int port)
{
    QDir().mkpath(folder);
    for (const char *key : {"host_key", "user_key"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(key);
        if (QFileInfo::exists(path))
            continue;
        if (runTool("ssh-keygen",
                    {"-q", "-t", "ed25519", "-N", "", "-C", "tovana-test", "-f", path}) != 0)
            return QStringLiteral("ssh-keygen could not make %1").arg(path);
    }
    // An sshd that does not run as root can log in only the user it runs as, so both configs name
    // the current user.
    const passwd *user = getpwuid(getuid());
    if (!user)
        return QStringLiteral("no user name for uid %1").arg(getuid());
    const QString hostKey = readText(folder + "/host_key.pub");
    const QString userKey = readText(folder + "/user_key.pub");
    // The known_hosts entry is stored under the alias, and HostKeyAlias makes ssh look it up by
    // that name, so it matches whatever port was picked. With StrictHostKeyChecking on, a mismatch
    // would refuse the connection, and BatchMode makes ssh fail instead of waiting for an answer
    // nobody types. Each arg() call fills the lowest markers left, so the order of the calls must
    // follow the numbering.
    const bool ok =
        writeText(folder + "/authorized_keys", userKey + '\n') &&
        writeText(folder + "/known_hosts", hostAlias() + ' ' + hostKey + '\n') &&
        writeText(folder + "/sshd_config",
                  QStringLiteral("ListenAddress 127.0.0.1\n"
                                 "Port %1\n"
                                 "HostKey %2/host_key\n"
                                 "AuthorizedKeysFile %2/authorized_keys\n"
                                 "PidFile none\n"
                                 "UsePAM no\n"
                                 "StrictModes no\n"
                                 "PermitRootLogin yes\n"
                                 "PasswordAuthentication no\n"
                                 "KbdInteractiveAuthentication no\n"
                                 "AllowUsers %3\n")
                      .arg(port)
                      .arg(folder, QString::fromLocal8Bit(user->pw_name))) &&
        writeText(clientConfig(), QStringLiteral("Host %1\n"
                                                 "  HostName 127.0.0.1\n"
                                                 "  Port %2\n"
                                                 "  User %3\n"
                                                 "  IdentityFile %4/user_key\n"
                                                 "  IdentitiesOnly yes\n"
                                                 "  HostKeyAlias %1\n"
                                                 "  UserKnownHostsFile %4/known_hosts\n"
                                                 "  StrictHostKeyChecking yes\n"
                                                 "  BatchMode yes\n"
                                                 "  LogLevel ERROR\n")
                                      .arg(hostAlias())
                                      .arg(port)
                                      .arg(QString::fromLocal8Bit(user->pw_name), folder));
    return ok ? QString() : QStringLiteral("cannot write the ssh files in %1").arg(folder);
}

QString SshTestHost::start()
{
    // The one unpacked into the build tree by the set-up, else an installed one.
    QString sshdPath = QStringLiteral(TOVANA_TEST_SSHD);
    if (!QFileInfo(sshdPath).isExecutable())
        sshdPath = QStringLiteral("/usr/sbin/sshd");
    if (!QFileInfo(sshdPath).isExecutable())
        return QStringLiteral("no sshd at %1: scripts/install-deps.sh --tests unpacks it there")
            .arg(QStringLiteral(TOVANA_TEST_SSHD));
    // Checked up front so that a missing client tool is named, rather than showing up later as a
    // failed run.
    for (const char *tool : {"ssh", "ssh-keygen"}) {
        if (findTool(tool).isEmpty())
            return QStringLiteral("%1 is not installed (openssh-client)").arg(tool);
    }
    // A port found free may be taken again before sshd binds it: a few tries.
    QString why;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = freePort();
        // A file or key problem does not come from the port, so it ends start() at once instead of
        // using up the attempts.
        if (const QString problem = writeFiles(port); !problem.isEmpty())
            return problem;
        // -D keeps sshd in the foreground, so QProcess holds the real server and can end it; -e
        // sends its log to stderr, which the merged channels put in the file.
        const QStringList sshdArgs{"-D", "-e", "-f", folder + "/sshd_config"};
        // Its log goes to a file: a pipe nobody reads while the test waits would fill up.
        const QString logPath = folder + "/sshd.log";
        // An old log could still hold "Server listening on", which the wait below takes as the
        // sign that sshd is ready.
        QFile::remove(logPath);
        sshd.setProcessChannelMode(QProcess::MergedChannels);
        sshd.setStandardOutputFile(logPath);
        // As root sshd wants /run/sshd. Where it is missing it is made in a private /run; where
        // that is not allowed (a container without the right to mount), the folder itself is
        // made, as installing the package would.
        const bool privateRunNeeded = geteuid() == 0 && !QFileInfo::exists("/run/sshd");
        // The first attempt leaves /run alone if unshare exists. If that attempt fails, the second
        // creates the folder, and sshd is then started directly.
        if (privateRunNeeded && (attempt > 0 || findTool("unshare").isEmpty()))
            QDir().mkpath(QStringLiteral("/run/sshd"));
        if (privateRunNeeded && !QFileInfo::exists("/run/sshd")) {
            // After -c and its script, sh takes sshdPath as $0 and the sshd arguments as $@.
            // Private propagation keeps the tmpfs out of the system's own /run. The exec replaces
            // the shell, so the process QProcess started becomes sshd itself and stop() reaches
            // it.
            const QStringList privateRun{"--mount",
                                         "--propagation",
                                         "private",
                                         "/bin/sh",
                                         "-c",
                                         "mount -t tmpfs -o mode=755 tovana-test-run /run && "
                                         "mkdir -m 755 /run/sshd && exec \"$0\" \"$@\"",
                                         sshdPath};
            sshd.start("unshare", privateRun + sshdArgs);
        } else {
            sshd.start(sshdPath, sshdArgs);
        }
        QElapsedTimer clock;
        clock.start();
        // Waits up to ten seconds in steps of 100 ms, and less if sshd exits early.
        // waitForFinished also updates the process state, which would not change here without a
        // running event loop.
        while (clock.elapsed() < 10000 && sshd.state() != QProcess::NotRunning &&
               !readText(logPath).contains("Server listening on"))
            sshd.waitForFinished(100);
        if (sshd.state() == QProcess::Running && readText(logPath).contains("Server listening on"))
            return {};
        // The process must have ended before the next attempt, since a QProcess that is still
        // running cannot be started again.
        sshd.kill();
        sshd.waitForFinished();
        why = QStringLiteral("sshd did not start: %1").arg(readText(logPath));
    }
    return why;
}

} // namespace tovana::test
