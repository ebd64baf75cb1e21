/*
 * Drives a real main window through batches whose output names are already taken, then judges the
 * result by the bytes left on disk. Clips are encoded once per run and shared; each test that
 * starts a batch uses its own output folder below the same temporary directory, so files from one
 * case can't count as "already there" in the next. Answers to dialogs are armed before the batch
 * is started, because the question appears while the start is still under way. The wording of the
 * question is checked separately, without a window.
 */
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "gui/batch/existingoutputs.h"
#include "gui/queue/queuetablemodel.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/heldffmpeg.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// Waits up to 60 seconds for the progress bar to show either closing text, and returns false on a
// timeout. Both texts count as an end, so a caller that needs full success still has to check
// which one it got.
bool batchEnded(MainWindowProbe &p)
{
    return QTest::qWaitFor(
        [&p] {
            const QString f = p.progressBar()->format();
            return f == "인코딩 완료" || f == "일부 파일 실패 — 목록 확인";
        },
        60000);
}

QString status(MainWindowProbe &p, int row)
{
    return p.cell(row, StatusColumn).toString();
}

} // namespace

class ExistingOutputsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Source clips in row order: a, b, c. The tests rely on row 0 being a.mp4, row 1 b.mp4 and row
    // 2 c.mp4.
    QStringList clips;

    // A window with a.mp4, b.mp4 and c.mp4 queued; out/a.mp4 and out/b.mp4 are already there.
    void prepare(MainWindow &w, MainWindowProbe &p, const QString &out)
    {
        for (const QString &clip : std::as_const(clips))
            w.addPath(clip);
        // Set before the batch starts, since the clash is looked for in this folder and not beside
        // the sources. c.mp4 gets no earlier output, so one row stays free of the question.
        p.outputDirEdit()->setText(dir.filePath(out));
        QVERIFY(test::writeFile(dir.filePath(out + "/a.mp4"), "earlier a"));
        QVERIFY(test::writeFile(dir.filePath(out + "/b.mp4"), "earlier b"));
    }

private slots:
    void initTestCase()
    {
        for (const char *name : {"a.mp4", "b.mp4", "c.mp4"}) {
            clips << dir.filePath(QStringLiteral("in/") + name);
            // mkpath also succeeds when the folder exists, so repeating it for each clip does no
            // harm. It has to come before makeClip writes into the folder.
            QDir().mkpath(dir.filePath("in"));
            QVERIFY(test::makeClip(clips.last(), 1.0));
        }
    }
    void init()
    {
        // Settings persist between windows, so a value left by one test would change how the next
        // window starts.
        test::clearSettings();
        setCheckUpdatesAtStart(false);
    }

    void text_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << "이미 있는 출력 파일이 1개 있습니다:\nf1.mp4";
        QTest::newRow("all shown")
            << 5
            << "이미 있는 출력 파일이 5개 있습니다:\nf1.mp4\nf2.mp4\nf3.mp4\n"
               "f4.mp4\nf5.mp4";
        // At most five names are listed. With seven paths, f1 to f5 are named and the remaining 7
        // - 5 = 2 appear as a count; with exactly five there is no count line.
        QTest::newRow("more counted") << 7
                                      << "이미 있는 출력 파일이 7개 있습니다:\nf1.mp4\nf2.mp4\n"
                                         "f3.mp4\nf4.mp4\nf5.mp4\n외 2개";
    }
    void text()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths << QStringLiteral("/out/f%1.mp4").arg(i);
        QCOMPARE(existingOutputsText(paths), text);
    }

    // Each answer through the real ffmpeg: what happens to the files that were there and to the
    // rest of the batch.
    void choices_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QStringList>("made");
        QTest::newRow("overwrite")
            << "덮어쓰기" << QStringList{"완료", "완료", "완료"} << true << QStringList{"c.mp4"};
        QTest::newRow("skip") << "건너뛰기" << QStringList{"건너뜀", "건너뜀", "완료"} << false
                              << QStringList{"c.mp4"};
        QTest::newRow("keep, renamed")
            << "모두 유지 (이름 바꾸기)" << QStringList{"완료", "완료", "완료"} << false
            << QStringList{"a_2.mp4", "b_2.mp4", "c.mp4"};
    }
    void choices()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, statuses);
        QFETCH(bool, replaced);
        QFETCH(QStringList, made);
        // One folder per data row, named after its tag with spaces turned to dashes: "keep,
        // renamed" gives "out-keep,-renamed". Sharing a folder would leave outputs of one answer
        // in the way of the next.
        const QString out = "out-" + QString(QTest::currentDataTag()).replace(' ', '-');
        MainWindow w;
        MainWindowProbe p(w);
        prepare(w, p, out);
        test::SeenBox box;
        // Has to be armed before startBatch, which may not return until the box is answered. The
        // QPointer turns null once the answering object is destroyed, and the wait below looks for
        // that.
        const QPointer<QObject> watch = test::answerNextMessageBox(answer, &box);
        p.startBatch();
        QTRY_VERIFY_WITH_TIMEOUT(!watch, 15000);
        QVERIFY(box.seen);
        // Only a and b are named: c.mp4 has no earlier output, so it must not be part of the
        // question.
        QCOMPARE(box.text,
                 existingOutputsText({dir.filePath(out + "/a.mp4"), dir.filePath(out + "/b.mp4")}));
        QVERIFY(batchEnded(p));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 완료"));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(status(p, row), statuses.at(row));
        if (replaced) {
            // The earlier file was 9 bytes of text, so a size above 100 shows that an encode took
            // its place.
            QVERIFY(QFileInfo(dir.filePath(out + "/a.mp4")).size() > 100);
            QVERIFY(QFileInfo(dir.filePath(out + "/b.mp4")).size() > 100);
        } else {
            QCOMPARE(test::readFile(dir.filePath(out + "/a.mp4")), QByteArray("earlier a"));
            QCOMPARE(test::readFile(dir.filePath(out + "/b.mp4")), QByteArray("earlier b"));
        }
        // Each name here is an output made beside the two earlier files. The count below follows
        // from that: overwrite and skip leave 2 + 1 = 3 files, keeping all leaves 2 + 3 = 5.
        for (const QString &name : made)
            QVERIFY2(QFileInfo(dir.filePath(out + "/" + name)).size() > 100, qPrintable(name));
        // Nothing else: no partial file left, nothing overwritten under another name.
        QCOMPARE(QDir(dir.filePath(out)).entryList(QDir::Files | QDir::Hidden).size(),
                 2 + made.size());
    }

    // Cancel starts nothing; files that appeared while the question was open are asked about
    // before anything is overwritten.
    void cancelAndLateFiles()
    {
        MainWindow w;
        MainWindowProbe p(w);
        prepare(w, p, "out-cancel");
        test::SeenBox second;
        const QPointer<QObject> watch = test::answerNextModal([&](QWidget *modal) {
            // Meanwhile c.mp4's output appears; then the user chooses to overwrite.
            QVERIFY(test::writeFile(dir.filePath("out-cancel/c.mp4"), "earlier c"));
            // Armed before the click, because accepting the first question can bring up the second
            // one straight away. Cancelling the second lets the test see that the first answer
            // alone overwrote nothing.
            test::answerNextMessageBox(QMessageBox::Cancel, &second);
            for (QAbstractButton *b : qobject_cast<QMessageBox *>(modal)->buttons()) {
                if (b->text() == "덮어쓰기")
                    b->click();
            }
        });
        p.startBatch();
        QTRY_VERIFY_WITH_TIMEOUT(second.seen, 15000);
        QVERIFY(test::waitForNoModal());
        // Three now: a and b from prepare, plus the c.mp4 written while the first question was
        // open.
        QVERIFY(second.text.startsWith("이미 있는 출력 파일이 3개 있습니다:"));
        QVERIFY(!p.session());
        QVERIFY(!p.progressDialog());
        for (int row = 0; row < 3; ++row)
            QCOMPARE(status(p, row), QString("대기"));
        // Each file still holds its own text, which proves that "overwrite" in the first box was
        // not applied to the two files it did name either.
        for (const char *name : {"a", "b", "c"})
            QCOMPARE(test::readFile(dir.filePath(QStringLiteral("out-cancel/%1.mp4").arg(name))),
                     QByteArray("earlier ") + name);
    }

    // A file that appears under the output's name while it is being encoded is kept: the output
    // takes the next numbered name.
    void fileAppearingDuringTheEncodeIsKept()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        w.addPath(clips.first());
        p.outputDirEdit()->setText(dir.filePath("out-late"));
        // The output folder holds no a.mp4 yet, so the start must get as far as a session without
        // asking anything.
        QVERIFY(test::runsWithoutModalUntil([&] { p.startBatch(); }, [&] { return p.session(); }));
        // Waiting for this status puts the new file after the check at the start and before the
        // encode ends. Written any earlier, it would bring up the question instead.
        QTRY_COMPARE(status(p, 0), QString("인코딩"));
        QVERIFY(test::writeFile(dir.filePath("out-late/a.mp4"), "came meanwhile"));
        ffmpeg.release(0);
        QVERIFY(batchEnded(p));
        QCOMPARE(status(p, 0), QString("완료"));
        QCOMPARE(test::readFile(dir.filePath("out-late/a.mp4")), QByteArray("came meanwhile"));
        QVERIFY(QFileInfo::exists(dir.filePath("out-late/a_2.mp4")));
    }
};

TOVANA_TEST_MAIN(ExistingOutputsTest)
#include "tst_existingoutputs.moc"
