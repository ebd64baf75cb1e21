#include "core/cli/shellquote.h"
#include "core/media/tools.h"
#include "core/queue/activitylog.h"
#include "core/queue/queue.h"
#include "core/queue/queuefiles.h"
#include "core/settings/choices.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/heldffmpeg.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"
#include "support/gui/urlcatcher.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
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
    QStringList keys;    // entries as written, with their access keys
    bool seen = false;
};

// Answers the next popup menu by polling for it: records its entries, then picks `choice`
// (closes it without a choice when empty). The returned watch is gone once it ran or gave up.
// An entry as it reads, without its access key: "위로(&U)" is "위로".
QString withoutKey(QString text)
{
    static const QRegularExpression key(QStringLiteral("\\(&.\\)"));
    return text.remove(key);
}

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
            seen->texts << (a->isSeparator() ? QStringLiteral("-") : withoutKey(a->text()));
            if (!a->isSeparator())
                seen->keys << a->text();
            if (!a->isSeparator() && a->isEnabled())
                seen->enabled << withoutKey(a->text());
            if (!a->isSeparator() && !choice.isEmpty() && withoutKey(a->text()) == choice)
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

QStringList withLogEntry(const QString &entry = QStringLiteral("실패 원인 보기 (로그)..."))
{
    QStringList texts = allEntries;
    texts.insert(4, entry);
    return texts;
}

// The entry a selected done or skipped row adds, after the log's when there is one.
QStringList withEncodeAgain(QStringList texts)
{
    texts.insert(texts.indexOf(QStringLiteral("위로")) - 1, QStringLiteral("다시 인코딩"));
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
        // It writes into `seen` and goes once the menu was answered.
        if (!QTest::qWaitFor([&watch] { return !watch; }, 10000))
            qWarning("The row menu was not answered within 10 s");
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

        // A done row is selected: every menu offers to encode it again.
        QCOMPARE(openMenu(p, cellPos(p, 1)).texts,
                 withEncodeAgain(withLogEntry())); // failed, not selected
        QCOMPARE(openMenu(p, cellPos(p, 0)).texts, withEncodeAgain(allEntries)); // done, selected
        QCOMPARE(openMenu(p, cellPos(p, 2)).texts, withEncodeAgain(allEntries)); // waiting
        // Empty table space: no log entry; the selection still drives the rest.
        const SeenMenu empty =
            openMenu(p, QPoint(5, p.queueView()->table()->viewport()->height() - 5));
        QCOMPARE(empty.texts, withEncodeAgain(allEntries));
        QVERIFY(empty.enabled.contains("선택 제거"));
    }

    // Every entry has an access key of its own, so the menu works from the keyboard.
    void everyEntryHasItsOwnKey()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 3);
        finish(p, 0, true);
        finish(p, 1, false, "log");
        p.queueModel()->setOwnSettings(p.queueModel()->at(0).id, ConversionSettings{});
        p.selectRows({0});
        const SeenMenu seen = openMenu(p, cellPos(p, 1));
        // All entries less the three separators, plus clearing own settings, the log and encoding
        // again.
        QCOMPARE(seen.keys.size(), allEntries.size() - 3 + 3);
        QSet<QChar> used;
        static const QRegularExpression key(QStringLiteral("\\(&(.)\\)"));
        for (const QString &entry : seen.keys) {
            const QRegularExpressionMatch m = key.match(entry);
            QVERIFY2(m.hasMatch(), qPrintable(entry));
            const QChar letter = m.captured(1).at(0).toUpper();
            QVERIFY2(!used.contains(letter), qPrintable(entry));
            used.insert(letter);
        }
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

    // A cancelled row offers its log (no failure to explain); done and skipped rows go back to
    // waiting with "다시 인코딩", one or several at once, and the counts follow.
    void encodeAgainAndCancelledLog()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 4);
        finish(p, 0, true);
        p.queueModel()->setStatus(p.queueModel()->at(1).id, QueueStatus::Skipped);
        p.queueModel()->setCanceled(p.queueModel()->at(2).id, QStringLiteral("frame= 12\n중지"));
        QCOMPARE(p.cell(2, StatusColumn).toString(), QStringLiteral("취소됨"));
        QCOMPARE(p.cell(2, StatusColumn, ToneRole).toInt(), int(Tone::Caution));

        p.selectRows({3}); // waiting: nothing to encode again
        QCOMPARE(openMenu(p, cellPos(p, 2)).texts, withLogEntry(QStringLiteral("로그 보기...")));

        QString title, text;
        test::answerNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            text = modal->findChild<QPlainTextEdit *>()->toPlainText();
            modal->close();
        });
        openMenu(p, cellPos(p, 2), "로그 보기...");
        QVERIFY(test::waitForNoModal());
        QCOMPARE(title, QStringLiteral("로그 — 영상 2.mp4"));
        QCOMPARE(text, QStringLiteral("frame= 12\n중지"));

        p.selectRows({0, 1, 3});
        QCOMPARE(openMenu(p, cellPos(p, 3)).texts, withEncodeAgain(allEntries));
        openMenu(p, cellPos(p, 0), "다시 인코딩");
        QCOMPARE(p.cell(0, StatusColumn).toString(), QStringLiteral("대기"));
        QCOMPARE(p.cell(0, ProgressColumn).toString(), QStringLiteral("0%"));
        QCOMPARE(p.cell(1, StatusColumn).toString(), QStringLiteral("대기"));
        QCOMPARE(p.cell(2, StatusColumn).toString(), QStringLiteral("취소됨")); // not selected
        QCOMPARE(p.progressBar()->format(), QStringLiteral("대기 3 · 취소됨 1"));
    }

    // "작업 기록" keeps each file's exact command, ffmpeg's output, its end and its output size,
    // for this run and the next start; the row menu opens a file's entry and the text copies.
    void activityLogOfEveryRun()
    {
        const QString clip = dir.filePath("activity/clip.mp4");
        const QString broken = dir.filePath("activity/broken.mp4");
        QFile::remove(activityLogPath()); // left by an earlier run of this test
        QVERIFY(QDir().mkpath(dir.filePath("activity")));
        QVERIFY(test::makeClip(clip, 1.0));
        QVERIFY(test::writeFileOfSize(broken, 4096));
        struct Seen {
            int entries = 0;
            QString text, copied;
        };
        const auto readDialog = [](Seen *seen) {
            test::answerNextModal([seen](QWidget *modal) {
                seen->entries = modal->findChild<QListWidget *>("activityList")->count();
                seen->text = modal->findChild<QPlainTextEdit *>("activityText")->toPlainText();
                modal->findChild<QPushButton *>("copyButton")->click();
                seen->copied = QGuiApplication::clipboard()->text();
                modal->close();
            });
        };
        {
            MainWindow w;
            MainWindowProbe p(w);
            w.show();
            w.addPath(clip);
            w.addPath(broken);
            p.outputDirEdit()->setText(dir.filePath("activity-out"));
            p.startBatch();
            QTRY_VERIFY_WITH_TIMEOUT(
                p.progressBar()->format() == QStringLiteral("일부 파일 실패 — 목록 확인"), 60000);
            QVERIFY(openMenu(p, cellPos(p, 0)).texts.contains("작업 기록 보기..."));

            Seen done;
            readDialog(&done);
            openMenu(p, cellPos(p, 0), "작업 기록 보기...");
            QVERIFY(test::waitForNoModal());
            QCOMPARE(done.entries, 2);
            QVERIFY2(done.text.contains("결과: 완료"), qPrintable(done.text));
            QVERIFY(done.text.contains(QDir::toNativeSeparators(clip)));
            const qint64 size = QFileInfo(dir.filePath("activity-out/clip.mp4")).size();
            QVERIFY(size > 0);
            QVERIFY2(done.text.contains(sizeText(size)), qPrintable(done.text));
            QVERIFY(done.text.contains(shellQuote(Tools::located().ffmpeg) + " "));
            QVERIFY(done.text.contains(" -i " + shellQuote(clip)));
            QVERIFY2(done.text.contains("Stream mapping"), qPrintable(done.text));
            QCOMPARE(done.copied, done.text);

            Seen failed;
            readDialog(&failed);
            openMenu(p, cellPos(p, 1), "작업 기록 보기...");
            QVERIFY(test::waitForNoModal());
            QVERIFY(failed.text.contains("결과: 실패"));
            QVERIFY(failed.text.contains(p.queueModel()->at(1).failureLog));
        }
        // The next start has them too.
        MainWindow again;
        Seen kept;
        readDialog(&kept);
        for (QAction *a : again.findChildren<QAction *>()) {
            if (a->text() == QStringLiteral("작업 기록(&H)..."))
                a->trigger();
        }
        QVERIFY(test::waitForNoModal());
        QCOMPARE(kept.entries, 2);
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
