#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tovana::test {

// A session-type D-Bus daemon of the test's own, with no services to start, for fake desktop
// services; gone with this object. Unix only.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when dbus-daemon is missing or did not start.
    QString address() const { return busAddress; }

private:
    // Unix socket paths are short: /tmp when the sandbox lies deep.
    QTemporaryDir dir;
    QProcess daemon;
    QString busAddress;
};

} // namespace tovana::test
