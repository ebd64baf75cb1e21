/*
 * Checks how a file is shown in the desktop's file manager. The helpers that build Explorer
 * arguments and file URIs are compared as plain values. Off Windows, a fake
 * org.freedesktop.FileManager1 service on a private session bus records the URIs sent to it; once
 * it gives up that name, the folder must open through the default URL handler, which a catcher
 * replaces. The bus address must be in the environment before anything first uses the session bus.
 */
#include "gui/desktop/filemanager.h"
#include "support/core/privatebus.h"
#include "support/gui/guitest.h"
#include "support/gui/urlcatcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <memory>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

using namespace tovana;

#ifndef Q_OS_WIN
// Stands in for a desktop file manager on a private session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
public slots:
    // The parameter types form the D-Bus signature a call is matched against, so the second one
    // must stay although it is ignored.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        shown << uris;
    }
};
#endif

class FileManagerTest : public QObject {
    Q_OBJECT
private slots:
    void arguments()
    {
        const QString path = QStringLiteral("/videos/영상 a,b.mp4");
        QCOMPARE(explorerSelectArguments(path),
                 (QStringList{"/select,", QDir::toNativeSeparators(path)}));
#ifdef Q_OS_WIN
        QCOMPARE(explorerSelectArguments("C:/v/a b.mp4").last(), QStringLiteral("C:\\v\\a b.mp4"));
#else
        QCOMPARE(fileManagerItemUri(path),
                 QStringLiteral("file:///videos/%EC%98%81%EC%83%81%20a,b.mp4"));
        // "#" becomes %23 and a literal "%" becomes %25, so neither reads as a fragment or an
        // escape.
        QCOMPARE(fileManagerItemUri("/v/#1 100%.mkv"),
                 QStringLiteral("file:///v/%231%20100%25.mkv"));
#endif
    }

#ifndef Q_OS_WIN
    void initTestCase()
    {
        // A private session bus with no activatable services, before anything connects.
        bus = std::make_unique<test::PrivateBus>();
        // With an empty address the variable is left alone, and the bus test skips itself.
        if (!bus->address().isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    }
    void cleanupTestCase()
    {
        bus.reset();
    }

    void fileManagerShowsTheFile()
    {
        if (bus->address().isEmpty())
            QSKIP("dbus-daemon is not installed");
        test::UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");

        QDBusConnection service =
            QDBusConnection::connectToBus(bus->address(), "fake-file-manager");
        QVERIFY(service.isConnected());
        FakeFileManager fake;
        QVERIFY(service.registerObject("/org/freedesktop/FileManager1", &fake,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService("org.freedesktop.FileManager1"));

        const QString path = QStringLiteral("/videos/영상 a,b.mp4");
        showInFileManager(path);
        QTRY_COMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown.first(), QStringList{fileManagerItemUri(path)});
        // Gives a folder opened on top of the ShowItems call time to show up.
        QTest::qWait(100);
        QVERIFY(catcher.opened.isEmpty());

        // Nobody answers: the folder opens through the default handler instead.
        QVERIFY(service.unregisterService("org.freedesktop.FileManager1"));
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            "org.freedesktop.FileManager1"));
        showInFileManager(path);
        QTRY_COMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first(), QUrl::fromLocalFile("/videos"));
        // Still the one call from before, although the fake's object stays registered.
        QCOMPARE(fake.shown.size(), 1);

        QDesktopServices::unsetUrlHandler("file");
        QDBusConnection::disconnectFromBus("fake-file-manager");
    }

private:
    std::unique_ptr<test::PrivateBus> bus;
#endif
};

TOVANA_TEST_MAIN(FileManagerTest)
#include "tst_filemanager.moc"
