/*
 * Renders the main window and its dialogs in both looks and measures the contrast of what was
 * drawn. useLook stores a theme and applies it, a test builds a window and brings it into a state,
 * and check reads the rendered texts back through the test support code. recorderSeesText tries
 * that reading on one label with known colours, which the larger tests rely on. Tool-bar icons are
 * measured by their pixels instead. The last test leaves the theme unset and switches the system's
 * scheme under a running window. The application's look is shared by all tests, so each sets the
 * one it needs before building its window.
 */
#include "core/queue/queue.h"
#include "gui/appearance/icons.h"
#include "gui/appearance/theme.h"
#include "gui/batch/progressdialog.h"
#include "gui/queue/failurelogdialog.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#include "gui/subtitles/subposdialog.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/textcontrast.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyleHints>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using namespace tovana;

// Every text of the window and its dialogs, rendered in the light and the dark look, keeps a
// contrast of 4.5:1 (WCAG AA) with the pixels behind it.
class ContrastTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The order matters: clearing comes first so that no other stored setting takes part, and
    // applyTheme comes last because it reads the stored theme. Windows are built after this call.
    static void useLook(const QString &theme)
    {
        test::clearSettings();
        QSettings("Zendri", "Zendri").setValue("theme", theme);
        applyTheme(*qApp);
    }

    // Checks one state of a window; returns how many texts it read.
    static int check(QWidget *window, const QString &state)
    {
        // Handles pending layout and paint events first, so that the texts are read in the state
        // the caller has just set.
        QCoreApplication::processEvents();
        const QList<test::RenderedText> texts = test::renderedTexts(window);
        QStringList low;
        for (const test::RenderedText &t : texts) {
            // Every text below the limit is collected before the result is given, so one run lists
            // all of them with widget, ratio and colour.
            if (t.contrast < 4.5)
                low << QStringLiteral("%1 \"%2\" %3 (%4)")
                           .arg(t.widget, t.text, QString::number(t.contrast, 'f', 2),
                                t.colour.name());
        }
        if (!low.isEmpty())
            qWarning().noquote() << state << "\n  " << low.join("\n   ");
        // One number carries both results. With 12 readable texts it is 12 and passes a caller's
        // "> 10"; with one of them at 4.2 it is -1 and fails any such bound. The bounds also catch
        // a window in which hardly any text was found.
        return low.isEmpty() ? int(texts.size()) : -1;
    }

    // Makes a one-byte file in the directory shared by the tests. The queue tests need paths that
    // exist, not playable videos.
    QString file(const QString &name)
    {
        const QString path = dir.filePath(name);
        test::writeFileOfSize(path, 1);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void cleanupTestCase() { useLook("light"); }

    // The recorder finds a label's text where the label is, in the label's colour.
    void recorderSeesText()
    {
        useLook("light");
        QWidget window;
        window.resize(300, 80);
        auto *label = new QLabel(QStringLiteral("출력 폴더"), &window);
        label->move(20, 20);
        // A fixed colour makes the expected value exact, whatever the look gives to labels.
        label->setStyleSheet("color:#123456;");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<test::RenderedText> texts = test::renderedTexts(&window);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0].text, QStringLiteral("출력 폴더"));
        QCOMPARE(texts[0].colour, QColor("#123456"));
        // The label is a direct child of the window, so its geometry and the recorded area use the
        // same coordinates.
        QVERIFY(label->geometry().contains(texts[0].area));
        // The label paints no background of its own, so the window's colour is what lies behind
        // the text. The small tolerance leaves room for rounding.
        QVERIFY(std::abs(texts[0].contrast -
                         test::contrastRatio(QColor("#123456"),
                                             window.palette().window().color())) < 0.01);
        // The largest possible ratio: (1 + 0.05) / (0 + 0.05) = 21.
        QCOMPARE(test::contrastRatio(Qt::black, Qt::white), 21.0);
    }

    // Qt Test does not run slots ending in _data as tests, so this one just supplies rows to the
    // _data slots that call it.
    void looks_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void mainWindow_data() { looks_data(); }
    void mainWindow()
    {
        QFETCH(QString, theme);
        useLook(theme);
        MainWindow w;
        MainWindowProbe p(w);
        w.resize(1160, 780);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(check(&w, "empty queue") > 10);

        // The order gives the row numbers used below: 0 stays waiting, 1 runs, 2 is done, 3
        // failed, 4 is skipped and 5 is selected. Inserting a name shifts these states to other
        // files.
        const QStringList names = {"waiting.mp4", "running.mp4", "done.mp4",
                                   "failed.mp4",  "skipped.mp4", "selected.mp4"};
        for (const QString &name : names)
            w.addPath(file(name));
        test::writeSrt(dir.filePath("done.srt"));
        Queue *q = p.queueModel();
        // The queue's setters take an entry's id, not its row, so each row is first turned into an
        // id with at().
        q->setStatus(q->at(1).id, QueueStatus::Running);
        q->setProgress(q->at(1).id, 40, "1.2x", "00:10");
        q->setFinished(q->at(2).id, true, {});
        q->setFinished(q->at(3).id, false, "log");
        q->setStatus(q->at(4).id, QueueStatus::Skipped);
        // Works on a copy of the subtitle state, so the other fields keep their values when it is
        // set again.
        SubtitleState found = q->at(2).subtitle;
        found.found = {"SRT"};
        q->setSubtitle(q->at(2).id, found);
        // A selected row is drawn on another background, so it needs a reading of its own.
        p.selectRows({5});
        w.statusBar()->showMessage(
            QStringLiteral("이미 목록에 있는 파일 1개는 다시 추가하지 않았습니다."));
        // At 100 the text lies on the filled part of the bar, and at 0 further down it lies on the
        // empty part. Both backgrounds have to carry it.
        p.progressBar()->setValue(100);
        p.progressBar()->setFormat(QStringLiteral("인코딩 완료"));
        QVERIFY(check(&w, "queue") > 40);
        p.progressBar()->setValue(0);
        p.progressBar()->setFormat(QStringLiteral("6개 파일 대기 중"));
        // Just the current tab's page is visible, so each one is brought to the front before it is
        // read.
        for (int tab = 0; tab < p.settingsPanel()->count(); ++tab) {
            p.settingsPanel()->setCurrentIndex(tab);
            QVERIFY2(check(&w, p.settingsPanel()->tabText(tab)) > 10,
                     qPrintable(p.settingsPanel()->tabText(tab)));
        }
    }

    void dialogs_data() { looks_data(); }
    void dialogs()
    {
        QFETCH(QString, theme);
        useLook(theme);
        ProgressDialog progress(nullptr);
        progress.fileStarted(1, 1, 2, "a.mp4");
        progress.fileStarted(2, 2, 2, "b.mp4");
        progress.follow(1);
        progress.fileProgress(1, 55, "1.5x", "00:20");
        progress.setOverall(60);
        // Dialogs are opened with show(), since exec() would hold the test in a loop of its own
        // until someone closed them.
        progress.show();
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        QVERIFY(check(&progress, "progress dialog") > 5);
        // The same dialog is read again, now with its closing message about a failed file.
        progress.setFinished(QStringLiteral("인코딩이 끝났습니다 · 2개 중 1개 실패"), false);
        QVERIFY(check(&progress, "progress dialog, finished") > 5);

        FailureLogDialog log("a.mp4", "Error while decoding stream #0:0", nullptr);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QVERIFY(check(&log, "failure log") > 2);

        SubPosDialog position(2, 36, 0, 0, nullptr);
        position.show();
        QVERIFY(QTest::qWaitForWindowExposed(&position));
        QVERIFY(check(&position, "position dialog") > 10);

        QMessageBox box(QMessageBox::Question, "Tovana", "설정이 변경되었습니다.",
                        QMessageBox::Yes | QMessageBox::No);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(check(&box, "message box") > 2);
    }

    // The tool-bar icons stand out from the bar (3:1, as graphics must) in both looks.
    void toolBarIcons_data() { looks_data(); }
    void toolBarIcons()
    {
        QFETCH(QString, theme);
        useLook(theme);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *bar = w.findChild<QToolBar *>();
        const QImage shot = w.grab().toImage();
        // Takes the bar's own colour from the middle of its width, 3 pixels below its top edge.
        // The point is mapped to window coordinates because the picture shows the whole window.
        const QColor background = shot.pixelColor(bar->mapTo(&w, QPoint(bar->width() / 2, 3)));
        const QColor stroke = toolIconColour(theme == "dark");
        QVERIFY2(test::contrastRatio(stroke, background) >= 3.0,
                 qPrintable(stroke.name() + " on " + background.name()));
        // Counts compared pixels over all icons. Without it, icons that draw nothing opaque would
        // pass, as the comparison below would not run.
        int checked = 0;
        for (QAction *action : bar->actions()) {
            if (action->icon().isNull())
                continue;
            // The icon's opaque pixels are all in the look's stroke colour.
            const QImage icon = action->icon().pixmap(20, 20).toImage();
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    if (icon.pixelColor(x, y).alpha() == 255) {
                        QCOMPARE(icon.pixelColor(x, y).rgb(), stroke.rgb());
                        ++checked;
                    }
        }
        QVERIFY(checked > 50);
    }

    // With no theme stored the look follows the system's colour scheme while the program runs:
    // the window's icons and queue tones change with it. Before Qt 6.5 the scheme is read from
    // the palette, from 6.8 on it can be set as a desktop sets it; between, the offscreen
    // platform offers no way to change it.
    void followsTheSystem()
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0) && QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        QSKIP("the colour scheme of the offscreen platform cannot be changed from Qt 6.5 to 6.7");
#else
        // No theme may be stored here, since a stored "light" or "dark" would win over the
        // system's scheme.
        test::clearSettings();
        applyTheme(*qApp);
        followSystemScheme(*qApp);
        QVERIFY(!darkLookApplied());
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(file("tone.mp4"));
        p.queueModel()->setFinished(p.queueModel()->at(0).id, true, {});
        // Keeps the tone of a finished row in the light look, to compare it with the tone after
        // the switch.
        const QColor lightGood =
            p.cell(0, StatusColumn, Qt::ForegroundRole).value<QBrush>().color();
        // The action is fetched once and asked for its icon again later, so the change has to
        // reach the existing action.
        QAction *add = w.findChild<QToolBar *>()->actions().first();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Dark);
#else
        const QPalette system = QGuiApplication::palette();
        QPalette darkSystem = system;
        darkSystem.setColor(QPalette::Window, QColor(30, 30, 30));
        darkSystem.setColor(QPalette::WindowText, QColor(230, 230, 230));
        QGuiApplication::setPalette(darkSystem); // as a desktop switching to its dark scheme
#endif
        // The switch may arrive through the event loop, so this polls for a while instead of
        // checking once.
        QTRY_VERIFY(darkLookApplied());
        // 32 is the length of the expected first rule, so the rest of the sheet may change freely.
        QCOMPARE(qApp->styleSheet().left(32), QStringLiteral("QMainWindow{background:#221A09;}"));
        QVERIFY(p.cell(0, StatusColumn, Qt::ForegroundRole).value<QBrush>().color() != lightGood);
        const QImage icon = add->icon().pixmap(20, 20).toImage();
        // One pixel in the dark look's icon colour is enough; the exact match of all opaque pixels
        // is left to toolBarIcons.
        bool pale = false;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                pale = pale || icon.pixelColor(x, y).rgb() == toolIconColour(true).rgb();
        QVERIFY(pale);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Going back tests the other direction too, and leaves the system's scheme light for
        // whatever runs next.
        QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Light);
#else
        QGuiApplication::setPalette(system);
#endif
        QTRY_VERIFY(!darkLookApplied());
#endif
    }
};

TOVANA_TEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
