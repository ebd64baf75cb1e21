#include "core/queue/queue.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/queue/queueview.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace tovana;

// The queue from the keyboard.
class KeyboardTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    static QStringList names(MainWindowProbe &p)
    {
        QStringList out;
        for (int r = 0; r < p.queueModel()->count(); ++r)
            out << p.cell(r, NameColumn).toString();
        return out;
    }

    void fill(MainWindow &w, const QStringList &files)
    {
        for (const QString &name : files) {
            test::writeFileOfSize(dir.filePath(name), 1);
            w.addPath(dir.filePath(name));
        }
    }

private slots:
    void init() { test::clearSettings(); }

    // Delete removes the selected rows as "제거" does: a running one stays and the status bar
    // says so.
    void deleteRemovesSelection()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {"a.mp4", "b.mp4", "c.mp4", "d.mp4"});
        QTableView *table = p.queueView()->table();
        table->setFocus();
        p.queueModel()->setStatus(p.queueModel()->at(2).id, QueueStatus::Running);
        p.selectRows({0, 2});
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(names(p), (QStringList{"b.mp4", "c.mp4", "d.mp4"}));
        QVERIFY(w.statusBar()->currentMessage().contains("1개"));
        p.selectRows({2});
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(names(p), (QStringList{"b.mp4", "c.mp4"}));
    }

    // Tab leaves the table for the next control instead of walking its cells; Enter starts
    // nothing.
    void tabLeavesEnterStartsNothing()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fill(w, {"a.mp4", "b.mp4"});
        QTableView *table = p.queueView()->table();
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, 0));
        QVERIFY(!p.startButton()->autoDefault());
        QVERIFY(!p.startButton()->isDefault());
        QVERIFY(test::runsWithoutModal([&] {
            QTest::keyClick(table, Qt::Key_Return);
            QTest::keyClick(table, Qt::Key_Enter);
        }));
        QVERIFY(!p.session());
        QCOMPARE(p.cell(0, StatusColumn).toString(), QStringLiteral("대기"));

        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(!table->hasFocus());
        QCOMPARE(table->currentIndex().column(), 0);
    }

    // The window's standard keys: each opens what its entry opens.
    void standardKeys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+O") << QKeySequence(Qt::CTRL | Qt::Key_O) << "영상 파일 선택"
                                << "";
        QTest::newRow("Ctrl+Shift+O")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O) << "폴더 선택"
            << "";
        QTest::newRow("Ctrl+Return, empty queue")
            << QKeySequence(Qt::CTRL | Qt::Key_Return) << "Tovana"
            << "먼저 영상을 추가하세요.";
        QTest::newRow("F1") << QKeySequence(Qt::Key_F1) << "Tovana"
                            << "";
        QTest::newRow("Ctrl+,") << QKeySequence(Qt::CTRL | Qt::Key_Comma) << "환경설정"
                                << "";
    }
    void standardKeys()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, title);
        QFETCH(QString, text);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QString seenTitle, seenText;
        test::answerNextModal([&](QWidget *modal) {
            seenTitle = modal->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                seenText = box->text();
            modal->close();
        });
        QTest::keySequence(&w, keys);
        QVERIFY(test::waitForNoModal());
        QCOMPARE(seenTitle, title);
        if (!text.isEmpty())
            QCOMPARE(seenText, text);
    }

    // Ctrl+Q closes the window as its close button does.
    void quitKey()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(!w.isVisible());
    }

    // The tool bar's buttons are in the Tab order, before the queue.
    void toolBarTakesTab()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList reached;
        QWidget *first = nullptr;
        for (int i = 0; i < 60; ++i) {
            QWidget *focus = QApplication::focusWidget();
            if (auto *button = qobject_cast<QToolButton *>(focus)) {
                if (button == first)
                    break;
                if (!first)
                    first = button;
                reached << button->text();
            }
            QTest::keyClick(focus ? focus : &w, Qt::Key_Tab);
        }
        for (const char *text : {"파일 추가", "폴더 추가", "모두 제거", "환경설정"})
            QVERIFY2(reached.contains(QString::fromUtf8(text)), qPrintable(reached.join(", ")));
    }
};

TOVANA_TEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
