#pragma once

#include <QProcess>
#include <QString>

namespace tovana::test {

// A real sshd on 127.0.0.1 at a free port for one test (the one the set-up unpacked into the
// build tree), with a host key, a user key, a config, known hosts and authorized keys of its own
// in `folder`; no system service or file is touched.
// The user logs in as themself. As root, sshd needs its privilege-separation folder /run/sshd,
// which it gets in a mount namespace of its own (a private /run), not on the system.
class SshTestHost {
public:
    explicit SshTestHost(const QString &folder);
    ~SshTestHost();

    // Empty once sshd listens; otherwise why it cannot run here.
    QString start();
    // Ends sshd: the host is then a machine that does not answer.
    void stop();

    // The ssh client's config file for the host alias below.
    QString clientConfig() const;
    static QString hostAlias() { return QStringLiteral("tovana-test-host"); }
    // A line for GNU parallel's --sshloginfile: up to `jobs` at once on this host.
    QString sshLogin(int jobs) const;

private:
    QString writeFiles(int port);

    QString folder;
    QProcess sshd;
};

} // namespace tovana::test
