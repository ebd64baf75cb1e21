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

    static void storeCheckUpdates(const QVariant &value)
    {
        tovana::test::clearSettings();
        if (value.isValid())
            QSettings(QStringLiteral("Zendri"), QStringLiteral("Tovana"))
                .setValue(QStringLiteral("checkUpdates"), value);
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
        MainWindow window;
        QVERIFY(MainWindowProbe(window).updater());
        QTest::qWait(2000);
        QCOMPARE(versionRequests(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(versionRequests(), 1, 4000);
        QTest::qWait(200);
        QVERIFY(!QApplication::activeModalWidget()); // silent: up to date says nothing
        QCOMPARE(versionRequests(), 1);
    }

    void noStartupCheck_data()
    {
        QTest::addColumn<bool>("optionOn");
        QTest::newRow("option off") << false;
        QTest::newRow("window closed before the check") << true;
    }
    void noStartupCheck()
    {
        QFETCH(bool, optionOn);
        storeCheckUpdates(optionOn);
        {
            MainWindow window;
            QTest::qWait(optionOn ? 500 : 3500);
        }
        QTest::qWait(optionOn ? 3000 : 0);
        QCOMPARE(versionRequests(), 0);
    }

    void menuEntryRunsManualCheck()
    {
        storeCheckUpdates(false);
        MainWindow window;
        QAction *checkNow = nullptr;
        for (QAction *action : window.findChildren<QAction *>())
            if (action->text() == QStringLiteral("업데이트 확인..."))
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
        poll.start(20);
        checkNow->trigger();
        QTRY_COMPARE(seenText, QStringLiteral("최신 버전을 사용 중입니다. (v1.0.2)"));
        QCOMPARE(versionRequests(), 1);

        MainWindowProbe(window).updater() = nullptr; // without an updater the entry does nothing
        checkNow->trigger();
        QTest::qWait(200);
        QCOMPARE(versionRequests(), 1);
    }
};

TOVANA_TEST_MAIN(UpdateWiringTest)
#include "tst_updatewiring.moc"
