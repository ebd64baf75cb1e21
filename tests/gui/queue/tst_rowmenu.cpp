#include "core/queue/queuemodel.h"
#include "core/settings/choices.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/heldffmpeg.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"
#include "support/gui/urlcatcher.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

using namespace tovana;

namespace {

// Off Windows the desktop's file manager shows the file, not Explorer.
#ifdef Q_OS_WIN
const QString revealText = QStringLiteral("탐색기에서 위치 열기");
#else
const QString revealText = QStringLiteral("파일 관리자에서 위치 열기");
#endif

struct SeenMenu {
    QStringList texts;   // entries in order, "-" for a separator
    QStringList enabled; // texts of the enabled entries
    bool seen = false;
};

// Answers the next popup menu by polling for it: records its entries, then picks `choice`
// (closes it without a choice when empty). The returned watch is gone once it ran or gave up.
QPointer<QTimer> answerNextMenu(const QString &choice, SeenMenu *seen)
{
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu && clock->elapsed() < 10000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (!menu)
            return;
        QAction *pick = nullptr;
        for (QAction *a : menu->actions()) {
            seen->texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!a->isSeparator() && a->isEnabled())
                seen->enabled << a->text();
            if (!a->isSeparator() && !choice.isEmpty() && a->text() == choice)
                pick = a;
        }
        seen->seen = true;
        if (pick) {
            menu->setActiveAction(pick);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    timer->start();
    return timer;
}

const QStringList allEntries = {"파일 추가...",
                                "-",
                                "이 파일만 인코딩 설정...",
                                "자막 선택 (내장·외부)...",
                                "-",
                                "위로",
                                "아래로",
                                revealText,
                                "-",
                                "선택 제거",
                                "완료된 파일 목록에서 제거",
                                "모두 제거"};

QStringList withLogEntry()
{
    QStringList texts = allEntries;
    texts.insert(4, QStringLiteral("실패 원인 보기 (로그)..."));
    return texts;
}

} // namespace

class RowMenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    void fill(MainWindow &w, int rows)
    {
        for (int i = 0; i < rows; ++i) {
            // Every file in a folder of its own, so the file manager's target tells them apart.
            const QString folder = dir.filePath(QString::number(i));
            QDir().mkpath(folder);
            const QString path = folder + QStringLiteral("/영상 %1.mp4").arg(i);
            QVERIFY(test::writeFileOfSize(path, 1000));
            w.addPath(path);
        }
    }

    QPoint cellPos(MainWindowProbe &p, int row)
    {
        QTableView *table = p.queueView()->table();
        return table->visualRect(table->model()->index(row, 2)).center();
    }

    SeenMenu openMenu(MainWindowProbe &p, QPoint pos, const QString &choice = QString())
    {
        SeenMenu seen;
        const QPointer<QTimer> watch = answerNextMenu(choice, &seen);
        p.showRowMenu(pos);
        while (watch) // it writes into `seen`
            QTest::qWait(20);
        return seen;
    }

    // Ends the row's conversion: "완료", or "실패" with its log.
    void finish(MainWindowProbe &p, int row, bool ok, const QString &log = {})
    {
        p.queueModel()->setFinished(p.queueModel()->at(row).id, ok, log);
    }

private slots:
    void initTestCase()
    {
        // No session bus: showing a file falls back to opening its folder, which is caught here.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovana-test-bus");
        QVERIFY(dir.isValid());
    }
    void init() { test::clearSettings(); }

    void enabledStates_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("batchRunning");
        QTest::addColumn<QStringList>("enabled");
        const QStringList withSelection{"파일 추가...",
                                        "이 파일만 인코딩 설정...",
                                        "자막 선택 (내장·외부)...",
                                        "위로",
                                        "아래로",
                                        revealText,
                                        "선택 제거",
                                        "완료된 파일 목록에서 제거",
                                        "모두 제거"};
        QTest::newRow("no selection")
            << QList<int>{} << false
            << QStringList{"파일 추가...", "완료된 파일 목록에서 제거", "모두 제거"};
        QTest::newRow("one row") << QList<int>{1} << false << withSelection;
        // Rows may be moved and removed while a batch runs (a running one is kept back).
        QTest::newRow("one row, batch running") << QList<int>{1} << true << withSelection;
    }
    void enabledStates()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, batchRunning);
        QFETCH(QStringList, enabled);
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        fill(w, 3);
        if (batchRunning) {
            p.outputDirEdit()->setText(dir.filePath("out"));
            p.startBatch();
            QTRY_VERIFY(p.batchRunning());
            QTRY_COMPARE(p.cell(0, StatusColumn).toString(), QStringLiteral("인코딩"));
        }
        p.selectRows(selected);
        const SeenMenu seen = openMenu(p, cellPos(p, 0));
        QVERIFY(seen.seen);
        QCOMPARE(seen.texts, allEntries);
        QCOMPARE(seen.enabled, enabled);
        QCOMPARE(p.queueModel()->count(), 3); // closing without a choice does nothing
    }

    void logEntryOnlyOnFailedRowUnderCursor()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 3);
        finish(p, 0, true);
        finish(p, 1, false, "log");
        p.selectRows({0});

        QCOMPARE(openMenu(p, cellPos(p, 1)).texts, withLogEntry()); // failed, not selected
        QCOMPARE(openMenu(p, cellPos(p, 0)).texts, allEntries);     // done, selected
        QCOMPARE(openMenu(p, cellPos(p, 2)).texts, allEntries);     // waiting
        // Empty table space: no log entry; the selection still drives the rest.
        const SeenMenu empty =
            openMenu(p, QPoint(5, p.queueView()->table()->viewport()->height() - 5));
        QCOMPARE(empty.texts, allEntries);
        QVERIFY(empty.enabled.contains("선택 제거"));
    }

    void failureLog_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("shown");
        QString longLog;
        for (int i = 1; i <= 2000; ++i)
            longLog += QStringLiteral("[libx264] line %1 of the log\n").arg(i);
        longLog += QStringLiteral("Error: 마지막 줄이 원인입니다");
        QTest::newRow("long log") << longLog << longLog;
        QTest::newRow("no log") << QString() << QStringLiteral("(로그 없음)");
    }
    void failureLog()
    {
        QFETCH(QString, log);
        QFETCH(QString, shown);
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 2);
        finish(p, 1, false, log);

        QString title, text;
        QSize size;
        bool atEnd = false, readOnly = false;
        test::answerNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            size = modal->size();
            auto *edit = modal->findChild<QPlainTextEdit *>();
            text = edit->toPlainText();
            readOnly = edit->isReadOnly();
            // The cursor sits at the very end and its line is in view.
            atEnd =
                edit->textCursor().atEnd() && edit->viewport()->rect().contains(edit->cursorRect());
            for (QPushButton *b : modal->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("닫기"))
                    b->click();
        });
        openMenu(p, cellPos(p, 1), "실패 원인 보기 (로그)...");
        QVERIFY(test::waitForNoModal());
        QCOMPARE(title, QStringLiteral("실패 원인 — 영상 1.mp4"));
        QCOMPARE(size, QSize(760, 440));
        QCOMPARE(text, shown);
        QVERIFY(readOnly);
        QVERIFY(atEnd);
        QCOMPARE(p.cell(1, StatusColumn, FailureLogRole).toString(), log);
    }

    // The selected rows get settings of their own from a dialog of the panel's tabs, are marked
    // in the queue, and one entry clears them again.
    void perFileSettings()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 3);
        p.selectRows({0, 2});
        QString title;
        bool concurrentOff = false;
        test::answerNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            auto *container = modal->findChild<QComboBox *>(QStringLiteral("container"));
            auto *concurrent = modal->findChild<QComboBox *>(QStringLiteral("concurrent"));
            concurrentOff = concurrent && !concurrent->isEnabled();
            if (container)
                container->setCurrentIndex(int(Container::Mkv));
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->accept();
        });
        openMenu(p, cellPos(p, 0), "이 파일만 인코딩 설정...");
        QVERIFY(test::waitForNoModal());
        QCOMPARE(title, QStringLiteral("이 파일만 인코딩 설정"));
        QVERIFY(concurrentOff);
        for (int row : {0, 2}) {
            QVERIFY(p.queueModel()->at(row).ownSettings);
            QCOMPARE(p.queueModel()->at(row).ownSettings->container, Container::Mkv);
            QVERIFY(p.cell(row, NameColumn).toString().startsWith(QStringLiteral("[개별 설정] ")));
        }
        QVERIFY(!p.queueModel()->at(1).ownSettings);
        QCOMPARE(p.cell(1, NameColumn).toString(), QStringLiteral("영상 1.mp4"));
        // The panel's own settings are untouched.
        QCOMPARE(p.settingsPanel()->settings().container, Container::Mp4);

        // Opening again starts from the row's own settings; cancelling keeps them.
        p.selectRows({2});
        int shown = -1;
        test::answerNextModal([&](QWidget *modal) {
            if (auto *c = modal->findChild<QComboBox *>(QStringLiteral("container")))
                shown = c->currentIndex();
            modal->close();
        });
        openMenu(p, cellPos(p, 2), "이 파일만 인코딩 설정...");
        QVERIFY(test::waitForNoModal());
        QCOMPARE(shown, int(Container::Mkv));
        QVERIFY(p.queueModel()->at(2).ownSettings);

        // Only a selection with own settings offers to clear them.
        p.selectRows({1});
        QVERIFY(!openMenu(p, cellPos(p, 1)).texts.contains("개별 인코딩 설정 지우기"));
        p.selectRows({0, 1, 2});
        openMenu(p, cellPos(p, 0), "개별 인코딩 설정 지우기");
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!p.queueModel()->at(row).ownSettings);
            QVERIFY(!p.cell(row, NameColumn).toString().startsWith(QStringLiteral("[")));
        }
    }

    void actionsReachTheQueue()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 3);
        finish(p, 2, true);

        p.selectRows({1});
        openMenu(p, cellPos(p, 1), "위로");
        QCOMPARE(p.cell(0, NameColumn).toString(), QStringLiteral("영상 1.mp4"));

        openMenu(p, cellPos(p, 0), "완료된 파일 목록에서 제거");
        QCOMPARE(p.queueModel()->count(), 2);

        p.selectRows({0});
        openMenu(p, cellPos(p, 0), "선택 제거");
        QCOMPARE(p.queueModel()->count(), 1);
        QCOMPARE(p.cell(0, NameColumn).toString(), QStringLiteral("영상 0.mp4"));

        openMenu(p, cellPos(p, 0), "모두 제거");
        QCOMPARE(p.queueModel()->count(), 0);
        QCOMPARE(p.startButton()->isEnabled(), false);
    }

    void showsFirstListedSelectedRow()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 6);
        test::UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        p.selectRows({4, 1}); // rows 2 and 5 of the list, row 5 selected first
        openMenu(p, cellPos(p, 1), revealText);
        QTRY_COMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first(), QUrl::fromLocalFile(dir.filePath("4")));
        QDesktopServices::unsetUrlHandler("file");
    }
};

TOVANA_TEST_MAIN(RowMenuTest)
#include "tst_rowmenu.moc"
