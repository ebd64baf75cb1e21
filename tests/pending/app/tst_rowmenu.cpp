/*
 * Opens the queue's context menu for real and checks its entries, which of them are enabled and
 * what choosing one does. openMenu() ties this together: it arms a polling timer, then calls
 * showRowMenu(), and the timer reads and answers the popup while that call is still running. Tests
 * whose entry opens a dialog arm a second helper for that dialog before opening the menu. Rows,
 * statuses and failure logs are set by hand, so no encoder takes part.
 */
#include "app/mainwindow.h"
#include "app/queuerow.h"
#include "support/fixtures.h"
#include "support/mainwindowprobe.h"
#include "support/modal.h"
#include "support/sandbox.h"
#include "support/urlcatcher.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

using namespace tovana;

namespace {

struct SeenMenu {
    QStringList texts;   // entries in order, "-" for a separator
    QStringList enabled; // texts of the enabled entries
    // Stays false when no menu appeared in time, which tells that case from a menu without
    // entries.
    bool seen = false;
};

// Answers the next popup menu by polling for it: records its entries, then picks `choice`
// (closes it without a choice when empty).
void answerNextMenu(const QString &choice, SeenMenu *seen)
{
    // The timer outlives this function, which returns before the menu is opened. The lambda copies
    // the pointers, so the object behind `seen` has to live until the menu has been answered.
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Keeps polling until a popup is up, or gives up after ten seconds so that a menu that
        // never opens does not leave the timer running.
        if (!menu && clock->elapsed() < 10000)
            return;
        // Stopped before an entry is chosen, because that entry may open a dialog with an event
        // loop of its own, and another tick in there would use the deleted clock. The timer is
        // removed with deleteLater() as its own signal is still being handled.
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
            // Return on the active entry takes the menu's own keyboard path, so the menu closes
            // and reports the choice as it would for a user.
            menu->setActiveAction(pick);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // Also reached when `choice` matches no entry, so a misspelt text closes the menu and
            // the test fails on the missing effect instead of hanging.
            menu->close();
        }
    });
    timer->start();
}

const QStringList allEntries = {"파일 추가...",
                                "-",
                                "이 파일만 인코딩 설정...",
                                "자막 선택 (내장·외부)...",
                                "-",
                                "위로",
                                "아래로",
                                "탐색기에서 위치 열기",
                                "-",
                                "선택 제거",
                                "완료된 파일 목록에서 제거",
                                "모두 제거"};

QStringList withLogEntry()
{
    QStringList texts = allEntries;
    // Index 4 is the second separator, counting from 0, so the new entry lands after the subtitle
    // entry and closes that group.
    texts.insert(4, QStringLiteral("실패 원인 보기 (로그)..."));
    return texts;
}

} // namespace

class RowMenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    void fill(MainWindow &w, int rows)
    {
        // Row i gets folder "i" and file "영상 i.mp4", so a test can tell from a name or folder
        // which row it came from, even after rows have moved.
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
        // The position is in viewport coordinates. Any column would do to hit the row; the centre
        // keeps the point clear of the borders.
        return p.queueTable()->visualRect(p.queueTable()->model()->index(row, 2)).center();
    }

    SeenMenu openMenu(MainWindowProbe &p, QPoint pos, const QString &choice = QString())
    {
        SeenMenu seen;
        // Has to come before showRowMenu(), which does not return until the menu is closed.
        answerNextMenu(choice, &seen);
        p.showRowMenu(pos);
        return seen;
    }

    void setStatus(MainWindowProbe &p, int row, const QString &status, const QString &log = {})
    {
        QTableWidgetItem *item = p.queueTable()->item(row, 0);
        item->setText(status);
        // An empty log clears the role instead of storing an empty string, so the row looks like
        // one that never had a log.
        item->setData(FailureLogRole, log.isEmpty() ? QVariant() : QVariant(log));
    }

private slots:
    void initTestCase()
    {
        // No session bus: showing a file falls back to opening its folder, which is caught here.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovana-test-bus");
        QVERIFY(dir.isValid());
    }

    void enabledStates_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("batchRunning");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("no selection")
            << QList<int>{} << false
            << QStringList{"파일 추가...", "완료된 파일 목록에서 제거", "모두 제거"};
        // Row 1 of three is the middle one, so both the up and the down entry have somewhere to
        // go.
        QTest::newRow("one row") << QList<int>{1} << false
                                 << QStringList{"파일 추가...",
                                                "이 파일만 인코딩 설정...",
                                                "자막 선택 (내장·외부)...",
                                                "위로",
                                                "아래로",
                                                "탐색기에서 위치 열기",
                                                "선택 제거",
                                                "완료된 파일 목록에서 제거",
                                                "모두 제거"};
        // Rows stay where they are while a batch runs.
        QTest::newRow("one row, batch running")
            << QList<int>{1} << true
            << QStringList{"파일 추가...", "이 파일만 인코딩 설정...", "자막 선택 (내장·외부)...",
                           "탐색기에서 위치 열기"};
    }
    void enabledStates()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, batchRunning);
        QFETCH(QStringList, enabled);
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 3);
        // Sets the running state directly; no batch is started.
        p.setBatchRunning(batchRunning);
        p.selectRows(selected);
        // The menu opens over row 0 while row 1 or nothing is selected, so the enabled entries can
        // be seen to follow the selection and not the cursor.
        const SeenMenu seen = openMenu(p, cellPos(p, 0));
        QVERIFY(seen.seen);
        // Entries that do not apply are greyed out, not left out: the full list is the same in all
        // three cases.
        QCOMPARE(seen.texts, allEntries);
        QCOMPARE(seen.enabled, enabled);
        QCOMPARE(p.queueTable()->rowCount(), 3); // closing without a choice does nothing
    }

    void logEntryOnlyOnFailedRowUnderCursor()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 3);
        setStatus(p, 0, "완료");
        // Row 1 has failed but is not selected, row 0 is selected but has not failed. That
        // separates the log entry, which goes by the row under the cursor, from the entries that
        // go by the selection.
        setStatus(p, 1, "실패", "log");
        p.selectRows({0});

        QCOMPARE(openMenu(p, cellPos(p, 1)).texts, withLogEntry()); // failed, not selected
        QCOMPARE(openMenu(p, cellPos(p, 0)).texts, allEntries);     // done, selected
        QCOMPARE(openMenu(p, cellPos(p, 2)).texts, allEntries);     // waiting
        // Empty table space: no log entry; the selection still drives the rest.
        const SeenMenu empty = openMenu(p, QPoint(5, p.queueTable()->viewport()->height() - 5));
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
        // The last line has no line break after it, so the end of the text is the line with the
        // cause, and that is where the dialog has to open.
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
        setStatus(p, 1, "실패", log);

        QString title, text;
        QSize size;
        bool atEnd = false, readOnly = false;
        // Armed before the menu is opened, because the dialog blocks inside openMenu(). The
        // handler just records values; a failing QVERIFY in a lambda would leave the lambda and
        // not the test.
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
        // Viewing leaves the stored log as it was. In the case without a log this shows that the
        // placeholder text exists in the dialog alone.
        QCOMPARE(p.queueTable()->item(1, 0)->data(FailureLogRole).toString(), log);
    }

    void perFileSettingsOnlyInforms()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 2);
        p.selectRows({0});
        test::SeenBox box;
        // The message box blocks within openMenu(), so its answer has to be prepared first.
        test::answerNextMessageBox(QMessageBox::Ok, &box);
        openMenu(p, cellPos(p, 0), "이 파일만 인코딩 설정...");
        QVERIFY(test::waitForNoModal());
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Tovana"));
        QCOMPARE(box.text,
                 QStringLiteral("파일별 개별 인코딩 설정은 다음 업데이트에서 제공됩니다."));
        QCOMPARE(p.queueTable()->rowCount(), 2);
    }

    void actionsReachTheQueue()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 3);
        setStatus(p, 2, "완료");

        // The steps build on each other. Moving row 1 up turns the files 0, 1, 2 into 1, 0, 2;
        // removing the finished file 2 leaves 1, 0; removing the selected row 0 leaves file 0; the
        // last entry empties the queue and disables the start button.
        p.selectRows({1});
        openMenu(p, cellPos(p, 1), "위로");
        QCOMPARE(p.queueTable()->item(0, 1)->text(), QStringLiteral("영상 1.mp4"));

        openMenu(p, cellPos(p, 0), "완료된 파일 목록에서 제거");
        QCOMPARE(p.queueTable()->rowCount(), 2);

        p.selectRows({0});
        openMenu(p, cellPos(p, 0), "선택 제거");
        QCOMPARE(p.queueTable()->rowCount(), 1);
        QCOMPARE(p.queueTable()->item(0, 1)->text(), QStringLiteral("영상 0.mp4"));

        openMenu(p, cellPos(p, 0), "모두 제거");
        QCOMPARE(p.queueTable()->rowCount(), 0);
        QCOMPARE(p.startButton()->isEnabled(), false);
    }

    void showsFirstListedSelectedRow()
    {
        MainWindow w;
        MainWindowProbe p(w);
        fill(w, 6);
        test::UrlCatcher catcher;
        // Sends file addresses to the catcher instead of a real file manager. The catcher is a
        // local object, so the handler is taken out again at the end of the test.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        p.selectRows({4, 1}); // rows 2 and 5 of the list, row 5 selected first
        openMenu(p, cellPos(p, 1), "탐색기에서 위치 열기");
        // Waits for the address, which may arrive after the menu call has returned.
        QTRY_COMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first(), QUrl::fromLocalFile(dir.filePath("4")));
        QDesktopServices::unsetUrlHandler("file");
    }
};

TOVANA_TEST_MAIN(RowMenuTest)
#include "tst_rowmenu.moc"
