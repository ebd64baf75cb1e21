/*
 * Turns the counts of an ended batch into a heading and a line of text, and hands such a notice to
 * the desktop. Wording and sending are separate, so the text can be had without a session bus.
 */
#include "gui/desktop/notifications.h"

#include "core/engine/batchrunner.h"

#include <QStringList>

#ifndef Q_OS_WIN
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>
#endif

namespace tovana {

// Counts of zero are left out. With 3 converted, 1 failed and 0 skipped the heading is "1개 파일 실패"
// and the body "완료 3개 · 실패 1개"; with all at zero the body is empty.
std::optional<BatchNotice> batchEndNotice(const BatchSummary &summary)
{
    if (summary.canceled)
        return std::nullopt;
    QStringList counts;
    if (summary.converted > 0)
        counts << QStringLiteral("완료 %1개").arg(summary.converted);
    if (summary.failed > 0)
        counts << QStringLiteral("실패 %1개").arg(summary.failed);
    if (summary.skipped > 0)
        counts << QStringLiteral("건너뜀 %1개").arg(summary.skipped);
    const QString heading = summary.failed > 0
                                ? QStringLiteral("%1개 파일 실패").arg(summary.failed)
                                : QStringLiteral("인코딩 완료");
    return BatchNotice{heading, counts.join(QStringLiteral(" · "))};
}

#ifdef Q_OS_WIN

void showDesktopNotification(const BatchNotice &) {}

#else

namespace {
// Limits the wait for the service's answer, not how long the message stays on screen.
constexpr int notifyTimeoutMs = 5000;
} // namespace

void showDesktopNotification(const BatchNotice &notice)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The desktop entry's name lets the desktop show the icon and group the messages.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tovana")}};
    // Order and types must match Notify's D-Bus signature, hence the explicit uint and int. The 0
    // replaces no earlier message, and -1 leaves the display time to the desktop.
    call << QStringLiteral("Tovana") << uint(0) << QStringLiteral("tovana") << notice.summary
         << notice.body << QStringList() << hints << int(-1);
    // The answer (or that none came) changes nothing; the watcher only ends the call.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, notifyTimeoutMs),
                                                QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

#endif

} // namespace tovana
