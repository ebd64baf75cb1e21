/*
 * Exercises the ways files enter, move within and leave the queue: dialogs, folders, drops, direct
 * paths, removal and undo. Tests act on a MainWindow through its probe, then compare the file
 * names in row order, the summary in the progress bar and the status bar message. File dialogs are
 * answered by a callback that answerFileDialog registers, so it has to be called before the action
 * that opens the dialog. The stored queue is cleared before each test, but the settings are
 * cleared just once at the start, and one temporary folder serves the whole class.
 */
#include "core/common/dialogfolders.h"
#include "core/queue/queue.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/queue/queueview.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

using namespace tovana;

namespace {

// Filled by the callback while the dialog is open, so a test can check its title, mode and filters
// after it has closed.
struct SeenFileDialog {
    bool seen = false;
    QString title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QStringList filters;
    QString startFolder; // where the dialog opened
};

// Answers the next file dialog: opens `folder` and types `names` into the name field as a user
// does (Enter), or cancels when `names` is empty.
void answerFileDialog(const QString &folder, const QString &names, SeenFileDialog *seen)
{
    // Captured by value because the callback runs after this function has returned, when the two
    // referenced strings may be gone. Only the pointer `seen` is copied, so the caller's struct
    // must live until the dialog is answered.
    test::answerNextModal([=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *edit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
        // A modal that is no file dialog, or has no name field, is closed and `seen` stays
        // untouched.
        if (!edit) {
            modal->close();
            return;
        }
        seen->seen = true;
        seen->title = dialog->windowTitle();
        seen->mode = dialog->fileMode();
        seen->filters = dialog->nameFilters();
        // Read before setDirectory below, otherwise it would report the test's own folder and not
        // the one the dialog opened in.
        seen->startFolder = dialog->directory().absolutePath();
        if (names.isEmpty()) {
            dialog->reject();
            return;
        }
        // The folder is set before the names are typed, because relative names are looked up in
        // the dialog's current folder.
        dialog->setDirectory(folder);
        edit->setText(names);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

} // namespace

class QueueActionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Creates the parent folders first, so a name like "folder/inner/y.avi" works in one call.
    // Returns the full path, ready for addPath. The files stay until the class is destroyed, so
    // tests that add whole folders use subfolders of their own.
    QString make(const QString &name, qint64 bytes = 0)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        test::writeFileOfSize(path, bytes);
        return path;
    }

    // Lists the name cells from top to bottom, so comparing the result checks the contents and the
    // order together.
    static QStringList names(MainWindowProbe &p)
    {
        QStringList out;
        for (int r = 0; r < p.queueModel()->count(); ++r)
            out << p.cell(r, NameColumn).toString();
        return out;
    }

    // The model's setters take an id and not a row. Rows shift when the queue changes, so the id
    // is looked up at the moment it is needed.
    static quint64 idAt(MainWindowProbe &p, int row) { return p.queueModel()->at(row).id; }

private slots:
    void init() { test::clearStoredQueue(); }
    // Runs once, before the first test. Settings written by one test therefore remain for the next
    // unless that test clears them.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        test::clearSettings();
    }

    void addFilesDialog()
    {
        make("picked/a.mp4");
        make("picked/b c.mkv");
        make("picked/notes.txt");
        MainWindow w;
        MainWindowProbe p(w);
        SeenFileDialog seen;
        // Quotes keep the name with a space in one piece and separate the two files. The queue is
        // expected in the typed order, "b c.mkv" first; notes.txt lies in the same folder but is
        // not named.
        answerFileDialog(dir.filePath("picked"), "\"b c.mkv\" \"a.mp4\"", &seen);
        p.addFiles();
        QVERIFY(test::waitForNoModal());
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, QStringLiteral("영상 파일 선택"));
        QCOMPARE(seen.mode, QFileDialog::ExistingFiles);
        QCOMPARE(seen.filters.size(), 3);
        // The filter is checked at its beginning and its end only; the extensions between are not
        // fixed here.
        QVERIFY2(seen.filters[0].startsWith(QStringLiteral("영상 파일 (*.mp4 *.mkv *.avi ")),
                 qPrintable(seen.filters[0]));
        QVERIFY(seen.filters[0].endsWith(
            QStringLiteral(" *.wtv *.gif *.264 *.h264 *.265 *.hevc)")));
        QCOMPARE(seen.filters[1],
                 QStringLiteral("오디오 파일 (*.mp3 *.m4a *.flac *.wav *.ogg *.oga *.opus)"));
        QCOMPARE(seen.filters[2], QStringLiteral("모든 파일 (*.*)"));
        QCOMPARE(names(p), (QStringList{"b c.mkv", "a.mp4"}));
        // Row 1 is a.mp4. The cell shows the bare name, and the tooltip gives the full path.
        QCOMPARE(p.cell(1, NameColumn, Qt::ToolTipRole).toString(), dir.filePath("picked/a.mp4"));

        // Empty names make the callback cancel, so the two rows from before must be all there is.
        answerFileDialog(QString(), QString(), &seen);
        p.addFiles();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(p.queueModel()->count(), 2);
    }

    void addFolderDialog()
    {
        make("folder/x.avi");
        make("folder/inner/y.avi");
        make("folder/readme.txt");
        MainWindow w;
        MainWindowProbe p(w);
        SeenFileDialog seen;
        // The dialog is opened in the parent folder and the chosen folder is typed with its full
        // path.
        answerFileDialog(dir.path(), dir.filePath("folder"), &seen);
        p.addFolder();
        QVERIFY(test::waitForNoModal());
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, QStringLiteral("폴더 선택"));
        QCOMPARE(seen.mode, QFileDialog::Directory);
        // Only x.avi is taken. The file in folder/inner shows that subfolders are not entered, and
        // readme.txt that other file types are passed over.
        QCOMPARE(names(p), QStringList{"x.avi"});

        answerFileDialog(QString(), QString(), &seen);
        p.addFolder();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(p.queueModel()->count(), 1);
    }

    // Each dialog opens where the last one of its kind was left, at first in the Videos folder,
    // never in the working directory; a folder that has gone since gives the Videos folder back.
    void dialogsStartWhereLastUsed()
    {
        // init clears only the queue in this class, so folders remembered by earlier dialog tests
        // have to be forgotten here.
        test::clearSettings();
        const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        // The Videos folder may not exist on a test machine, and a folder that does not exist
        // could not be where a dialog starts.
        QVERIFY(QDir().mkpath(videos));
        make("where/a.mp4");
        make("parent/chosen/b.mp4");
        // The working directory is made different from the Videos folder, so a dialog that opened
        // in it would be noticed.
        QVERIFY(QDir::setCurrent(dir.filePath("where")));
        MainWindow w;
        MainWindowProbe p(w);
        SeenFileDialog files, folders;
        answerFileDialog(dir.filePath("where"), "a.mp4", &files);
        p.addFiles();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(files.startFolder, videos);
        answerFileDialog(dir.filePath("parent"), dir.filePath("parent/chosen"), &folders);
        p.addFolder();
        QVERIFY(test::waitForNoModal());
        // The file dialog was just left in "where", yet the folder dialog still starts in Videos:
        // the two kinds remember separately.
        QCOMPARE(folders.startFolder, videos);
        QCOMPARE(names(p), (QStringList{"a.mp4", "b.mp4"}));

        answerFileDialog(QString(), QString(), &files);
        p.addFiles();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(files.startFolder, dir.filePath("where"));
        answerFileDialog(QString(), QString(), &folders);
        p.addFolder();
        QVERIFY(test::waitForNoModal());
        // What is remembered is the folder the dialog stood in, "parent", and not the folder
        // picked there, "parent/chosen".
        QCOMPARE(folders.startFolder, dir.filePath("parent"));

        // Deletes the remembered folder, which forces the fallback on the next opening.
        QVERIFY(QDir(dir.filePath("parent")).removeRecursively());
        answerFileDialog(QString(), QString(), &folders);
        p.addFolder();
        QVERIFY(test::waitForNoModal());
        QCOMPARE(folders.startFolder, videos);
        // The working directory belongs to the whole process and points into a temporary folder,
        // so it is moved out again.
        QVERIFY(QDir::setCurrent(QDir::homePath()));
    }

    void startFolderFallbacks()
    {
        // The empty entry and the folder that does not exist are skipped. The third entry wins and
        // comes back without its "/./", and the home folder after it is not reached.
        QCOMPARE(
            firstExistingFolder({"", dir.filePath("none"), dir.path() + "/./", QDir::homePath()}),
            dir.path());
        // A plain file exists but is no folder, so the result is empty, the same as for an empty
        // list.
        QCOMPARE(firstExistingFolder({make("plain.mp4")}), QString());
        QCOMPARE(firstExistingFolder({}), QString());
    }

    void movesAndRemovals()
    {
        MainWindow w;
        MainWindowProbe p(w);
        QTableView *t = p.queueView()->table();
        for (const char *n : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
            w.addPath(make(n));
        // Track 3 marks a.mp4, so the test can tell later whether a row's data moved along with
        // its name. The state is read, changed and written back to keep its other fields.
        SubtitleState chosen = p.queueModel()->at(0).subtitle;
        chosen.track = 3;
        p.queueModel()->setSubtitle(idAt(p, 0), chosen);

        t->selectRow(0);
        p.moveSelected(-1); // top row cannot go up
        QCOMPARE(names(p), (QStringList{"a.mp4", "b.mp4", "c.mp4", "d.mp4"}));
        p.moveSelected(+1); // data roles travel with the row, selection follows
        QCOMPARE(names(p), (QStringList{"b.mp4", "a.mp4", "c.mp4", "d.mp4"}));
        // The mark set on row 0 is now found on row 1, where a.mp4 went.
        QCOMPARE(p.cell(1, SubtitleColumn, SubtitleStreamRole).toInt(), 3);
        QCOMPARE(p.queueView()->selectedRows(), QList<int>{1});

        // Rows 0 and 2 are b.mp4 and c.mp4. The refused move leaves them selected, so
        // removeSelected takes exactly these two and a.mp4 and d.mp4 remain.
        p.selectRows({0, 2});
        p.moveSelected(+1); // two rows selected: no move
        QCOMPARE(names(p), (QStringList{"b.mp4", "a.mp4", "c.mp4", "d.mp4"}));
        p.removeSelected();
        QCOMPARE(names(p), (QStringList{"a.mp4", "d.mp4"}));
        QCOMPARE(p.progressBar()->format(), QStringLiteral("대기 2"));

        t->clearSelection();
        t->selectRow(1);
        p.moveSelected(+1); // bottom row cannot go down
        QCOMPARE(names(p), (QStringList{"a.mp4", "d.mp4"}));
        t->clearSelection();
        p.removeSelected(); // nothing selected: nothing removed
        QCOMPARE(p.queueModel()->count(), 2);
    }

    void removeCompletedKeepsOthers()
    {
        MainWindow w;
        MainWindowProbe p(w);
        for (const char *n : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
            w.addPath(make(n));
        // The states are set directly on the model, so no encoder runs: a and c succeed, b fails
        // and d is running.
        p.queueModel()->setFinished(idAt(p, 0), true, {});
        p.queueModel()->setFinished(idAt(p, 1), false, QStringLiteral("log"));
        p.queueModel()->setFinished(idAt(p, 2), true, {});
        p.queueModel()->setStatus(idAt(p, 3), QueueStatus::Running);
        p.removeCompleted();
        // Only successful rows go. The failed one stays with its log, and the running one is not
        // touched.
        QCOMPARE(names(p), (QStringList{"b.mp4", "d.mp4"}));
        QCOMPARE(p.progressBar()->format(), QStringLiteral("인코딩 1 · 실패 1"));
    }

    // "모두 제거" is undone by Ctrl+Z or the status bar's button: the rows come back in their
    // order and states, with their own settings; a running row never left, and a file added
    // meanwhile is not queued twice.
    void clearingIsUndone()
    {
        MainWindow w;
        MainWindowProbe p(w);
        // The window must be on screen, because isVisible() is false for a button whose window is
        // hidden.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const char *n : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
            w.addPath(make(n));
        // Gives each row its own case: a waits, b is finished, c has its own settings and d is
        // running.
        p.queueModel()->setFinished(idAt(p, 1), true, {});
        p.queueModel()->setOwnSettings(idAt(p, 2), ConversionSettings{});
        p.queueModel()->setStatus(idAt(p, 3), QueueStatus::Running);
        auto *undo = w.findChild<QToolButton *>(QStringLiteral("undoButton"));
        QVERIFY(undo && !undo->isVisible());

        p.clearQueue();
        // Clearing takes a, b and c but leaves d, because it is running.
        QCOMPARE(names(p), QStringList{"d.mp4"});
        QVERIFY(undo->isVisible());
        w.addPath(dir.filePath("c.mp4")); // queued again by hand meanwhile
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        // d never left and c was added by hand, so these two come first. Undo appends a and b in
        // their old order and skips its own c, which is already queued.
        QCOMPARE(names(p), (QStringList{"d.mp4", "c.mp4", "a.mp4", "b.mp4"}));
        QCOMPARE(p.cell(3, StatusColumn).toString(), QStringLiteral("완료"));
        QVERIFY(!undo->isVisible());
        // Waiting are c and a, running is d and finished is b, which gives 2, 1 and 1.
        QCOMPARE(p.progressBar()->format(), QStringLiteral("대기 2 · 인코딩 1 · 완료 1"));
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier); // once only
        QCOMPARE(p.queueModel()->count(), 4);

        // With d back to waiting nothing protects it, so the second clearing empties the queue and
        // the button has to bring back all four rows.
        p.queueModel()->setStatus(idAt(p, 0), QueueStatus::Waiting);
        p.clearQueue();
        QCOMPARE(p.queueModel()->count(), 0);
        undo->click();
        QCOMPARE(p.queueModel()->count(), 4);
    }

    void summaryFollowsRowCount()
    {
        MainWindow w;
        MainWindowProbe p(w);
        // Page 0 of the view is the drop hint and page 1 the table. The page, the start button and
        // the summary have to change together whenever the queue becomes empty or gets its first
        // row.
        QCOMPARE(p.queueView()->currentIndex(), 0);
        QVERIFY(!p.startButton()->isEnabled());
        QCOMPARE(p.progressBar()->format(), QStringLiteral("대기 중"));

        w.addPath(make("one.mp4"));
        w.addPath(make("two.mp4"));
        QCOMPARE(p.queueView()->currentIndex(), 1);
        QVERIFY(p.startButton()->isEnabled());
        QCOMPARE(p.progressBar()->format(), QStringLiteral("대기 2"));
        QCOMPARE(p.progressBar()->value(), 0);

        p.queueView()->selectRow(1);
        p.removeSelected();
        QCOMPARE(p.progressBar()->format(), QStringLiteral("대기 1"));
        // After row 1 is gone the last file sits in row 0. Removing it must bring back the same
        // state as at the start.
        p.queueView()->selectRow(0);
        p.removeSelected();
        QCOMPARE(p.queueView()->currentIndex(), 0);
        QVERIFY(!p.startButton()->isEnabled());
        QCOMPARE(p.progressBar()->format(), QStringLiteral("대기 중"));

        // Reaches the empty state a second way, through clearQueue.
        w.addPath(make("three.mp4"));
        p.clearQueue();
        QCOMPARE(p.queueModel()->count(), 0);
        QCOMPARE(p.queueView()->currentIndex(), 0);
        QVERIFY(!p.startButton()->isEnabled());
    }

    // Files whose names Qt cannot open are never left out silently: a box for the one file given,
    // the status bar for those of a folder or of several given at once.
    void unreadableNamesAreTold()
    {
        QTemporaryDir local;
        test::RawNamedFiles raw(local.path());
        QVERIFY(raw.make("good.mp4"));
        // The bytes FF and FE never occur in UTF-8, so this name cannot be decoded. The next file
        // has one such byte among ordinary letters.
        QVERIFY(raw.make("\xFF\xFE.mp4"));
        QVERIFY(raw.make("b\xFF.mkv"));
        const QString told = QStringLiteral("이름을 읽을 수 없는 파일 %1개는 추가하지 못했습니다 "
                                            "(UTF-8이 아닌 이름). 이름을 바꾼 뒤 다시 추가하세요.");
        MainWindow w;
        MainWindowProbe p(w);
        // The folder holds three files, one readable and two not. One row is added, and the
        // message counts 2 without opening a box.
        QVERIFY(test::runsWithoutModal([&] { w.addPath(local.path()); }));
        QCOMPARE(names(p), QStringList{"good.mp4"});
        QCOMPARE(w.statusBar()->currentMessage(), told.arg(2));

        // Dropped, a name arrives with its bad bytes replaced.
        const auto drop = [&w](const QList<QByteArray> &encodedUrls) {
            // The events keep only a pointer to the mime data, so it must live until both have
            // been sent.
            QMimeData mime;
            QList<QUrl> urls;
            // fromEncoded takes the escapes as they are, so %FF stands for the raw byte as in a
            // URL sent by a file manager.
            for (const QByteArray &url : encodedUrls)
                urls << QUrl::fromEncoded(url);
            mime.setUrls(urls);
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&w, &enter);
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&w, &event);
        };
        const QByteArray folderUrl = QUrl::fromLocalFile(local.path()).toEncoded();
        // Empties the status bar, so the check after the box shows that a single file is reported
        // in the box alone.
        w.statusBar()->clearMessage();
        test::SeenBox box;
        test::answerNextMessageBox(QMessageBox::Ok, &box);
        drop({folderUrl + "/%FF%FE.mp4"});
        QVERIFY(test::waitForNoModal());
        QVERIFY(box.seen);
        // Each of the two bad bytes turns into one replacement character, hence two before ".mp4".
        QVERIFY2(box.text.startsWith("이 파일은 이름을 읽을 수 없어 추가하지 못했습니다.\n" +
                                     local.path() + "/\uFFFD\uFFFD.mp4\n"),
                 qPrintable(box.text));
        QCOMPARE(w.statusBar()->currentMessage(), QString());

        // Three files at once: two unreadable and one already queued. The status bar joins both
        // messages, with the counts 1 and 2, and no box may open.
        QVERIFY(test::runsWithoutModal([&] {
            drop({folderUrl + "/%FF%FE.mp4", folderUrl + "/b%FF.mkv", folderUrl + "/good.mp4"});
        }));
        // The queued file is not added twice, and both are said.
        QCOMPARE(names(p), QStringList{"good.mp4"});
        QCOMPARE(w.statusBar()->currentMessage(),
                 "이미 목록에 있는 파일 1개는 다시 추가하지 않았습니다. " + told.arg(2));
    }

    // A file already queued stays once, whether it comes again alone, with its folder or from
    // the command line, and the status bar tells how many were left out.
    void sameFileOnce()
    {
        QTemporaryDir local;
        test::writeFileOfSize(local.filePath("a.mp4"), 1);
        test::writeFileOfSize(local.filePath("b.mp4"), 1);
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(local.filePath("a.mp4"));
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        // The "/./" makes the text of the path different while the file is the same, so comparing
        // plain strings would not be enough.
        w.addPath(local.path() + "/./a.mp4");
        QCOMPARE(names(p), QStringList{"a.mp4"});
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("이미 목록에 있는 파일 1개는 다시 추가하지 않았습니다."));
        // The folder yields a.mp4, a repeat, and b.mp4, which is new. The second argument names
        // b.mp4 again, so one file is added and two are left out.
        w.addPaths({local.path(), local.filePath("b.mp4")});
        QCOMPARE(names(p), (QStringList{"a.mp4", "b.mp4"}));
        QCOMPARE(
            w.statusBar()->currentMessage(),
            QStringLiteral("파일 1개를 추가했습니다. 이미 목록에 있는 파일 2개는 다시 추가하지 "
                           "않았습니다."));
        // Once removed, it can come back.
        p.selectRows({0});
        p.removeSelected();
        w.addPath(local.filePath("a.mp4"));
        QCOMPARE(names(p), (QStringList{"b.mp4", "a.mp4"}));
    }

    void drops()
    {
        QTemporaryDir local;
        test::writeFileOfSize(local.filePath("dropped.mp4"), 1);
        QDir().mkpath(local.filePath("folder/inner"));
        test::writeFileOfSize(local.filePath("folder/x.avi"), 1);
        test::writeFileOfSize(local.filePath("folder/inner/y.avi"), 1);

        MainWindow w;
        MainWindowProbe p(w);
        QMimeData mime;
        // A mixed drop: the local file and the folder are used and the web address between them is
        // ignored. The folder adds x.avi but not the file in its subfolder.
        mime.setUrls({QUrl::fromLocalFile(local.filePath("dropped.mp4")),
                      QUrl("https://example.com/web.mp4"),
                      QUrl::fromLocalFile(local.filePath("folder"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        // Cleared beforehand, so an accepted event can only mean that the window accepted it.
        enter.setAccepted(false);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        QCOMPARE(names(p), (QStringList{"dropped.mp4", "x.avi"}));

        QMimeData text;
        text.setText("not a url");
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton,
                                Qt::NoModifier);
        // Reset in the same way, so the check below does not depend on the state a new event
        // starts with.
        refused.setAccepted(false);
        QApplication::sendEvent(&w, &refused);
        QVERIFY(!refused.isAccepted());

        QMimeData webOnly;
        webOnly.setUrls({QUrl("https://example.com/a.mp4")});
        // Sent without a drag enter, to test the drop handler by itself. With no local file in it
        // the count stays at the 2 rows queued above.
        QDropEvent webDrop(QPointF(10, 10), Qt::CopyAction, &webOnly, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(&w, &webDrop);
        QCOMPARE(p.queueModel()->count(), 2);
    }
};

TOVANA_TEST_MAIN(QueueActionsTest)
#include "tst_queueactions.moc"
