/*
 * Holds off system sleep between hold() and release(), through the thread's execution state on
 * Windows and through D-Bus elsewhere. There hold() asks the portal first and turns to the login
 * manager only when that fails. Answers arrive later from the event loop, possibly after a
 * release, so each request remembers the generation it was made in and its answer is kept only if
 * that is still current.
 */
#include "gui/desktop/sleepinhibitor.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>
#endif

namespace tovana {

namespace {
const QString inhibitReason = QStringLiteral("영상을 인코딩하는 중입니다");
} // namespace

SleepInhibitor::SleepInhibitor(QObject *parent) : QObject(parent) {}

SleepInhibitor::~SleepInhibitor()
{
    release();
}

#ifdef Q_OS_WIN

void SleepInhibitor::hold()
{
    if (held)
        return;
    held = true;
    // The state lasts until the next continuous call and belongs to the calling thread, so
    // release() has to run on the same thread as hold().
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
}

void SleepInhibitor::release()
{
    if (!held)
        return;
    held = false;
    // The continuous flag alone withdraws the earlier requirement.
    SetThreadExecutionState(ES_CONTINUOUS);
}

#else

namespace {

constexpr int callTimeoutMs = 5000;
constexpr uint portalInhibitSuspend = 4;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

// Calls and hands the watched answer to `answered` on this object's thread; the watcher goes
// with the answer.
template <typename Answered>
void callWithoutWaiting(QDBusConnection bus, const QDBusMessage &call, QObject *context,
                        Answered answered)
{
    // The context owns the watcher, so an answer still pending when the context is destroyed no
    // longer calls back into it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, answered] {
        answered(*watcher);
        watcher->deleteLater();
    });
}

} // namespace

void SleepInhibitor::hold()
{
    if (held)
        return;
    held = true;
    // Both hold() and release() count up: a hold at 1, its release at 2 and a new hold at 3 leave
    // an answer asked for at 1 matching neither later state.
    ++generation;
    askPortal();
}

void SleepInhibitor::release()
{
    if (!held)
        return;
    held = false;
    ++generation;
    // The handle is emptied as it is taken, so one request is not closed twice.
    if (!portalHandle.isEmpty())
        closePortalRequest(std::exchange(portalHandle, QString()));
    sleepLock = QDBusUnixFileDescriptor(); // closing our descriptor ends the lock
}

void SleepInhibitor::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        askLoginManager();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    call << QString() << portalInhibitSuspend
         << QVariantMap{{QStringLiteral("reason"), inhibitReason}};
    // Copied into the callback, to be compared with the member's value when the answer comes.
    const quint64 asked = generation;
    callWithoutWaiting(bus, call, this, [this, asked](QDBusPendingCallWatcher &answer) {
        const QDBusPendingReply<QDBusObjectPath> reply(answer);
        if (reply.isError()) {
            // An error that arrives after the release must not start a login manager lock that
            // nobody wants any more.
            if (asked == generation)
                askLoginManager(); // no portal, or one without this interface
            return;
        }
        const QString handle = reply.value().path();
        if (asked == generation)
            portalHandle = handle;
        else
            closePortalRequest(handle); // released while asking
    });
}

// Reached without a session bus or after a portal error, in both cases with the hold still
// current, so the generation read here is that hold's.
void SleepInhibitor::askLoginManager()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Tovana") << inhibitReason
         << QStringLiteral("block");
    const quint64 asked = generation;
    callWithoutWaiting(bus, call, this, [this, asked](QDBusPendingCallWatcher &answer) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply(answer);
        // A lock that came after its release goes with the reply.
        if (!reply.isError() && asked == generation)
            sleepLock = reply.value();
    });
}

// Serves release() as well as a portal answer that came too late; the reply to Close is not
// watched.
void SleepInhibitor::closePortalRequest(const QString &handle)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, handle, QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Close"));
    QDBusConnection::sessionBus().asyncCall(call, callTimeoutMs);
}

#endif

} // namespace tovana
