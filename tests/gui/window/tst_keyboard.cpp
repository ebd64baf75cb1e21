#include "core/queue/queuemodel.h"
#include "gui/queue/queueview.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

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
};

TOVANA_TEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
