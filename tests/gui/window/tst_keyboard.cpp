/*
 * Sends real key events to a shown, active window and checks what they do to the queue, the focus
 * and the dialogs. Waiting for the window to become active comes first in each test, because
 * shortcuts and focus need it. Where a key opens a dialog or a menu, something that will read and
 * close it is set up beforehand, as a modal loop would otherwise hold the test. Access keys are
 * gathered from the visible controls and compared for duplicates.
 */
#include "core/queue/queue.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/queue/queueview.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace tovana;

namespace {

// A text as it reads, without its access key: "위로(&U)" is "위로".
QString withoutKey(QString text)
{
    // Matches an ampersand and one character in parentheses. Only that form is removed; a mnemonic
    // inside a word, as in "&File", stays as it is. The pattern is compiled once, being static.
    static const QRegularExpression key(QStringLiteral("\\(&.\\)"));
    return text.remove(key);
}

// The Alt key a control answers: a button's text, a label's for its buddy.
QKeySequence accessKey(QWidget *w)
{
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return QKeySequence::mnemonic(button->text());
    // A label can't be pressed itself: its key moves the focus to its buddy, so a label without
    // one answers no key. Other widgets give an empty sequence, which callers take as "no key".
    if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
        return QKeySequence::mnemonic(label->text());
    return {};
}

} // namespace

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
    // Each test starts from default settings, whatever the previous window left behind.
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
        // Marks c.mp4 as running by its id, without a real encode. Deleting rows 0 and 2 then
        // removes a.mp4 alone, and the message counts the 1 row that stayed.
        p.queueModel()->setStatus(p.queueModel()->at(2).id, QueueStatus::Running);
        p.selectRows({0, 2});
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(names(p), (QStringList{"b.mp4", "c.mp4", "d.mp4"}));
        QVERIFY(w.statusBar()->currentMessage().contains("1개"));
        // Rows have moved up since a.mp4 went: row 2 is now d.mp4.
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
        // In a dialog, either property lets Enter press a button that doesn't have the focus, so
        // both must be off for Enter in the table to start nothing.
        QVERIFY(!p.startButton()->autoDefault());
        QVERIFY(!p.startButton()->isDefault());
        // Return is the main key and Enter the one on the number pad; Qt reports them as different
        // keys, so both are tried.
        QVERIFY(test::runsWithoutModal([&] {
            QTest::keyClick(table, Qt::Key_Return);
            QTest::keyClick(table, Qt::Key_Enter);
        }));
        QVERIFY(!p.session());
        QCOMPARE(p.cell(0, StatusColumn).toString(), QStringLiteral("대기"));

        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(!table->hasFocus());
        // Had Tab walked the cells, the current column would be 1 by now.
        QCOMPARE(table->currentIndex().column(), 0);
    }

    // The window's standard keys: each opens what its entry opens.
    void standardKeys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("title");
        // An empty text means that only the window title is compared, as for the file dialogs,
        // which have no message.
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
        // Armed before the key is sent, since the dialog may run its own event loop inside
        // keySequence. Title and text are copied out here because the dialog may be gone by the
        // time they are compared.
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
        // The limit of 60 presses ends the loop even if the focus never comes back to the first
        // button.
        for (int i = 0; i < 60; ++i) {
            QWidget *focus = QApplication::focusWidget();
            if (auto *button = qobject_cast<QToolButton *>(focus)) {
                // Meeting the first button again means the Tab order has gone full circle.
                if (button == first)
                    break;
                if (!first)
                    first = button;
                reached << withoutKey(button->text());
            }
            // With nothing focused yet, the window itself takes the key, which moves the focus to
            // a first control.
            QTest::keyClick(focus ? focus : &w, Qt::Key_Tab);
        }
        for (const char *text : {"파일 추가", "폴더 추가", "모두 제거", "환경설정"})
            QVERIFY2(reached.contains(QString::fromUtf8(text)), qPrintable(reached.join(", ")));
    }

    // Every tool-bar button and every entry of the window's menus has an access key, and no key
    // is used twice in one menu or in the window (the tool bar, the bottom bar, the panel's
    // page); the keys do what the buttons do.
    void accessKeys()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *bar = w.findChild<QToolBar *>();
        QStringList barTexts;
        for (QToolButton *b : bar->findChildren<QToolButton *>()) {
            // qt_toolbar_ext_button is QToolBar's own overflow arrow and has no text, so it can't
            // have an access key. Buttons that don't fit are hidden behind it and are skipped too.
            if (b->isVisible() && b->objectName() != QLatin1String("qt_toolbar_ext_button")) {
                barTexts << b->text();
                QVERIFY2(!accessKey(b).isEmpty(), qPrintable(b->text()));
            }
        }
        // Keeps the loop above from passing on an empty or mostly hidden bar.
        QVERIFY(barTexts.size() >= 8);
        QHash<QKeySequence, QString> inWindow;
        for (QWidget *c : w.findChildren<QWidget *>()) {
            const QKeySequence key = accessKey(c);
            // Hidden controls are left out, so pages of the panel that are not showing may use the
            // same keys again.
            if (key.isEmpty() || !c->isVisible())
                continue;
            // accessKey gives a key for buttons and labels only, so whatever isn't a button here
            // is a label and the second cast can't be null.
            const QString text = qobject_cast<QAbstractButton *>(c)
                                     ? qobject_cast<QAbstractButton *>(c)->text()
                                     : qobject_cast<QLabel *>(c)->text();
            QVERIFY2(!inWindow.contains(key),
                     qPrintable(text + QStringLiteral(" and ") + inWindow.value(key)));
            inWindow.insert(key, text);
        }
        for (QMenu *menu : w.findChildren<QMenu *>()) {
            // A new table for each menu: two menus may share a key, two entries of one menu may
            // not.
            QHash<QKeySequence, QString> inMenu;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                QVERIFY2(!key.isEmpty(), qPrintable(a->text()));
                QVERIFY2(!inMenu.contains(key),
                         qPrintable(a->text() + QStringLiteral(" and ") + inMenu.value(key)));
                inMenu.insert(key, a->text());
            }
        }

        // The settings button's menu runs its own loop: a poll reads and closes it.
        QStringList entries;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &w, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                // Stopped before the menu closes, so a later tick can't add a second entry; the
                // comparison below expects exactly one.
                poll.stop();
                entries << menu->actions().first()->text();
                menu->close();
            }
        });
        poll.start(20);
        QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(entries, QStringList{QStringLiteral("환경설정(&P)...")});
        QString title;
        test::answerNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            modal->close();
        });
        // The tool bar's Alt+A has to open the same dialog as Ctrl+O, which is recognised by its
        // title.
        QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(title, QStringLiteral("영상 파일 선택"));
        QVERIFY(test::waitForNoModal());
    }
};

TOVANA_TEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
