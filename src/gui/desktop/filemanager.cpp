/*
 * Builds the path forms that the desktop's file managers take and starts the one that fits the
 * platform. Off Windows the D-Bus request is answered later, and both a missing bus and an error
 * reply lead to opening the containing folder instead.
 */
#include "gui/desktop/filemanager.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#endif

namespace tovana {

// The switch and the path are separate arguments so that quoting a path with spaces leaves the
// switch itself unquoted.
QStringList explorerSelectArguments(const QString &path)
{
    return {QStringLiteral("/select,"), QDir::toNativeSeparators(path)};
}

QString fileManagerItemUri(const QString &path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

#ifdef Q_OS_WIN

void showInFileManager(const QString &path)
{
    QProcess::startDetached(QStringLiteral("explorer.exe"), explorerSelectArguments(path));
}

#else

namespace {

// Long enough for a file manager that the bus has to start first.
constexpr int showItemsTimeoutMs = 5000;

void openContainingFolder(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

void showInFileManager(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{fileManagerItemUri(path)} << QString();
    // Asynchronous, so a slow or missing file manager never freezes the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMs), qApp);
    // The path is captured by value because the answer comes after this function has returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path](QDBusPendingCallWatcher *w) {
                         if (QDBusPendingReply<>(*w).isError())
                             openContainingFolder(path);
                         w->deleteLater();
                     });
}

#endif

} // namespace tovana
