/*
 * Runs whole batches through the main window, from queued clips to finished files whose length is
 * measured. startBatch() first turns away an empty queue, a missing ffmpeg or a blank output
 * folder with a message; otherwise it brings up an encoder and a progress dialog and returns while
 * the work goes on. Results come back into each row's status, colour, progress and failure log,
 * and into the progress bar's text, which the tests poll to learn that the batch is over. Input
 * clips are shared between tests, output folders are emptied before use.
 */
#include "app/mainwindow.h"
#include "app/queuerow.h"
#include "engine/encoder.h"
#include "engine/progressdialog.h"
#include "engine/tools.h"
#include "faketool.h"
#include "support/fixtures.h"
#include "support/mainwindowprobe.h"
#include "support/modal.h"
#include "support/sandbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace tovana;

namespace {

QString cell(QTableWidget *t, int row, int column)
{
    const QTableWidgetItem *item = t->item(row, column);
    return item ? item->text() : QString("<none>");
}

QColor statusColour(QTableWidget *t, int row)
{
    return t->item(row, StatusColumn)->foreground().color();
}

// Looks a settings control up by object name and type. The callers use the result at once, so the
// warning is what names the control when the lookup finds nothing.
template <typename T> T *control(MainWindowProbe &p, const char *name)
{
    T *c = p.settingsRoot()->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// Matches the visible text exactly and gives null when there is no such action, so a changed label
// shows up in the tests that use it.
QAction *toolAction(MainWindow &w, const QString &text)
{
    for (QAction *a : w.findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// The button's text also tells the dialog's state: "취소" can be found while a batch runs and "닫기"
// once it has ended.
QPushButton *dialogButton(ProgressDialog *d, const QString &text)
{
    for (QPushButton *b : d->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Goes by the progress bar's two closing texts, for full success and for at least one failure.
// Waiting with qWait() keeps the event loop going, without which the batch could not advance.
// Returns false if neither text appears within the timeout.
bool waitForBatchEnd(MainWindowProbe &p, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    const auto ended = [&p] {
        const QString f = p.progressBar()->format();
        return f == "인코딩 완료" || f == "일부 파일 실패 — 목록 확인";
    };
    while (!ended() && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    // Asked once more after the loop, so a batch that ends during the last wait still counts as
    // ended.
    return ended();
}

// Tool-bar actions that move or remove rows.
const QStringList rowEditTexts{"위로", "아래로", "제거", "모두 제거"};

} // namespace

class BatchTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Makes a clip once and hands out the same file for later calls with that name. The length
    // therefore counts for the first call alone: asking for an existing name with another length
    // returns the old clip, so each length needs a name of its own.
    QString clip(const QString &name, double seconds = 2.0)
    {
        const QString path = dir.filePath("in/" + name);
        QDir().mkpath(QFileInfo(path).path());
        if (!QFileInfo::exists(path) && !test::makeClip(path, seconds))
            qWarning("cannot make %s", qPrintable(path));
        return path;
    }
    // Empties the folder first, so an output left by an earlier test or data row cannot satisfy a
    // check that the file exists.
    QString freshOut(const QString &name)
    {
        const QString out = dir.filePath(name);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        return out;
    }

private slots:
    void init() { test::clearSettings(); }
    // Runs after each test function, even one that stopped at a failed check, so the tool folder
    // set by missingFfmpegWarns() does not reach the next test.
    void cleanup() { setToolDirectory({}); }

    void emptyQueueOnlyTells()
    {
        MainWindow w;
        MainWindowProbe p(w);
        test::SeenBox box;
        // Prepared before startBatch(), since the message box holds that call until it is
        // answered.
        test::answerNextMessageBox(QMessageBox::Ok, &box);
        p.startBatch();
        QVERIFY(box.seen);
        QCOMPARE(box.title, QString("Tovana"));
        QCOMPARE(box.text, QString("먼저 영상을 추가하세요."));
        QVERIFY(!p.encoder());
        QVERIFY(!p.progressDialog());
    }

    void missingFfmpegWarns()
    {
        QTemporaryDir tools;
        // The tool is present but ends with an error when run, and that has to count as not found.
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", "exit 1"));
        setToolDirectory(tools.path());
        MainWindow w;
        MainWindowProbe p(w);
        // With a row in the queue, the message about an empty queue cannot be the one that
        // appears.
        w.addPath(clip("a.mp4"));
        test::SeenBox box;
        test::answerNextMessageBox(QMessageBox::Ok, &box);
        p.startBatch();
        QVERIFY(box.seen);
        QCOMPARE(box.text,
                 QString("ffmpeg를 찾을 수 없습니다.\n프로그램 폴더에 ffmpeg.exe가 있어야 "
                         "합니다 (배포본에 포함)."));
        QVERIFY(!p.encoder());
        QCOMPARE(cell(p.queueTable(), 0, StatusColumn), QString("대기"));
    }

    void emptyOutputFolderIsRefused()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(clip("a.mp4"));
        // Blanks alone count as no folder.
        p.outputDirEdit()->setText("  ");
        test::SeenBox box;
        test::answerNextMessageBox(QMessageBox::Ok, &box);
        p.startBatch();
        QVERIFY(box.seen);
        QCOMPARE(box.text, QString("출력 폴더를 지정하세요."));
        QVERIFY(!p.encoder());
    }

    void batchConvertsEveryFile()
    {
        // The names carry Korean letters, spaces and a comma, which have to come through to the
        // output unchanged. All three containers differ, yet each output is an MP4.
        const QStringList inputs{clip("a.mp4", 2.0), clip("한글 이름 클립.mkv", 3.0),
                                 clip("b, c.mov", 2.0)};
        const QString out = freshOut("out");
        MainWindow w;
        MainWindowProbe p(w);
        for (const QString &i : inputs)
            w.addPath(i);
        p.outputDirEdit()->setText(out);
        p.startBatch();
        QVERIFY(p.encoder());
        ProgressDialog *dialog = p.progressDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->isModal());
        // startBatch() has returned with the first file under way, so row 0 is marked as encoding
        // while the next still waits.
        QCOMPARE(cell(p.queueTable(), 0, StatusColumn), QString("인코딩"));
        QCOMPARE(cell(p.queueTable(), 1, StatusColumn), QString("대기"));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 중 · 1/3"));

        // While it runs: a second press starts nothing, rows cannot move or go, files can come.
        Encoder *first = p.encoder();
        p.startBatch();
        QCOMPARE(p.encoder(), first);
        QCOMPARE(p.progressDialog(), dialog);
        for (const QString &text : rowEditTexts) {
            QAction *a = toolAction(w, text);
            QVERIFY2(a && !a->isEnabled(), qPrintable(text));
        }
        // A file added now gets a row but does not join the batch: it is still waiting after the
        // end, and the three files counted in "1/3" are the ones converted.
        w.addPath(clip("late.mp4"));
        QCOMPARE(p.queueTable()->rowCount(), 4);
        // With a row selected, each of the four calls below would have something to act on, so an
        // unchanged table shows that they were refused and not merely idle.
        p.queueTable()->selectRow(0);
        p.removeSelected(); // reached from the row menu too: still refused
        p.moveSelected(+1);
        p.clearQueue();
        p.removeCompleted();
        QCOMPARE(p.queueTable()->rowCount(), 4);
        QCOMPARE(cell(p.queueTable(), 0, NameColumn), QString("a.mp4"));

        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 완료"));
        QCOMPARE(p.progressBar()->value(), 100);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(p.queueTable(), row, StatusColumn), QString("완료"));
            QCOMPARE(statusColour(p.queueTable(), row), QColor(45, 122, 31));
            QCOMPARE(cell(p.queueTable(), row, ProgressColumn), QString("100%"));
            QVERIFY(p.queueTable()->item(row, StatusColumn)->data(FailureLogRole).isNull());
        }
        QCOMPARE(cell(p.queueTable(), 3, StatusColumn), QString("대기"));
        for (const QString &text : rowEditTexts)
            QVERIFY(toolAction(w, text)->isEnabled());

        const QStringList outputs{out + "/a.mp4", out + "/한글 이름 클립.mp4", out + "/b, c.mp4"};
        for (int i = 0; i < outputs.size(); ++i) {
            QVERIFY2(QFileInfo::exists(outputs[i]), qPrintable(outputs[i]));
            // Input and output are paired by index, so the two lists must keep the same order. The
            // length may differ by less than 0.15 seconds, which allows for rounding to whole
            // frames but not for a cut-off clip.
            QVERIFY(qAbs(probeDuration(outputs[i]) - probeDuration(inputs[i])) < 0.15);
        }
        QPushButton *close = dialogButton(dialog, "닫기");
        QVERIFY(close);
        close->click();
        QVERIFY(!dialog->isVisible());
    }

    void corruptInputFailsWithItsLog()
    {
        const QString bad = dir.filePath("in/broken.mp4");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name ends in .mp4, so the file is accepted into the queue, but its content is no
        // video and the failure comes during the batch.
        f.write(QByteArray(4096, 'z'));
        f.close();
        const QString out = freshOut("out-corrupt");
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(clip("a.mp4"));
        // Placed between two good clips, so that row 2 finishing shows that the batch goes on
        // after a failure.
        w.addPath(bad);
        w.addPath(clip("b, c.mov"));
        p.outputDirEdit()->setText(out);
        p.startBatch();
        QVERIFY(waitForBatchEnd(p));
        QTableWidget *t = p.queueTable();
        for (int row : {0, 2}) {
            QCOMPARE(cell(t, row, StatusColumn), QString("완료"));
            QCOMPARE(statusColour(t, row), QColor(45, 122, 31));
            QCOMPARE(cell(t, row, ProgressColumn), QString("100%"));
        }
        QCOMPARE(cell(t, 1, StatusColumn), QString("실패"));
        QCOMPARE(statusColour(t, 1), QColor(198, 40, 40));
        QCOMPARE(cell(t, 1, ProgressColumn), QString("실패"));
        QCOMPARE(t->item(1, StatusColumn)->toolTip(), QString("우클릭 → 실패 원인 보기"));
        const QString log = t->item(1, StatusColumn)->data(FailureLogRole).toString();
        QVERIFY2(log.contains("broken.mp4"), qPrintable(log));
        QCOMPARE(p.progressBar()->format(), QString("일부 파일 실패 — 목록 확인"));
        QVERIFY(dialogButton(p.progressDialog(), "닫기"));

        // Mended and run again: green, log and its tooltip cleared; a new dialog and encoder.
        QFile::remove(bad);
        // Written to the same path, so the row already in the queue now leads to a playable file
        // and need not be added again.
        QVERIFY(test::makeClip(bad, 2.0));
        ProgressDialog *firstDialog = p.progressDialog();
        p.startBatch();
        QVERIFY(p.progressDialog() != firstDialog);
        // The last run's closing text must be gone by now, or this wait would end at once;
        // startBatch() replaces it with the running text before it returns.
        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 완료"));
        QCOMPARE(cell(t, 1, StatusColumn), QString("완료"));
        QCOMPARE(statusColour(t, 1), QColor(45, 122, 31));
        QVERIFY(t->item(1, StatusColumn)->data(FailureLogRole).isNull());
        QVERIFY(t->item(1, StatusColumn)->toolTip().isEmpty());
    }

    void cancelDuringTheFirstOfTwo()
    {
        const QString out = freshOut("out-cancel");
        MainWindow w;
        MainWindowProbe p(w);
        // Six seconds of video keep the first file busy long enough for the cancel button to be
        // pressed while it is being encoded.
        w.addPath(clip("long.mp4", 6.0));
        w.addPath(clip("a.mp4"));
        p.outputDirEdit()->setText(out);
        p.startBatch();
        QPushButton *cancel = dialogButton(p.progressDialog(), "취소");
        QVERIFY(cancel);
        cancel->click(); // the kill's end is handled before the click returns
        // The cancelled file counts as failed, while the one not yet begun goes on waiting, so it
        // can be run later.
        QCOMPARE(cell(p.queueTable(), 0, StatusColumn), QString("실패"));
        QCOMPARE(cell(p.queueTable(), 1, StatusColumn), QString("대기"));
        QCOMPARE(p.progressBar()->format(), QString("일부 파일 실패 — 목록 확인"));
        QVERIFY(toolAction(w, "제거")->isEnabled());
        // Lets the event loop run for a while, in case the second file were to start late. Its row
        // and the output folder show that it did not.
        QTest::qWait(300);
        QCOMPARE(cell(p.queueTable(), 1, StatusColumn), QString("대기"));
        QVERIFY(!QFileInfo::exists(out + "/a.mp4"));
        QPushButton *close = dialogButton(p.progressDialog(), "닫기");
        QVERIFY(close);
    }

    void sameNameGetsEnc()
    {
        // With the same folder and an MKV container, the plain output name would be same.mkv, the
        // input itself. The output becomes same_enc.mkv, and the input's size is compared
        // afterwards to show that it was not overwritten.
        const QString input = clip("same.mkv");
        const qint64 size = QFileInfo(input).size();
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(input);
        p.sameFolderCheck()->setChecked(true);
        control<QComboBox>(p, "container")->setCurrentIndex(1); // MKV
        p.startBatch();
        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(cell(p.queueTable(), 0, StatusColumn), QString("완료"));
        QVERIFY(QFileInfo::exists(dir.filePath("in/same_enc.mkv")));
        QCOMPARE(QFileInfo(input).size(), size);
        // The input folder is shared and not emptied by freshOut(), so the output is removed by
        // hand.
        QFile::remove(dir.filePath("in/same_enc.mkv"));
    }

    void audioOnlyExtensions_data()
    {
        QTest::addColumn<int>("acodec");
        QTest::addColumn<QString>("extension");
        // The numbers are positions in the codec list, so adding or moving an entry there calls
        // for new numbers here. AAC is the case where the extension differs from the codec's name.
        QTest::newRow("MP3") << 3 << "mp3";
        QTest::newRow("FLAC") << 6 << "flac";
        QTest::newRow("AAC") << 1 << "m4a";
    }
    void audioOnlyExtensions()
    {
        QFETCH(int, acodec);
        QFETCH(QString, extension);
        // All three data rows use this folder name, and each starts with it empty.
        const QString out = freshOut("out-audio");
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(clip("a.mp4"));
        p.outputDirEdit()->setText(out);
        control<QRadioButton>(p, "exAudioOnly")->setChecked(true);
        control<QComboBox>(p, "acodec")->setCurrentIndex(acodec);
        p.startBatch();
        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(cell(p.queueTable(), 0, StatusColumn), QString("완료"));
        QVERIFY(QFileInfo::exists(out + "/a." + extension));
        QVERIFY(qAbs(probeDuration(out + "/a." + extension) - 2.0) < 0.15);
    }

    void twoInputsOneNameAreNumbered()
    {
        // Both inputs would become twin.mp4. Their lengths of two and three seconds tell the
        // outputs apart, so the checks below also show that the numbers follow the queue order.
        const QString mkv = clip("twin.mkv", 2.0);
        const QString mov = clip("twin.mov", 3.0);
        const QString out = freshOut("out-twins");
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(mkv);
        w.addPath(mov);
        w.addPath(mkv); // queued twice: one input, one output
        p.outputDirEdit()->setText(out);
        p.startBatch();
        QVERIFY(waitForBatchEnd(p));
        // entryList() sorts by name, which puts "twin.mp4" before "twin_2.mp4". A third file would
        // mean that the repeated input had been given an output of its own.
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"twin.mp4", "twin_2.mp4"}));
        QVERIFY(qAbs(probeDuration(out + "/twin.mp4") - probeDuration(mkv)) < 0.15);
        QVERIFY(qAbs(probeDuration(out + "/twin_2.mp4") - probeDuration(mov)) < 0.15);
    }

    void trimmedJobReachesTheEnd()
    {
        const QString out = freshOut("out-trim");
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(clip("long.mp4", 6.0));
        p.outputDirEdit()->setText(out);
        control<QRadioButton>(p, "trimSeg")->setChecked(true);
        // The end is left as it is, so the segment runs from second 4 to the end of the six-second
        // clip: 6 - 4 = 2 seconds.
        control<QLineEdit>(p, "trimStart")->setText("00:00:04");
        p.startBatch();
        int best = 0;
        // Connected after startBatch(), which is what brings the encoder into being. The highest
        // value is kept, because the row shows 100% at the end whatever was reported on the way.
        connect(p.encoder(), &Encoder::fileProgress, this,
                [&best](int, int pct) { best = std::max(best, pct); });
        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(cell(p.queueTable(), 0, StatusColumn), QString("완료"));
        QVERIFY(qAbs(probeDuration(out + "/long.mp4") - 2.0) < 0.15);
        // Measured against the two-second segment, not the six-second file (which stops at 33%).
        QVERIFY2(best >= 90, qPrintable(QString::number(best)));
    }
};

TOVANA_TEST_MAIN(BatchTest)
#include "tst_batch.moc"
