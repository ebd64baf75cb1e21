/*
 * Encodes one held file at a time in a real MainWindow and checks what the window asks of the
 * desktop: a notification at the batch's end and a sleep lock while it runs. A private bus daemon
 * stands for both the session and the system bus, and the fake services are exported on it once,
 * over a connection of their own. A test chooses which services exist by taking their bus names
 * before it makes its window, and cleanup gives the names back. The held ffmpeg stays in its
 * encode until released, so a test can look at the middle of a batch. The fakes live in the test's
 * own thread and answer only while its event loop runs, so checks wait instead of reading at once.
 * On Windows the class is a single skip.
 */
#include "core/engine/batchrunner.h"
#include "core/engine/batchsession.h"
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "gui/batch/progressdialog.h"
#include "gui/desktop/notifications.h"
#include "gui/queue/queuetablemodel.h"
#include "support/core/fixtures.h"
#include "support/core/privatebus.h"
#include "support/gui/guitest.h"
#include "support/gui/heldffmpeg.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using namespace tovana;

// The freedesktop notification service, as a desktop has it.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString app;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    // Emptied by init(), so the count is that of the running test alone.
    QList<Shown> shown;
public slots:
    // The id returned is the count after appending, so the first notice gets 1; the notification
    // protocol does not allow 0 as an id.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints,
                int timeout)
    {
        Q_UNUSED(replaces)
        Q_UNUSED(actions)
        Q_UNUSED(timeout)
        shown.append({app, icon, summary, body, hints});
        return uint(shown.size());
    }
    // Does nothing: its answer alone tells callsHandled() that earlier calls have been through.
    void Sync() {}
};

// One inhibition of the portal: closing it lifts it.
class FakePortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    using QObject::QObject;
    bool closed = false;
public slots:
    void Close() { closed = true; }
};

// The desktop portal's way to keep the machine awake. Each Inhibit call adds one entry to
// requests, flags and reasons, so the same index in the three lists belongs to the same call.
class FakeInhibitPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    explicit FakeInhibitPortal(const QDBusConnection &bus) : bus(bus) {}
    // The connection that owns the portal's name. Request objects must be exported on it, or a
    // Close sent to that name would not find them.
    QDBusConnection bus;
    // Children of the portal and kept to the end of the run, so a test compares with the count it
    // started from, not with zero.
    QList<FakePortalRequest *> requests;
    QList<uint> flags;
    QStringList reasons;
public slots:
    QDBusObjectPath Inhibit(const QString &window, uint what, const QVariantMap &options)
    {
        Q_UNUSED(window)
        auto *request = new FakePortalRequest(this);
        // Numbered by the requests made before it: the first path ends in t0, the second in t1.
        // The list never shrinks, so a path is not used twice.
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t%1").arg(requests.size());
        // Exported before the path is returned, so the caller can close the request as soon as it
        // knows of it.
        bus.registerObject(path, request, QDBusConnection::ExportAllSlots);
        requests << request;
        flags << what;
        reasons << options.value("reason").toString();
        return QDBusObjectPath(path);
    }
    void Sync() {}
};

// The login manager: a lock is a pipe whose far end it watches.
class FakeLogin1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Not emptied by init(): a test that causes a call clears the list itself.
    QList<QStringList> calls;
    QList<int> watched; // read ends: end of file once every copy of the lock is closed
    ~FakeLogin1() override
    {
        for (int fd : std::as_const(watched))
            ::close(fd);
    }
    // Still held: reading finds nothing yet rather than the end.
    bool held(int i) const
    {
        // The read end does not block. While a write end is open and nothing was written, read
        // gives -1 with EAGAIN, so the lock is held; once the last write end is closed it gives 0,
        // the end of file, and the lock is gone.
        char byte;
        return ::read(watched.at(i), &byte, 1) < 0 && errno == EAGAIN;
    }
public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode)
    {
        calls << QStringList{what, who, why, mode};
        // fds[0] is the read end kept here, fds[1] the write end that becomes the lock. The read
        // end is made non-blocking because held() would otherwise hang for as long as the lock is
        // held.
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        watched << fds[0];
        // The descriptor object duplicates fds[1], so the original has to be closed here as well.
        // Left open, it would keep the pipe from ever reaching its end, and held() would stay true
        // after the window let go.
        QDBusUnixFileDescriptor lock(fds[1]); // a copy goes to the caller
        ::close(fds[1]);
        return lock;
    }
    void Sync() {}
};

namespace {

QString status(MainWindowProbe &p, int row)
{
    return p.cell(row, StatusColumn).toString();
}

// Asks for a session first, since a window that has not started a batch is not running one either.
// False if the batch is still going after 20 seconds.
bool batchEnded(MainWindowProbe &p)
{
    return QTest::qWaitFor([&p] { return p.session() && !p.batchRunning(); }, 20000);
}

// Every call the window made on `bus` so far has been handled by the fake service: a call sent
// after them on the same connection is answered only once they were.
bool callsHandled(const QDBusConnection &bus, const char *service, const char *path,
                  const char *interface)
{
    // Sent without blocking: the fake that must answer lives in this same thread, so a blocking
    // call would keep it from ever running. The wait below turns the event loop instead.
    const QDBusPendingCall call = bus.asyncCall(
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(interface), QStringLiteral("Sync")));
    // An error reply counts as not handled, as when nobody owns the service's name.
    return QTest::qWaitFor([&call] { return call.isFinished(); }, 10000) && !call.isError();
}

bool notificationsHandled()
{
    return callsHandled(QDBusConnection::sessionBus(), "org.freedesktop.Notifications",
                        "/org/freedesktop/Notifications", "org.freedesktop.Notifications");
}

bool portalHandled()
{
    return callsHandled(QDBusConnection::sessionBus(), "org.freedesktop.portal.Desktop",
                        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Inhibit");
}

} // namespace

class DesktopServicesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Declared ahead of the connection and the fakes, so it is destroyed after them.
    std::unique_ptr<test::PrivateBus> bus;
    // The desktop's side of the bus, apart from the shared session and system connections, so
    // calls to the fakes really cross the bus. Stays null when initTestCase() skips.
    std::unique_ptr<QDBusConnection> services;
    FakeNotifications notifications;
    std::unique_ptr<FakeInhibitPortal> portal;
    FakeLogin1 login1;
    int batches = 0; // each into a folder of its own

    // The window's batch of one file in the held stand-in; the progress dialog hidden, so no
    // window of the program is active when `show` is false.
    void startHeld(MainWindow &w, MainWindowProbe &p, bool show)
    {
        queueOne(w, p);
        if (show)
            w.show();
        p.startBatch();
        // The row shows this text once the file is being encoded; from here the batch stands still
        // until the test releases ffmpeg.
        QTRY_COMPARE(status(p, 0), QString("인코딩"));
        if (!show) {
            // Hidden only after the start, since the batch has to be under way first; then no
            // window of the program is left active.
            p.progressDialog()->hide();
            QTRY_VERIFY(!QApplication::activeWindow());
        }
    }

    // One file queued, with an output folder of its own.
    void queueOne(MainWindow &w, MainWindowProbe &p)
    {
        const QString input = dir.filePath("in/a.mp4");
        QDir().mkpath(dir.filePath("in"));
        QVERIFY(test::writeFileOfSize(input, 1000));
        w.addPath(input);
        // The input is the same path in every test, so the folder has to differ: out-1, out-2 and
        // so on. No batch then meets the output of an earlier one.
        p.outputDirEdit()->setText(dir.filePath(QStringLiteral("out-%1").arg(++batches)));
    }

    // The held file converts and the batch ends as ever: no box, the row "완료".
    static void endsAsEver(test::HeldFfmpeg &ffmpeg, MainWindowProbe &p)
    {
        QVERIFY(test::runsWithoutModalUntil([&] { ffmpeg.release(0); },
                                            [&] { return p.session() && !p.batchRunning(); }));
        QCOMPARE(status(p, 0), QString("완료"));
    }

    // Takes or gives up a bus name and waits until the session connection sees the change. Both
    // buses are the same daemon, so this check also holds for the login manager, a system service.
    void offer(const char *service, bool on)
    {
        if (on)
            QVERIFY(services->registerService(service));
        else
            services->unregisterService(service);
        QTRY_COMPARE(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value(), on);
    }

private slots:
    void initTestCase()
    {
        bus = std::make_unique<test::PrivateBus>();
        if (bus->address().isEmpty())
            QSKIP("dbus-daemon is not installed");
        // The same bus stands for the session's and the system's, before anything connects.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address().toUtf8());
        // Qt opens each of these shared connections on first use and keeps it, so the addresses
        // must be set by now; later changes to the variables would have no effect.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(QDBusConnection::systemBus().isConnected());
        services = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus->address(), "fake-desktop"));
        QVERIFY(services->isConnected());
        portal = std::make_unique<FakeInhibitPortal>(*services);
        // Objects are exported once for the whole run. They can be reached by a service name only
        // while a test offers that name, which is how a service is present or missing.
        QVERIFY(services->registerObject("/org/freedesktop/Notifications", &notifications,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(services->registerObject("/org/freedesktop/portal/desktop", portal.get(),
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(services->registerObject("/org/freedesktop/login1", &login1,
                                         QDBusConnection::ExportAllSlots));
    }
    void init()
    {
        test::clearSettings();
        setCheckUpdatesAtStart(false);
        notifications.shown.clear();
    }
    // Also runs after a failed test, so the next one starts with no service on the bus. Giving up
    // a name that was not taken does no harm.
    void cleanup()
    {
        for (const char *service : {"org.freedesktop.Notifications",
                                    "org.freedesktop.portal.Desktop", "org.freedesktop.login1"})
            services->unregisterService(service);
    }
    void cleanupTestCase()
    {
        services.reset();
        QDBusConnection::disconnectFromBus("fake-desktop");
    }

    // The body names only the counts that are not zero, in the order converted, failed, skipped.
    // One failure is enough to change the summary: 2 converted and 1 failed gives "1개 파일 실패",
    // while skipped files leave it at "인코딩 완료".
    void notice_data()
    {
        QTest::addColumn<int>("converted");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::newRow("all done") << 3 << 0 << 0 << "인코딩 완료"
                                  << "완료 3개";
        QTest::newRow("some skipped") << 1 << 0 << 2 << "인코딩 완료"
                                      << "완료 1개 · 건너뜀 2개";
        QTest::newRow("some failed") << 2 << 1 << 0 << "1개 파일 실패"
                                     << "완료 2개 · 실패 1개";
        QTest::newRow("all failed") << 0 << 4 << 0 << "4개 파일 실패"
                                    << "실패 4개";
    }
    void notice()
    {
        QFETCH(int, converted);
        QFETCH(int, failed);
        QFETCH(int, skipped);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        BatchSummary s;
        s.converted = converted;
        s.failed = failed;
        s.skipped = skipped;
        const std::optional<BatchNotice> n = batchEndNotice(s);
        QVERIFY(n);
        QCOMPARE(n->summary, summary);
        QCOMPARE(n->body, body);
        s.canceled = true; // the user ended it: nothing to tell
        // The counts are still those of the row, so the flag alone silences the notice, even when
        // files failed.
        QVERIFY(!batchEndNotice(s));
    }

    // No window of the program active: the desktop is told how the batch ended.
    void notifiesWhenNoWindowIsActive_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("summary");
        QTest::newRow("converted") << 0 << "인코딩 완료";
        QTest::newRow("failed") << 1 << "1개 파일 실패";
    }
    void notifiesWhenNoWindowIsActive()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, summary);
        offer("org.freedesktop.Notifications", true);
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        startHeld(w, p, false);
        ffmpeg.release(exitCode);
        QVERIFY(batchEnded(p));
        // The notice crosses the bus and may arrive after the batch is seen to end, hence the
        // wait.
        QTRY_COMPARE(notifications.shown.size(), 1);
        const FakeNotifications::Shown &n = notifications.shown.first();
        QCOMPARE(n.app, QString("Tovana"));
        QCOMPARE(n.icon, QString("tovana"));
        QCOMPARE(n.summary, summary);
        QCOMPARE(n.hints.value("desktop-entry").toString(), QString("tovana"));
    }

    void quietWhenTheWindowIsActive()
    {
        offer("org.freedesktop.Notifications", true);
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        startHeld(w, p, true);
        // Must hold before the release, because an inactive window would be told of the end by a
        // notification.
        QTRY_VERIFY(QApplication::activeWindow());
        ffmpeg.release(0);
        QVERIFY(batchEnded(p));
        // An empty list proves nothing while a call may still be on its way. After this round
        // trip, a notice sent before it would be in the list.
        QVERIFY(notificationsHandled());
        QVERIFY(notifications.shown.isEmpty());
    }

    // Nobody answers: the batch ends as ever, and nothing else happens.
    void noNotificationService()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        startHeld(w, p, false);
        endsAsEver(ffmpeg, p);
        QVERIFY(notifications.shown.isEmpty());
    }

    // The portal's inhibition from the first file's start to the batch's end, paused or not.
    void sleepLockThroughThePortal()
    {
        offer("org.freedesktop.portal.Desktop", true);
        offer("org.freedesktop.login1", true);
        // Requests of earlier tests are still in the list, so the counts below are relative to
        // this.
        const int before = int(portal->requests.size());
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        // Holds the batch at a step before encoding, which lets the test see that starting the
        // batch alone takes no lock.
        ffmpeg.holdCheck();
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        queueOne(w, p);
        p.startBatch();
        QVERIFY(portalHandled()); // nothing is encoded yet
        QCOMPARE(portal->requests.size(), before);
        ffmpeg.releaseCheck();
        QTRY_COMPARE(portal->requests.size(), before + 1);
        FakePortalRequest *request = portal->requests.last();
        QCOMPARE(portal->flags.last(), 4u); // suspend
        QCOMPARE(portal->reasons.last(), QString("영상을 인코딩하는 중입니다"));
        // Both services are on offer here, so an empty list shows that the login manager is left
        // alone when the portal answers.
        QVERIFY(login1.calls.isEmpty());

        p.session()->pause();
        QVERIFY(portalHandled());
        QVERIFY(!request->closed);
        p.session()->resume();
        ffmpeg.release(0);
        QVERIFY(batchEnded(p));
        QTRY_VERIFY(request->closed);
        // Pausing and resuming kept the one request; a second would show here.
        QCOMPARE(portal->requests.size(), before + 1);
    }

    // Without a portal the login manager's lock is held, and closed at the end.
    void sleepLockThroughTheLoginManager()
    {
        offer("org.freedesktop.login1", true);
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        startHeld(w, p, true);
        // The call list and the pipe are filled in the same slot, so once the call is seen,
        // held(0) has a pipe to read.
        QTRY_COMPARE(login1.calls.size(), 1);
        QCOMPARE(login1.calls.first(),
                 (QStringList{"sleep", "Tovana", "영상을 인코딩하는 중입니다", "block"}));
        QTRY_VERIFY(login1.held(0));
        p.session()->pause();
        QVERIFY(callsHandled(QDBusConnection::systemBus(), "org.freedesktop.login1",
                             "/org/freedesktop/login1", "org.freedesktop.login1.Manager"));
        QVERIFY(login1.held(0));
        p.session()->resume();
        ffmpeg.release(0);
        QVERIFY(batchEnded(p));
        // Turns false only when the program has closed its own copy of the descriptor, which is
        // how this kind of lock is given up.
        QTRY_VERIFY(!login1.held(0));
        // The fake outlives the test, and noSleepService() expects to find no calls.
        login1.calls.clear();
    }

    // Neither service: the batch runs and ends as ever.
    void noSleepService()
    {
        // No name is offered, so the exported fakes cannot be reached by their services' names and
        // the window finds neither.
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        startHeld(w, p, true);
        endsAsEver(ffmpeg, p);
        QVERIFY(login1.calls.isEmpty());
    }
};

#else
// The freedesktop services exist off Windows only.
class DesktopServicesTest : public QObject {
    Q_OBJECT
private slots:
    // Skipping here skips the whole class.
    void initTestCase() { QSKIP("no session bus on Windows"); }
};
#endif

// Serves both branches above, which is why the class has the same name in each.
TOVANA_TEST_MAIN(DesktopServicesTest)
#include "tst_desktopservices.moc"
