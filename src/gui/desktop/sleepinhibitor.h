#pragma once

#include <QObject>
#include <QString>

#ifndef Q_OS_WIN
#include <QDBusUnixFileDescriptor>
#endif

namespace tovana {

// Keeps the machine from sleeping while held (idle blanking of the screen stays allowed).
// Off Windows it asks the desktop portal (org.freedesktop.portal.Inhibit on the session bus,
// which desktops honour for their own idle suspend, also for sandboxed programs) and, where no
// portal answers, the login manager (org.freedesktop.login1 Inhibit "sleep" on the system bus,
// held by a file descriptor). On Windows the thread asks SetThreadExecutionState. All calls are
// made without waiting; a desktop with neither service simply sleeps as before.
class SleepInhibitor : public QObject {
    Q_OBJECT

public:
    explicit SleepInhibitor(QObject *parent = nullptr);
    ~SleepInhibitor() override;

    // Once held, further calls change nothing until released.
    void hold();
    void release();
    bool isHeld() const { return held; }

private:
#ifndef Q_OS_WIN
    void askPortal();
    void askLoginManager();
    void closePortalRequest(const QString &handle);

    QString portalHandle;              // the portal's request object, closed to release
    QDBusUnixFileDescriptor sleepLock; // the login manager's lock, closed to release
    quint64 generation = 0;            // answers to an earlier hold are let go at once
#endif
    bool held = false;
};

} // namespace tovana
