#include "core/queue/activitylog.h"
#include "core/queue/queuestore.h"
#include "core/queue/storedqueue.h"
#include "core/settings/settingsstore.h"
#include "core/settings/snapshot.h"
#include "gui/batch/batchcontroller.h"
#include "gui/settings/settingspanel.h"
#include "gui/window/mainwindow.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/modal.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTableView>
#include <QTemporaryDir>

using namespace tovana;

// The window paints first and takes in what it kept afterwards: the queue's rows arrive in one
// insert after the first picture, the last settings are in that picture already, and whatever the
// user does before the rows are in neither loses nor doubles a kept file.
class StartupLoadingTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString a, b, c; // distinct small clips

    static QStringList names(MainWindow &w)
    {
        const QAbstractItemModel *shown = w.findChild<QTableView *>()->model();
        QStringList list;
        for (int row = 0; row < shown->rowCount(); ++row)
            list << shown->index(row, 1).data().toString();
        return list;
    }
    static int rows(MainWindow &w) { return w.findChild<QTableView *>()->model()->rowCount(); }

    static void keep(const QStringList &paths)
    {
        QList<QByteArray> files;
        for (const QString &path : paths) {
            QueueItem item;
            item.path = path;
            item.status = QueueStatus::Done;
            files << storedFile(item);
        }
        QDir().mkpath(QFileInfo(QueueStore::defaultPath()).path());
        QFile store(QueueStore::defaultPath());
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(storedQueueText(files));
    }
    static QStringList keptPaths()
    {
        QFile store(QueueStore::defaultPath());
        if (!store.open(QIODevice::ReadOnly))
            return {};
        QStringList paths;
        for (const QueueItem &item : readStoredQueue(store.readAll()).items)
            paths << item.path;
        return paths;
    }

    // Notes the rows shown when the window gets its first paint event.
    struct FirstPaint : QObject {
        int rowsThen = -1;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && rowsThen < 0)
                rowsThen = rows(*static_cast<MainWindow *>(watched));
            return false;
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        a = dir.filePath("a.mp4");
        b = dir.filePath("b.mp4");
        c = dir.filePath("c.mp4");
        QVERIFY(test::makeClip(a, 0.3));
        QVERIFY(QFile::copy(a, b) && QFile::copy(a, c));
    }
    void init()
    {
        test::clearSettings();
        setCheckUpdatesAtStart(false);
        QFile::remove(activityLogPath());
    }

    // Shown: the first picture has the last settings and no rows; the kept rows come right
    // after, in their order and state, and the subtitle tab lists the Korean fonts once used.
    void keptRowsArriveAfterTheFirstPaint()
    {
        keep({a, b, c});
        ConversionSettings chosen;
        chosen.crf = 31;
        chosen.subBurn = false;
        storeLastSettings(snapshotToJson(toSnapshot(chosen)));

        MainWindow w;
        const QVariantMap first = w.captureSettings();
        QCOMPARE(first.value("crf").toInt(), 31);
        QCOMPARE(first.value("subBurn").toBool(), false);
        FirstPaint paint;
        w.installEventFilter(&paint);
        w.show();
        QTRY_VERIFY(paint.rowsThen >= 0);
        QCOMPARE(paint.rowsThen, 0);
        QTRY_COMPARE(rows(w), 3);
        QCOMPARE(names(w), QStringList({"a.mp4", "b.mp4", "c.mp4"}));
        const QAbstractItemModel *shown = w.findChild<QTableView *>()->model();
        QCOMPARE(shown->index(0, 0).data().toString(), QStringLiteral("완료"));
        QCOMPARE(w.captureSettings(), first); // the rows change no setting
        QCOMPARE(keptPaths(), QStringList({a, b, c}));

        auto *panel = w.findChild<SettingsPanel *>();
        for (int tab = 0; tab < panel->count(); ++tab) {
            if (panel->tabText(tab) == QStringLiteral("자막"))
                panel->setCurrentIndex(tab);
        }
        auto *fonts = w.findChild<QComboBox *>("subFont");
        QTRY_VERIFY(fonts->isVisible());
        QVERIFY(fonts->count() > 1);
        const QStringList korean = QFontDatabase::families(QFontDatabase::Korean);
        for (int i = 1; i < fonts->count(); ++i)
            QVERIFY2(korean.contains(fonts->itemText(i)), qPrintable(fonts->itemText(i)));
    }

    // The program's own window paints its first picture without the queue's table and makes it
    // after: the kept rows show in it, and its Delete key removes a row as in a window built whole.
    void programWindowMakesItsTableAfterTheFirstPaint()
    {
        keep({a, b});
        MainWindow w(Tools::located(), MainWindow::KeptQueue::Kept,
                     MainWindow::Build::FirstPictureFirst);
        QVERIFY(!w.findChild<QTableView *>());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY(w.findChild<QTableView *>());
        QTRY_COMPARE(names(w), QStringList({"a.mp4", "b.mp4"}));
        auto *table = w.findChild<QTableView *>();
        QTRY_VERIFY(table->isVisible());
        table->setFocus();
        table->selectRow(0);
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(names(w), QStringList({"b.mp4"}));
    }

    // A window never shown (as in a test) takes its rows in once they are read.
    void hiddenWindowTakesItsRowsOnceRead()
    {
        keep({b, a});
        MainWindow w;
        QTRY_COMPARE(names(w), QStringList({"b.mp4", "a.mp4"}));
    }

    // Files added before the kept rows are in: the kept rows still come first, one already kept
    // is not queued again, and the store ends with each file once.
    void addingBeforeTheKeptQueueIsIn()
    {
        keep({a, b});
        MainWindow w;
        w.show();
        w.addPaths({c, a});
        QCOMPARE(names(w), QStringList({"a.mp4", "b.mp4", "c.mp4"}));
        QTRY_COMPARE(keptPaths(), QStringList({a, b, c}));
        QTest::qWait(50); // a second insert, if one were still to come, would show here
        QCOMPARE(rows(w), 3);
    }

    // A start before the rows are in looks at the whole queue: with every kept file done, it
    // says nothing is left to convert, not that the queue is empty.
    void startingBeforeTheKeptQueueIsIn()
    {
        keep({a, b});
        MainWindow w;
        w.show();
        test::SeenBox box;
        test::answerNextMessageBox(QMessageBox::Ok, &box);
        w.batchController()->start();
        QVERIFY(box.seen);
        QVERIFY2(box.text.startsWith(QStringLiteral("인코딩할 파일이 남아 있지 않습니다.")),
                 qPrintable(box.text));
        QCOMPARE(rows(w), 2);
    }

    // Closed before the rows are in: the kept queue and the kept "작업 기록" stay whole.
    void closingBeforeTheKeptQueueIsIn()
    {
        keep({a, b});
        const ActivityEntry ran{QDateTime::currentDateTimeUtc(), a,
                                dir.filePath("out/a.mp4"),       QStringLiteral("ffmpeg -i a.mp4"),
                                QStringLiteral("완료"),          10,
                                QStringLiteral("done")};
        QFile log(activityLogPath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(activityJson({ran}));
        log.close();
        {
            MainWindow w;
            w.show();
            QVERIFY(w.close());
        }
        QCOMPARE(keptPaths(), QStringList({a, b}));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<ActivityEntry> kept = activityFromJson(log.readAll());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().input, a);
    }
};

TOVANA_TEST_MAIN(StartupLoadingTest)
#include "tst_startuploading.moc"
