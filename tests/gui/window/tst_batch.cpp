#include "core/engine/batchsession.h"
#include "core/media/tools.h"
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "gui/batch/progressdialog.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/heldffmpeg.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"
#include "support/gui/oneatatime.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

using namespace tovana;

namespace {

const QColor doneColour(45, 122, 31);
const QColor failedColour(198, 40, 40);

// Matches the whole text and gives null when no action has it, so callers check the result before
// using it.
QAction *toolAction(MainWindow &w, const QString &text)
{
    for (QAction *a : w.findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// The dialog's button is looked up by its label because the label is part of what is tested: "취소"
// while the batch runs, "닫기" once it has ended. Null means that no button has this text.
QPushButton *dialogButton(ProgressDialog *d, const QString &text)
{
    for (QPushButton *b : d->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The label must exist, as the result of findChild() is used unchecked.
QString dialogText(ProgressDialog *d, const char *name)
{
    return d->findChild<QLabel *>(QLatin1String(name))->text();
}

QString status(MainWindowProbe &p, int row)
{
    return p.cell(row, StatusColumn).toString();
}

// A cell without a foreground gives a default brush, which is black, and so equals neither of the
// two colours above.
QColor statusColour(MainWindowProbe &p, int row)
{
    return p.cell(row, StatusColumn, Qt::ForegroundRole).value<QBrush>().color();
}

QStringList names(MainWindowProbe &p)
{
    QStringList out;
    for (int r = 0; r < p.queueModel()->count(); ++r)
        out << p.cell(r, NameColumn).toString();
    return out;
}

// Reads the end from the bar: success, some files failed, or cancelled. The closing text of an
// earlier batch also counts, so before waiting for a second batch make sure that it has begun.
// Gives false on timeout.
bool waitForBatchEnd(MainWindowProbe &p, int timeoutMs = 60000)
{
    return QTest::qWaitFor(
        [&p] {
            const QString f = p.progressBar()->format();
            return f == "인코딩 완료" || f.endsWith(" — 목록 확인") ||
                   f.startsWith("인코딩 취소됨");
        },
        timeoutMs);
}

// Tool-bar actions that move or remove rows.
const QStringList rowEditTexts{"위로", "아래로", "제거", "모두 제거"};

} // namespace

class BatchTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of the windows the test makes
    // Kept for the whole run, so clips made by one test serve the next. Outputs remain as well:
    // reusing another test's output folder would bring up the overwrite question.
    QTemporaryDir dir;

    QString clip(const QString &name, double seconds = 2.0)
    {
        const QString path = dir.filePath("in/" + name);
        QDir().mkpath(QFileInfo(path).path());
        // A file that exists is returned as it is, so the length counts only for the first call
        // with a name: "a.mp4" made with 2 s stays 2 s when 1 s is asked for later. A failure is
        // only logged, and shows when the batch meets the path.
        if (!QFileInfo::exists(path) && !test::makeClip(path, seconds))
            qWarning("cannot make %s", qPrintable(path));
        return path;
    }
    // A file only the held stand-in ffmpeg converts.
    QString dummy(const QString &name)
    {
        const QString path = dir.filePath("dummy/" + name);
        QDir().mkpath(QFileInfo(path).path());
        test::writeFileOfSize(path, 1000);
        return path;
    }

private slots:
    void init()
    {
        // Clearing comes first so that it cannot undo what is set after it.
        test::clearSettings();
        setCheckUpdatesAtStart(false); // some windows here live past the update check's delay
        test::startOneAtATime();
    }
    // Runs after failed tests too, so tools located in a test's temporary folder do not carry over
    // to the next one.
    void cleanup() { toolsInUse = Tools::located(); }

    void emptyQueueOnlyTells()
    {
        MainWindow w;
        MainWindowProbe p(w);
        test::SeenBox box;
        // Armed before startBatch(), since the box is modal. It is checked right after the call
        // without waiting, so this refusal must come at once and not from a background check.
        test::answerNextMessageBox(QMessageBox::Ok, &box);
        p.startBatch();
        QVERIFY(box.seen);
        QCOMPARE(box.title, QString("Tovana"));
        QCOMPARE(box.text, QString("먼저 영상을 추가하세요."));
        QVERIFY(!p.session());
        QVERIFY(!p.progressDialog());
    }

    void missingFfmpegWarns()
    {
        QTemporaryDir tools;
        // The tool exists but fails when run, which must be reported just like a missing one.
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", "exit 1"));
        toolsInUse = Tools::located(tools.path());
        MainWindow w(toolsInUse);
        MainWindowProbe p(w);
        // Needs a file in the queue, or the press would end at the message about adding videos
        // first.
        w.addPath(dummy("a.mp4"));
        // The check runs in the background: asking again once it answered asks again.
        for (int press = 0; press < 2; ++press) {
            test::SeenBox box;
            // The pointer turns null when the watcher deletes itself, which is the sign to go on.
            // box.seen then tells an answered box from one that never came.
            const QPointer<QObject> watch = test::answerNextMessageBox(QMessageBox::Ok, &box);
            p.startBatch();
            QTRY_VERIFY_WITH_TIMEOUT(!watch, 15000); // answered, or given up on
            QVERIFY(box.seen);
            QCOMPARE(box.title, QString("Tovana"));
#ifdef Q_OS_WIN
            QCOMPARE(box.text,
                     QString("ffmpeg를 찾을 수 없습니다.\n프로그램 폴더에 ffmpeg.exe가 있어야 "
                             "합니다 (배포본에 포함)."));
#else
            // Off Windows it names the distribution's package.
            QVERIFY2(box.text.startsWith("ffmpeg를 찾을 수 없습니다.\n"), qPrintable(box.text));
            QVERIFY2(box.text.contains("sudo apt install ffmpeg"), qPrintable(box.text));
            QVERIFY(!box.text.contains("ffmpeg.exe"));
#endif
            // The first box must be gone before the second press, or the next watcher could meet
            // the old one.
            QVERIFY(test::waitForNoModal());
            QVERIFY(!p.session());
            QVERIFY(!p.progressDialog());
            QCOMPARE(status(p, 0), QString("대기"));
        }
    }

    void outputFolderRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("text");
        // Two spaces rather than an empty text, so a folder name of nothing but blanks has to
        // count as missing too.
        QTest::newRow("blank") << "  "
                               << "출력 폴더를 지정하세요.";
        // The test makes "a file" an ordinary file, so no folder can be created beneath it.
        const QString blocked = dir.filePath("a file/out");
        QTest::newRow("under a file")
            << blocked
            << QStringLiteral("출력 폴더를 만들 수 없습니다.\n%1\n같은 이름의 파일이 있습니다.")
                   .arg(QDir::toNativeSeparators(blocked));
    }
    void outputFolderRefused()
    {
        QFETCH(QString, folder);
        QFETCH(QString, text);
        QVERIFY(test::writeFileOfSize(dir.filePath("a file"), 1));
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(dummy("a.mp4"));
        p.outputDirEdit()->setText(folder);
        test::SeenBox box;
        const QPointer<QObject> watch = test::answerNextMessageBox(QMessageBox::Ok, &box);
        p.startBatch();
        QTRY_VERIFY_WITH_TIMEOUT(!watch, 15000); // answered, or given up on
        QVERIFY(box.seen);
        QCOMPARE(box.title, QString("Tovana"));
        QCOMPARE(box.text, text);
        QVERIFY(test::waitForNoModal());
        QVERIFY(!p.session());
        QVERIFY(!p.progressDialog());
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The bottom bar, the rows and the dialog through two small batches of the real ffmpeg.
    void realBatches()
    {
        // Swaps the file name within the clip's path, which puts broken.mp4 in the same folder.
        // Its 4096 bytes are not a video, so ffmpeg fails on it.
        const QString bad = clip("a.mp4").replace("a.mp4", "broken.mp4");
        QVERIFY(test::writeFileOfSize(bad, 4096));
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(clip("a.mp4"));
        // The bad file stands between two good ones, so the third row shows that a failure does
        // not stop the batch.
        w.addPath(bad);
        w.addPath(clip("b, c.mov"));
        // Neither folder exists yet; the batch has to create the whole path.
        p.outputDirEdit()->setText(dir.filePath("out/made on the way"));
        // The bar as it stands whenever a row changes: while files run it tells the batch.
        QStringList barTexts;
        connect(p.queueView()->table()->model(), &QAbstractItemModel::dataChanged, this,
                [&] { barTexts << p.progressBar()->format(); });
        p.startBatch();
        QVERIFY(waitForBatchEnd(p));
        // At least one recorded text must show progress, as a file count such as "1/3" or as a
        // percentage. The closing texts do not match this pattern.
        QVERIFY2(!barTexts.filter(QRegularExpression("^인코딩 중 · \\d+(/3|%)$")).isEmpty(),
                 qPrintable(barTexts.join(" | ")));
        QCOMPARE(p.progressBar()->format(), QString("일부 파일 실패 — 목록 확인"));
        for (int row : {0, 2}) {
            QCOMPARE(status(p, row), QString("완료"));
            QCOMPARE(statusColour(p, row), doneColour);
            QCOMPARE(p.cell(row, ProgressColumn).toString(), QString("100%"));
        }
        QCOMPARE(status(p, 1), QString("실패"));
        QCOMPARE(statusColour(p, 1), failedColour);
        QCOMPARE(p.cell(1, ProgressColumn).toString(), QString("실패"));
        QCOMPARE(p.cell(1, StatusColumn, Qt::ToolTipRole).toString(),
                 QString("우클릭 → 실패 원인 보기"));
        QVERIFY(p.cell(1, StatusColumn, FailureLogRole).toString().contains("broken.mp4"));
        // A QPointer, so that the deletion of this dialog by the next batch can be observed.
        QPointer<ProgressDialog> first = p.progressDialog();
        QVERIFY(first && first->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(dialogText(first, "titleLabel"), QString("인코딩이 끝났습니다 · 3개 중 1개 실패"));
        QVERIFY(dialogButton(first, "닫기"));
        QVERIFY(QFileInfo::exists(dir.filePath("out/made on the way/a.mp4")));

        // Mended and run again: a new session and dialog, the earlier ones gone.
        QFile::remove(bad);
        QVERIFY(test::makeClip(bad, 2.0));
        QPointer<BatchSession> firstSession = p.session();
        // Armed before the start because rows 0 and 2 left their outputs in the same folder, and
        // the second run asks before replacing them.
        test::answerNextMessageBox(QStringLiteral("덮어쓰기")); // the first run's outputs
        // Going back to "대기", the failed row drops its red, its "실패" and its log hint.
        QStringList waitingRow;
        const auto watch =
            connect(p.queueView()->table()->model(), &QAbstractItemModel::dataChanged, this, [&] {
                // Takes only the first moment at which row 1 is waiting again; the state passes
                // too quickly to be caught by polling. The foreground must be absent, not merely
                // another colour.
                if (waitingRow.isEmpty() && status(p, 1) == "대기")
                    waitingRow << p.cell(1, ProgressColumn).toString()
                               << (p.cell(1, StatusColumn, Qt::ForegroundRole).isValid()
                                       ? "coloured"
                                       : "plain")
                               << p.cell(1, StatusColumn, Qt::ToolTipRole).toString();
            });
        p.startBatch();
        // Also proves that the new batch has begun. Until then the bar still holds the first run's
        // closing text, and waitForBatchEnd() would return at once.
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!waitingRow.isEmpty());
        disconnect(watch);
        QCOMPARE(waitingRow, (QStringList{"0%", "plain", ""}));
        QVERIFY(!firstSession);
        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 완료"));
        QCOMPARE(p.progressBar()->value(), 100);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(status(p, row), QString("완료"));
            QCOMPARE(statusColour(p, row), doneColour);
        }
        QVERIFY(p.cell(1, StatusColumn, FailureLogRole).isNull());
        QVERIFY(p.cell(1, StatusColumn, Qt::ToolTipRole).toString().isEmpty());
        ProgressDialog *dialog = p.progressDialog();
        QCOMPARE(dialogText(dialog, "titleLabel"), QString("인코딩이 완료되었습니다"));
        // Closing hides the dialog without deleting it, so the pointer can still be asked.
        dialogButton(dialog, "닫기")->click();
        QVERIFY(!dialog->isVisible());
    }

    // While a batch runs: two files side by side in the dialog, a second press shows the dialog,
    // rows move and go except running ones, and added files wait for the next batch.
    void duringABatch()
    {
        // Declared before the window so that it is destroyed after it, and the tools remain for as
        // long as the window lives.
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        w.show();
        MainWindowProbe p(w);
        for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
            w.addPath(dummy(QString::fromLatin1(name)));
        // Starts from the panel's present settings and changes one field, which leaves the others
        // as they were.
        ConversionSettings settings = p.settingsPanel()->settings();
        settings.concurrent = Concurrency::Two;
        p.settingsPanel()->setSettings(settings);
        p.outputDirEdit()->setText(dir.filePath("out-held"));
        // Probed first, so the files start in queue order (a file still probed would wait).
        QTRY_VERIFY(p.mediaProbe()->pendingCount() == 0);
        p.startBatch();
        // Waits for row 1 because it is the second to start. By then row 0 must be running too,
        // while row 2 waits for a free place.
        QTRY_COMPARE(status(p, 1), QString("인코딩"));
        QCOMPARE(status(p, 0), QString("인코딩"));
        QCOMPARE(status(p, 2), QString("대기"));
        QVERIFY(p.progressBar()->format().startsWith("인코딩 중 · "));

        ProgressDialog *dialog = p.progressDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialogText(dialog, "titleLabel"), QString("1 / 4  ·  a.mp4"));
        QCOMPARE(dialogText(dialog, "runningList"),
                 QString("1 / 4  ·  a.mp4  ·  0%\n2 / 4  ·  b.mp4  ·  0%"));

        BatchSession *session = p.session();
        dialog->hide(); // the user went back to the window
        w.activateWindow();
        // The window must really be active first, or finding the dialog active after the click
        // would prove nothing.
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        auto *details = w.findChild<QPushButton *>("detailsButton");
        QVERIFY(details && details->isVisible());
        details->click();
        // The same session and dialog as before: the press brought the dialog back and started no
        // second batch.
        QCOMPARE(p.session(), session);
        QCOMPARE(p.progressDialog(), dialog);
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), dialog);

        for (const QString &text : rowEditTexts) {
            QAction *a = toolAction(w, text);
            QVERIFY2(a && a->isEnabled(), qPrintable(text));
        }
        // Both selected rows are being encoded, so the removal is refused, the count stays at 4
        // and the status bar gives the reason.
        p.selectRows({0, 1});
        p.removeSelected();
        QCOMPARE(p.queueModel()->count(), 4);
        QCOMPARE(w.statusBar()->currentMessage(),
                 QString("인코딩 중인 파일 2개는 끝난 뒤에 제거할 수 있습니다."));
        p.selectRows({3});
        p.moveSelected(-1);
        QCOMPARE(names(p), (QStringList{"a.mp4", "b.mp4", "d.mp4", "c.mp4"}));
        // After the move, row 3 is c.mp4, not d.mp4. The order goes from a b c d to a b d c, then
        // a b d, and with the added file to a b d late.
        p.selectRows({3});
        p.removeSelected();
        w.addPath(dummy("late.mp4"));
        QCOMPARE(names(p), (QStringList{"a.mp4", "b.mp4", "d.mp4", "late.mp4"}));
        // The bar keeps telling the batch while the queue changes under it.
        QVERIFY2(p.progressBar()->format().startsWith("인코딩 중 · "),
                 qPrintable(p.progressBar()->format()));

        ffmpeg.release(0);
        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 완료"));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(status(p, row), QString("완료"));
        // The file added during the run stays waiting: the batch works only on what was queued
        // when it started.
        QCOMPARE(status(p, 3), QString("대기"));
    }

    void cancelFromTheDialog()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        w.addPath(dummy("a.mp4"));
        w.addPath(dummy("b.mp4"));
        p.outputDirEdit()->setText(dir.filePath("out-cancel"));
        p.startBatch();
        QTRY_COMPARE(status(p, 0), QString("인코딩"));
        QPushButton *cancel = dialogButton(p.progressDialog(), "취소");
        QVERIFY(cancel);
        cancel->click(); // the kill's end is handled before the click returns
        QVERIFY(!p.batchRunning());
        QCOMPARE(status(p, 0), QString("취소됨"));
        // The second file had not started, so it keeps "대기"; only the file that was being encoded
        // becomes "취소됨".
        QCOMPARE(status(p, 1), QString("대기"));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 취소됨 · 완료 0개"));
        QCOMPARE(dialogText(p.progressDialog(), "titleLabel"), QString("인코딩이 중단되었습니다"));
        QVERIFY(dialogButton(p.progressDialog(), "닫기"));
    }

    // A written file's check says "검사 중" in the dialog as in its row, at 100 %: the real
    // ffmpeg writes both files, and the look at each written file waits for the test.
    void checkedFilesSaySoInTheDialog()
    {
        QTemporaryDir tools;
        const QString gate = tools.filePath("go");
        // The script holds back only calls whose arguments contain ".tovana-part-", the name of a
        // file still being written. It loops until the gate file exists and then hands over to the
        // real ffprobe; other probes go straight through, so the queue can read its sources.
        QVERIFY(test::writeFakeTool(tools.path(), "ffprobe",
                                    "case \"$*\" in *.tovana-part-*) while [ ! -e '" +
                                        gate.toUtf8() + "' ]; do sleep 0.05; done;; esac\nexec '" +
                                        QStandardPaths::findExecutable("ffprobe").toUtf8() +
                                        "' \"$@\""));
        // Passes everything on to the real ffmpeg. It is needed because the tools are located in
        // this folder.
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg",
                                    "exec '" + QStandardPaths::findExecutable("ffmpeg").toUtf8() +
                                        "' \"$@\""));
        toolsInUse = Tools::located(tools.path());
        MainWindow w(toolsInUse);
        MainWindowProbe p(w);
        w.addPath(clip("a.mp4", 1.0));
        w.addPath(clip("b, c.mov", 1.0));
        ConversionSettings settings = p.settingsPanel()->settings();
        settings.concurrent = Concurrency::One;
        p.settingsPanel()->setSettings(settings);
        p.outputDirEdit()->setText(dir.filePath("out-checked"));
        QTRY_VERIFY(p.mediaProbe()->pendingCount() == 0);
        p.startBatch();
        // a is checked beside b's encode; b, written while a's check runs, keeps its place.
        QTRY_COMPARE_WITH_TIMEOUT(status(p, 1), QString("검사 중"), 60000);
        QCOMPARE(status(p, 0), QString("검사 중"));
        ProgressDialog *dialog = p.progressDialog();
        QCOMPARE(dialogText(dialog, "runningList"),
                 QString("1 / 2  ·  a.mp4  ·  100%  ·  검사 중\n"
                         "2 / 2  ·  b, c.mov  ·  100%  ·  검사 중"));
        QCOMPARE(dialogText(dialog, "titleLabel"), QString("2 / 2  ·  b, c.mov"));
        QCOMPARE(dialogText(dialog, "infoLabel"),
                 QString("검사 중  ·  인코딩한 파일을 확인하고 있습니다."));
        QCOMPARE(dialog->findChild<QProgressBar *>("fileBar")->value(), 100);

        // An empty file is enough, as the script tests only for existence. It releases both
        // waiting checks.
        QVERIFY(test::writeFile(gate, {}));
        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 완료"));
        QCOMPARE(dialogText(dialog, "titleLabel"), QString("인코딩이 완료되었습니다"));
        // isHidden() asks about the label itself, whether or not the dialog around it is on
        // screen.
        QVERIFY(dialog->findChild<QLabel *>("runningList")->isHidden());
    }

    // The ffmpeg check and the first files start in the background: the window goes on.
    void windowKeepsRunningWhileABatchStarts()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        // Has to be set before the batch starts, so that the ffmpeg check stays unanswered until
        // releaseCheck().
        ffmpeg.holdCheck();
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        w.addPath(dummy("a.mp4"));
        p.outputDirEdit()->setText(dir.filePath("out-start"));
        p.startBatch();
        bool timerRan = false;
        // A timer of 0 ms fires only once control is back in the event loop, so it shows that the
        // unanswered check does not block the window.
        QTimer::singleShot(0, &w, [&] { timerRan = true; });
        QTRY_VERIFY(timerRan);
        p.startBatch(); // pressed again while asked: still one batch to come
        QVERIFY(!p.session());
        // No session exists while the check is open, and the bar still counts one waiting file.
        QCOMPARE(p.progressBar()->format(), QString("대기 1"));

        ffmpeg.releaseCheck();
        QTRY_COMPARE(status(p, 0), QString("인코딩"));
        QPointer<BatchSession> session = p.session();
        ffmpeg.release(0);
        QVERIFY(waitForBatchEnd(p));
        // The same session from the first file to the end: the second press did not queue another
        // batch behind it.
        QCOMPARE(p.session(), session.data());
        QCOMPARE(status(p, 0), QString("완료"));
    }
};

TOVANA_TEST_MAIN(BatchTest)
#include "tst_batch.moc"
