/*
 * Runs real windows over watched folders: a clip copied into one must turn up as a marked row, be
 * encoded when automatic start is on and land in the right output folder. The encoding tests store
 * the folder list before they build the window, then copy the clip in and wait, with generous
 * limits, for the row and its status. Results are read from the table, the disk and the state file
 * kept for a watched folder. The last test works the other way round, editing the list in the
 * dialog and reading back what was stored. The temporary folder is shared, so each test watches
 * folders with names of their own.
 */
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "core/watch/watchfolderlist.h"
#include "core/watch/watchstate.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/watch/watchfoldersdialog.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// Compares the whole text, mnemonic and dots included, which is what tells "감시 폴더(&G)..." from "감시
// 폴더". Gives null when nothing matches.
QAction *action(MainWindow &w, const QString &text)
{
    for (QAction *a : w.findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// Finds the first descendant of type T with exactly this text, or null. T needs a text() method,
// as buttons and check boxes have.
template <typename T> T *withText(QWidget *parent, const QString &text)
{
    for (T *w : parent->findChildren<T *>()) {
        if (w->text() == text)
            return w;
    }
    return nullptr;
}

// Compares the name as shown, so a watched file has to be asked for with its mark, as in "[감시:
// 카메라] a.mp4". The -1 for a missing row lets callers wait for a result of 0 or more.
int rowNamed(MainWindowProbe &p, const QString &name)
{
    for (int row = 0; row < p.queueModel()->count(); ++row) {
        if (p.cell(row, NameColumn).toString() == name)
            return row;
    }
    return -1;
}

} // namespace

class WatchFoldersTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Lies directly in the temporary folder, which is not watched itself; tests copy it into a
    // watched subfolder to make a file land there.
    QString clip;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        clip = dir.filePath("clip.mp4");
        QVERIFY(test::makeClip(clip, 0.3));
    }
    // Clearing before each test keeps one test's folder list from being watched by the next;
    // editedInTheDialog relies on starting with none.
    void init()
    {
        test::clearSettings();
        setCheckUpdatesAtStart(false);
    }

    // The kept folders are watched from the start; with 자동 시작 a file that lands is encoded
    // at once into its folder's output folder, and the next one in a batch of its own.
    void landedFilesAreEncoded()
    {
        const QString in1 = dir.filePath("카메라");
        const QString in2 = dir.filePath("녹화");
        const QString out1 = dir.filePath("카메라 변환");
        QVERIFY(QDir().mkpath(in1) && QDir().mkpath(in2));
        WatchFolderList list;
        list.autoStart = true;
        // Each entry holds the folder, preset, output folder and whether subfolders are included.
        // The second has no output folder, so its file must go to the window's own.
        list.folders = {{in1, {}, out1, false}, {in2, {}, {}, false}};
        storeWatchFolders(list);
        MainWindow w;
        MainWindowProbe p(w);
        // Set apart from out1, so that finding a.mp4 in out1 shows the folder's own output folder
        // winning over the window's.
        p.outputDirEdit()->setText(dir.filePath("창 출력"));
        auto *status = w.findChild<QLabel *>("watchStatus");
        QVERIFY(status);
        QCOMPARE(status->text(), QStringLiteral("감시 중: 폴더 2개"));

        QVERIFY(QFile::copy(clip, in1 + "/a.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(rowNamed(p, "[감시: 카메라] a.mp4") >= 0, 30000);
        const int a = rowNamed(p, "[감시: 카메라] a.mp4");
        QTRY_COMPARE_WITH_TIMEOUT(p.cell(a, StatusColumn).toString(), QString("완료"), 60000);
        QVERIFY(QFileInfo(out1 + "/a.mp4").size() > 0);

        // Copied only once the first file is done, so that it cannot join the first batch and has
        // to start another.
        QVERIFY(QFile::copy(clip, in2 + "/b.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(rowNamed(p, "[감시: 녹화] b.mp4") >= 0, 30000);
        const int b = rowNamed(p, "[감시: 녹화] b.mp4");
        QCOMPARE(b, 1);
        QTRY_COMPARE_WITH_TIMEOUT(p.cell(b, StatusColumn).toString(), QString("완료"), 60000);
        QVERIFY(QFileInfo(dir.filePath("창 출력/b.mp4")).size() > 0);
        QCOMPARE(p.queueModel()->count(), 2);
        QCOMPARE(p.cell(a, StatusColumn).toString(), QString("완료")); // not run again
        // Remembered as the command line remembers it.
        QFile state(watchStatePath(in1));
        QVERIFY(state.open(QIODevice::ReadOnly));
        const std::optional<WatchState> kept = parseWatchState(state.readAll());
        QVERIFY(kept);
        // The state names the file without its folder, but records the output with its full path.
        QCOMPARE(kept->files.value("a.mp4").output, out1 + "/a.mp4");
    }

    // With "폴더 구조 유지" the tree of a watched folder's subfolders is kept below the folder's
    // own output folder too, as tovana-cli's --watch -r --keep-tree does.
    void subfoldersKeptBelowTheOwnOutputFolder()
    {
        const QString in = dir.filePath("현장");
        const QString out = dir.filePath("현장 변환");
        QVERIFY(QDir().mkpath(in + "/a/b"));
        WatchFolderList list;
        list.autoStart = true;
        list.folders = {{in, {}, out, true}};
        storeWatchFolders(list);
        MainWindow w;
        MainWindowProbe p(w);
        p.outputDirEdit()->setText(dir.filePath("창 출력"));
        // The box is not touched here: with the settings cleared it has to be on already, and
        // enabled although the watched folder has its own output folder.
        auto *keepTree = w.findChild<QCheckBox *>("keepTree");
        QVERIFY(keepTree && keepTree->isChecked() && keepTree->isEnabled());

        QVERIFY(QFile::copy(clip, in + "/a/b/d.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(p.queueModel()->count(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(p.cell(0, StatusColumn).toString(), QString("완료"), 60000);
        // The part of the path below the watched folder is repeated: 현장/a/b/d.mp4 becomes 현장
        // 변환/a/b/d.mp4 and not 현장 변환/d.mp4.
        QVERIFY(QFileInfo(out + "/a/b/d.mp4").size() > 0);
        QVERIFY(!QFileInfo::exists(out + "/d.mp4"));
    }

    // A watched row keeps its mark and its folder's output folder across a restart; the folder
    // takes it up again, so that 자동 시작 runs it then, once.
    void keptAcrossARestart()
    {
        const QString in = dir.filePath("휴대폰");
        const QString out = dir.filePath("휴대폰 변환");
        QVERIFY(QDir().mkpath(in));
        WatchFolderList list;
        // Automatic start is left at its default, under which the file is queued but stays
        // waiting; that gives the restart an unfinished row to take up.
        list.folders = {{in, {}, out, false}};
        storeWatchFolders(list);
        {
            MainWindow w;
            MainWindowProbe p(w);
            QVERIFY(QFile::copy(clip, in + "/c.mp4"));
            QTRY_VERIFY_WITH_TIMEOUT(rowNamed(p, "[감시: 휴대폰] c.mp4") == 0, 30000);
            QCOMPARE(p.cell(0, StatusColumn).toString(), QString("대기"));
            // The block then destroys this window, so the next one reads the kept queue after the
            // first has finished with it.
            QVERIFY(w.close());
        }
        list.autoStart = true;
        storeWatchFolders(list);
        MainWindow w;
        MainWindowProbe p(w);
        QTRY_COMPARE(p.queueModel()->count(), 1); // the kept rows come in once read
        QCOMPARE(rowNamed(p, "[감시: 휴대폰] c.mp4"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(p.cell(0, StatusColumn).toString(), QString("완료"), 60000);
        QVERIFY(QFileInfo(out + "/c.mp4").size() > 0);
        // The file still lies in the watched folder at the restart; it must be matched to its kept
        // row and not queued a second time.
        QCOMPARE(p.queueModel()->count(), 1);
        QFile state(watchStatePath(in));
        QVERIFY(state.open(QIODevice::ReadOnly));
        const std::optional<WatchState> kept = parseWatchState(state.readAll());
        QVERIFY(kept);
        QCOMPARE(kept->files.value("c.mp4").outcome, WatchOutcome::Converted);
    }

    // "감시 폴더" in the tool bar and in 환경설정 opens the list; what is set there is kept and
    // watched at once.
    void editedInTheDialog()
    {
        const QString in = dir.filePath("받은 영상");
        QVERIFY(QDir().mkpath(in));
        MainWindow w;
        auto *status = w.findChild<QLabel *>("watchStatus");
        QCOMPARE(status->text(), QString());
        QVERIFY(action(w, "감시 폴더(&G)..."));
        QAction *tool = action(w, "감시 폴더");
        QVERIFY(tool);
        QString preset;
        // The handler fills `preset` by reference, so the test must wait for the dialog to close
        // before reading it. A failing check in here leaves only the handler, not the test.
        auto watch = test::answerNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<WatchFoldersDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("감시 폴더"));
            dialog->addFolder(in);
            auto *combo = dialog->findChild<QComboBox *>();
            QCOMPARE(combo->itemText(0), QStringLiteral("현재 패널 설정"));
            // Entry 0 means the panel's current settings, so 1 is the first preset. Its name is
            // read back instead of being written into the test, and compared with the stored one
            // below.
            combo->setCurrentIndex(1);
            preset = combo->currentText();
            withText<QCheckBox>(dialog, "하위 폴더 포함")->setChecked(true);
            withText<QCheckBox>(dialog, "자동 시작")->setChecked(true);
            QLineEdit *output = dialog->findChild<QLineEdit *>();
            // Typed key by key, so that the field reports edits as it does for a user.
            QTest::keyClicks(output, "/tmp/x");
            dialog->accept();
        });
        tool->trigger();
        QVERIFY(test::waitForNoModal());
        WatchFolderList expected;
        expected.autoStart = true;
        expected.folders = {{in, preset, "/tmp/x", true}};
        QVERIFY(storedWatchFolders() == expected);
        QCOMPARE(status->text(), QStringLiteral("감시 중: 폴더 1개"));

        // Removed again and kept so: nothing is watched.
        watch = test::answerNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<WatchFoldersDialog *>(modal);
            // Only one folder is listed, so the first button with this text belongs to it.
            withText<QPushButton>(dialog, "제거")->click();
            dialog->accept();
        });
        // The first round used the tool bar's action; this one opens the same dialog through the
        // other.
        action(w, "감시 폴더(&G)...")->trigger();
        QVERIFY(test::waitForNoModal());
        QVERIFY(storedWatchFolders().folders.isEmpty());
        QCOMPARE(status->text(), QString());
    }
};

TOVANA_TEST_MAIN(WatchFoldersTest)
#include "tst_watchfolders.moc"
