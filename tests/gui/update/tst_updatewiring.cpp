/*
 * Checks when the main window asks for version information: by itself shortly after start, not at
 * all when the option is off or the window has gone, and on demand from the menu. init() puts a
 * fresh server's address into the environment before a test makes its window, and the tests count
 * the requests for /version. To show that nothing more happens, they first wait for a request they
 * expect and for its handling to end, then compare the count again.
 */
#include "core/update/versionquery.h"
#include "gui/window/mainwindow.h"
#include "support/core/httpserver.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"

#include <QAction>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include <memory>

using tovana::MainWindow;
using tovana::MainWindowProbe;
using tovana::test::HttpRoute;
using tovana::test::HttpServer;

class UpdateWiringTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpServer> server;

    int versionRequests() const { return server->requestCount(QStringLiteral("/version")); }

    // An invalid value leaves the key out altogether, which tests the default. The clearing comes
    // first so that no value from an earlier row remains.
    static void storeCheckUpdates(const QVariant &value)
    {
        tovana::test::clearSettings();
        if (value.isValid())
            QSettings(QStringLiteral("Zendri"), QStringLiteral("Tovana"))
                .setValue(QStringLiteral("checkUpdates"), value);
    }

    // Once the window's version check has been answered and handled (or a box is up).
    static bool checkEnded(MainWindow &window)
    {
        // Also true when no query has begun, so callers that expect a check wait for its request
        // first. An open box ends the wait too, as the query may live on behind it.
        return QTest::qWaitFor([&window] {
            return QApplication::activeModalWidget() || !window.findChild<tovana::VersionQuery *>();
        });
    }

private slots:
    void init()
    {
        server = std::make_unique<HttpServer>();
        QVERIFY(server->isListening());
        HttpRoute upToDate;
        upToDate.body = QJsonDocument(QJsonObject{{"version", "1.0.2"},
                                                  {"url", server->url("/installer")},
                                                  {"sha256", "ab"}})
                            .toJson();
        server->setRoute(QStringLiteral("/version"), upToDate);
        qputenv("ZENDRI_UPDATE_URL", server->url(QStringLiteral("/version")).toUtf8());
    }
    void cleanup() { server.reset(); }

    void silentCheckAboutTwoAndAHalfSecondsAfterStart_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("option missing") << QVariant();
        QTest::newRow("option on") << QVariant(true);
    }
    void silentCheckAboutTwoAndAHalfSecondsAfterStart()
    {
        QFETCH(QVariant, stored);
        storeCheckUpdates(stored);
        // Started before the window is made, so the measured time covers the whole delay. The
        // bounds of 2 s and 6 s leave room for timer tolerance and slow machines.
        QElapsedTimer sinceStart;
        sinceStart.start();
        MainWindow window;
        QVERIFY(MainWindowProbe(window).updater());
        QTRY_COMPARE_WITH_TIMEOUT(versionRequests(), 1, 6000);
        QVERIFY2(sinceStart.elapsed() >= 2000, qPrintable(QString::number(sinceStart.elapsed())));
        QVERIFY(checkEnded(window));
        QVERIFY(!QApplication::activeModalWidget()); // silent: up to date says nothing
        QCOMPARE(versionRequests(), 1);
    }

    void noStartupCheck_data()
    {
        QTest::addColumn<bool>("optionOn");
        QTest::newRow("option off") << false;
        QTest::newRow("window closed before the check") << true;
    }
    // A window opened after it with the check on is the measure: its check comes after the one
    // the first window would have made.
    void noStartupCheck()
    {
        QFETCH(bool, optionOn);
        storeCheckUpdates(optionOn);
        // With the option off this window stays open beside the second one, so a check of its own
        // would raise the count to 2.
        auto first = std::make_unique<MainWindow>();
        if (optionOn)
            first.reset(); // closed before its check
        storeCheckUpdates(true);
        MainWindow later;
        QTRY_COMPARE_WITH_TIMEOUT(versionRequests(), 1, 6000);
        QVERIFY(checkEnded(later));
        QCOMPARE(versionRequests(), 1);
    }

    void menuEntryRunsManualCheck()
    {
        // With the startup check off, the single request counted below can only come from the menu
        // entry.
        storeCheckUpdates(false);
        MainWindow window;
        QAction *checkNow = nullptr;
        for (QAction *action : window.findChildren<QAction *>())
            if (action->text() == QStringLiteral("업데이트 확인(&U)..."))
                checkNow = action;
        QVERIFY(checkNow);

        QString seenText;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&seenText] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seenText = box->text();
                box->accept();
            }
        });
        // Polling has to run before the trigger: a modal box may hold trigger() in its own event
        // loop, where only a timer can still answer it.
        poll.start(20);
        checkNow->trigger();
        QTRY_COMPARE(seenText, QStringLiteral("최신 버전을 사용 중입니다. (v1.0.2)"));
        QCOMPARE(versionRequests(), 1);

        QVERIFY(checkEnded(window));
        delete MainWindowProbe(window).updater(); // without an updater the entry does nothing
        checkNow->trigger();
        QVERIFY(!window.findChild<tovana::VersionQuery *>()); // a check asks at once
        QCOMPARE(versionRequests(), 1);
    }
};

TOVANA_TEST_MAIN(UpdateWiringTest)
#include "tst_updatewiring.moc"
