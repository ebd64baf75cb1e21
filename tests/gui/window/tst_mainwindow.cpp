/*
 * Builds real main windows and checks, mostly through MainWindowProbe, what they show and how
 * their controls react. Tests create their own MainWindow and wrap it in a probe that hands out
 * the widgets and actions to work on. Modal dialogs and the popup menu are answered by callbacks
 * set up before the call that opens them, because the checks right after that call need the answer
 * already given. Where something must outlive a window, a first window is destroyed at the end of
 * an inner block and a second one is built to show what was kept.
 */
#include "core/queue/queue.h"
#include "core/settings/snapshot.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#include "gui/window/windowsize.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace tovana;

class MainWindowTest : public QObject {
    Q_OBJECT

    static QSettings store() { return QSettings("Zendri", "Tovana"); }

private slots:
    // Qt Test calls init before each test function, so a setting stored by one test cannot change
    // the defaults another one expects.
    void init() { test::clearSettings(); }

    void layout()
    {
        MainWindow w;
        MainWindowProbe p(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tovana"));
        // The preferred size where the screen has room (the offscreen screen is smaller).
        QCOMPARE(w.size(),
                 fittedWindowSize(preferredWindowSize,
                                  QGuiApplication::primaryScreen()->availableGeometry().size()));
        QVERIFY(w.acceptDrops());

        auto *bar = w.findChild<QToolBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->windowTitle(), QStringLiteral("main"));
        QVERIFY(!bar->isMovable());
        // The bar becomes a list of strings, with "|" for a separator. Actions that have no text
        // and are no separator, such as those a toolbar makes for embedded widgets, are skipped so
        // they do not shift the positions compared below.
        QStringList texts;
        for (QAction *a : bar->actions())
            if (!a->text().isEmpty() || a->isSeparator())
                texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        // Only the first eight entries are fixed, seven texts and one separator. Whatever follows
        // them on the bar can change without failing here.
        QCOMPARE(texts.mid(0, 8), (QStringList{"파일 추가", "폴더 추가", "감시 폴더", "|", "위로",
                                               "아래로", "제거", "모두 제거"}));

        // The settings button is found by its text and not by its place. The text must match with
        // its "&", because text() returns the mnemonic mark as well.
        QList<QToolButton *> buttons = bar->findChildren<QToolButton *>();
        QToolButton *settingsButton = nullptr;
        for (QToolButton *b : buttons)
            if (b->text() == QStringLiteral("환경설정(&S)"))
                settingsButton = b;
        QVERIFY(settingsButton);
        // InstantPopup makes a plain click open the menu, so the button needs no action of its
        // own.
        QCOMPARE(settingsButton->popupMode(), QToolButton::InstantPopup);
        QStringList entries;
        for (QAction *a : settingsButton->menu()->actions())
            entries << (a->isSeparator() ? QStringLiteral("|") : a->text());
#if TOVANA_UPDATER
        QCOMPARE(entries, (QStringList{"환경설정(&P)...", "작업 기록(&H)...", "감시 폴더(&G)...",
                                       "|", "업데이트 확인(&U)...", "시작 시 자동으로 확인(&A)",
                                       "|", "Tovana 정보(&I)..."}));
#else
        // Distributions update the program.
        QCOMPARE(entries, (QStringList{"환경설정(&P)...", "작업 기록(&H)...", "감시 폴더(&G)...",
                                       "|", "Tovana 정보(&I)..."}));
#endif

        // The model is taken from the table itself, so the columns checked are the ones the view
        // really shows. Sections count from 0, which makes section 6 the seventh of the eight
        // columns.
        const QAbstractItemModel *shown = p.queueView()->table()->model();
        QCOMPARE(shown->columnCount(), 8);
        QCOMPARE(shown->headerData(6, Qt::Horizontal).toString(), QStringLiteral("자막"));
        QCOMPARE(p.queueView()->count(), 2);
        QCOMPARE(p.startButton()->text(), QStringLiteral("인코딩 시작"));
        QVERIFY(w.findChild<QWidget *>("bottomBar"));
        // A fresh start shows the defaults, and closing compares against them.
        QCOMPARE(w.captureSettings(), toSnapshot(ConversionSettings()));
        // The baseline equals the captured settings, so a window nobody has touched has no changes
        // to ask about when it closes.
        QCOMPARE(p.baselineSnapshot(), w.captureSettings());
    }

    void checkUpdatesOption()
    {
#if !TOVANA_UPDATER
        QSKIP("built without the updater");
#else
        {
            // The inner block destroys this window before the next one is built, so the unchecked
            // state can reach the second window only through what was stored.
            MainWindow w;
            MainWindowProbe p(w);
            QVERIFY(p.checkUpdatesAction()->isChecked());
            QVERIFY(!store().contains("checkUpdates")); // building the menu writes nothing
            // Unchecking must write the value at once: the store is read on the next line while
            // the window is still open.
            p.checkUpdatesAction()->setChecked(false);
            QCOMPARE(store().value("checkUpdates").toBool(), false);
        }
        MainWindow again;
        QVERIFY(!MainWindowProbe(again).checkUpdatesAction()->isChecked());
#endif
    }

    void sameFolderGreysOutputField()
    {
        MainWindow w;
        MainWindowProbe p(w);
        // The starting state is checked first, since greying the field proves something only if it
        // was enabled before the box was ticked.
        QVERIFY(p.outputDirEdit()->isEnabled());
        QVERIFY(!p.sameFolderCheck()->isChecked());
        p.sameFolderCheck()->setChecked(true);
        QVERIFY(!p.outputDirEdit()->isEnabled());
        p.sameFolderCheck()->setChecked(false);
        QVERIFY(p.outputDirEdit()->isEnabled());
    }

    void browseOutputDirStillWorksWhenGreyed()
    {
        QTemporaryDir target;
        MainWindow w;
        MainWindowProbe p(w);
        p.sameFolderCheck()->setChecked(true);
        // The answer is set up before browseOutputDir, which returns only when its dialog is done.
        // The path is typed and confirmed with Return, as a user would do it.
        test::answerNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("출력 폴더 선택"));
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(name);
            name->setText(target.path());
            QTest::keyClick(name, Qt::Key_Return);
        });
        p.browseOutputDir();
        // Both sides are made canonical because a temporary folder may be reached through a
        // symbolic link, and then the same folder can have two spellings.
        QCOMPARE(QFileInfo(p.outputDirEdit()->text()).canonicalFilePath(),
                 QFileInfo(target.path()).canonicalFilePath());

        const QString before = p.outputDirEdit()->text();
        // Cancelling must leave the field as it was, so its text is saved first and compared
        // afterwards.
        test::answerNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        p.browseOutputDir();
        QCOMPARE(p.outputDirEdit()->text(), before);
    }

    void aboutBox()
    {
        MainWindow w;
        MainWindowProbe p(w);
        // The texts are copied out while the box is open and compared after showAbout has
        // returned, when the box may be gone.
        QString text, title;
        test::answerNextModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        p.showAbout();
        QCOMPARE(title, QStringLiteral("Tovana"));
        QVERIFY(
            text.startsWith(QStringLiteral("<b>Tovana</b> 1.0.2<br><br>Vorlux 영상 인코더<br>")));
        // The text has to be longer than the fixed beginning, so something must follow it. What
        // follows is left open here.
        QVERIFY(text.size() >
                QStringLiteral("<b>Tovana</b> 1.0.2<br><br>Vorlux 영상 인코더<br>").size());
    }

    void startButtonRunsTheBatch()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("broken.mp4");
        // The temporary QFile is destroyed at the end of this statement, which closes it and
        // leaves a file of zero bytes on disk.
        QFile(input).open(QIODevice::WriteOnly); // empty: ffmpeg refuses it
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(input);
        p.outputDirEdit()->setText(dir.path());
        QTest::mouseClick(p.startButton(), Qt::LeftButton);
        // The batch runs while the event loop turns, so the status cell is polled for up to 20
        // seconds and not read once after the click.
        QTRY_COMPARE_WITH_TIMEOUT(p.cell(0, StatusColumn).toString(), QStringLiteral("실패"),
                                  20000);
    }

    void rightClickOpensTheRowMenu()
    {
        MainWindow w;
        MainWindowProbe p(w);
        QStringList entries;
        // The timer must be running before the menu is requested, because the menu is read and
        // closed from inside the signal below. It fires every 20 ms until a popup is active, then
        // stops itself so the entries are gathered once.
        auto *poll = new QTimer(&w);
        connect(poll, &QTimer::timeout, &w, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                poll->stop();
                for (QAction *a : menu->actions())
                    if (!a->isSeparator())
                        entries << a->text();
                menu->close();
            }
        });
        poll->start(20);
        emit p.queueView()->table()->customContextMenuRequested(QPoint(5, 5));
        // value(0) gives an empty string for an empty list, so a menu that never came up fails
        // here, before last() needs an entry to return.
        QCOMPARE(entries.value(0), QStringLiteral("파일 추가(&A)..."));
        QCOMPARE(entries.last(), QStringLiteral("모두 제거(&X)"));
    }

    void dropHint()
    {
        MainWindow w;
        MainWindowProbe p(w);
        // Page 0 is the one the view shows while the queue is empty. Labels without text are left
        // out, so only the wording and its order count.
        QWidget *hint = p.queueView()->widget(0);
        QStringList texts;
        for (QLabel *l : hint->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                texts << l->text();
        QCOMPARE(texts, (QStringList{"여기에 영상을 끌어다 놓으세요",
                                     "또는 상단의 파일 추가·폴더 추가 버튼을 누르세요"}));
    }

    // The queue and the settings share the height through a splitter the user drags; the next
    // window splits the same way.
    void splitIsKept()
    {
        test::clearSettings();
        // Declared outside the block so that the height outlives the first window and can be
        // compared with the second.
        int queueHeight = 0;
        {
            MainWindow w;
            MainWindowProbe p(w);
            // Both windows get the same size. With different sizes the two queue heights could
            // differ even if the split had been kept.
            w.resize(1160, 780);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto *split = w.findChild<QSplitter *>(QStringLiteral("queueSettingsSplit"));
            QVERIFY(split);
            QCOMPARE(split->widget(0), p.queueView());
            QCOMPARE(split->widget(1), p.settingsPanel());
            const int before = p.queueView()->height();
            // Dragged down by 40 pixels, as a user drags it.
            QSplitterHandle *handle = split->handle(1);
            // Handle 1 lies between widgets 0 and 1. Handle 0 exists too, but Qt keeps it hidden,
            // so it cannot be dragged.
            const QPointF grip = QRectF(handle->rect()).center();
            // The event goes straight to the handle with both a local and a global position.
            // `held` is the set of buttons down after the event, which is why the release passes
            // NoButton.
            const auto send = [handle](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
                QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, held,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(handle, &event);
            };
            send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
            send(QEvent::MouseMove, grip + QPointF(0, 40), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, grip + QPointF(0, 40), Qt::NoButton);
            queueHeight = p.queueView()->height();
            // Only growth is required and not exactly 40 pixels, since the size limits of the two
            // widgets can stop a splitter early. The message prints the height reached.
            QVERIFY2(queueHeight > before, qPrintable(QString::number(queueHeight)));
        }
        MainWindow again;
        again.resize(1160, 780);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // Here the height must match exactly, as the second window has the same size and should
        // repeat the stored split.
        QCOMPARE(MainWindowProbe(again).queueView()->height(), queueHeight);
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in a .cpp file, so its
// generated code has to be compiled together with it.
TOVANA_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
