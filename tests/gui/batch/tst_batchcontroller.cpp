/*
 * Runs whole batches through a BatchController that has a real queue and real widgets but no main
 * window. The tests queue small files, start from the button or from start(), and wait on queue
 * statuses and recorded signals while a held ffmpeg keeps the first file running. That hold is
 * what lets them look at, pause, stop or question a batch midway. Files are planned in one or more
 * aboutToRun groups, run one at a time, and end in a single finished summary per batch. Releasing
 * ffmpeg comes after the checks that need a file still running.
 */
#include "gui/batch/batchcontroller.h"

#include "core/engine/batchrunner.h"
#include "core/engine/batchsession.h"
#include "core/engine/outputnames.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "core/queue/queuefiles.h"
#include "core/settings/compat.h"
#include "core/settings/settingsstore.h"
#include "gui/batch/progressdialog.h"
#include "support/core/fixtures.h"
#include "support/core/partialfiles.h"
#include "support/gui/guitest.h"
#include "support/gui/heldffmpeg.h"
#include "support/gui/modal.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// A controller over its own queue and bar, with no window around it: what a start reads is
// counted, every aboutToRun's files kept.
struct Rig {
    // First, so it is destroyed last: the widgets below are its children yet also members, and
    // must be gone before the window would delete its children itself.
    QWidget window;
    Queue queue;
    MediaProbe probe;
    QProgressBar progress{&window};
    QLabel line{&window};
    QPushButton pause{&window}, details{&window}, start{&window}, report{&window};
    BatchRequest request;
    // Counts how often the controller asked for the request: one per batch that got past the
    // ffmpeg check, none for a start still being checked.
    int requests = 0;
    // One entry per aboutToRun, not per batch: a long batch adds another when the rest of its
    // files joins.
    QList<QList<PlannedFile>> runs;
    int ended = 0;
    QList<BatchSummary> finished;
    // Last, so it is built after everything it gets a pointer to and destroyed before it. The
    // lists its signals fill are still alive while it goes.
    BatchController controller;

    Rig(const Tools &tools, const QString &out)
        : probe(nullptr, 1, MediaProbe::defaultTimeoutMs, tools),
          controller(
              &queue, &probe, tools, {&progress, &line, &pause, &details, &start, &report},
              [this] {
                  ++requests;
                  return request;
              },
              &window)
    {
        connectProbe(&queue, &probe);
        // One file at a time makes the statuses predictable: while row 0 is held running, row 1
        // must still be waiting.
        request.settings.concurrent = Concurrency::One;
        request.output.folder = out;
        QObject::connect(&controller, &BatchController::aboutToRun,
                         [this](const QList<PlannedFile> &files) { runs << files; });
        QObject::connect(&controller, &BatchController::fileEnded, [this] { ++ended; });
        QObject::connect(&controller, &BatchController::finished,
                         [this](const BatchSummary &summary) { finished << summary; });
    }
    QueueStatus status(int row) { return queue.at(row).status; }
};

} // namespace

// The temporary folder is shared by all tests and data rows, so each one writes to an output
// folder of its own. Otherwise the outputs of one would count as existing files for the next and
// bring up a question.
class BatchControllerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Returns the ids in row order, so ids.at(i) belongs to row i as long as the queue was empty
    // before. The size in each entry matches the file on disk.
    QList<quint64> queueTwo(Rig &rig)
    {
        QList<QueueFile> files;
        for (const char *name : {"a.mp4", "b.mp4"}) {
            const QString path = dir.filePath(QStringLiteral("in/") + name);
            test::writeFileOfSize(path, 1000);
            files.append({path, 1000, {}, {}});
        }
        return rig.queue.append(files);
    }

    // A batch long enough that its first files start before the rest is planned.
    QList<quint64> queueMany(Rig &rig, int count)
    {
        QList<QueueFile> files;
        for (int i = 0; i < count; ++i) {
            // The number is padded to three digits, so 7 gives many007.mp4 and the names sort in
            // queue order.
            const QString path =
                dir.filePath(QStringLiteral("in/many%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
            test::writeFileOfSize(path, 1000);
            files.append({path, 1000, {}, {}});
        }
        return rig.queue.append(files);
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no stored setting carries
    // over from one to the next.
    void init()
    {
        test::clearSettings();
        QDir().mkpath(dir.filePath("in"));
    }

    // A start pressed again while ffmpeg is checked is the same start; what it converts with is
    // read once, after the check. The bar follows the batch and is left as between batches.
    void runsABatchFromTheBar()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        // Held before the start, so that the start stays in its checking phase until
        // releaseCheck().
        ffmpeg.holdCheck();
        Rig rig(ffmpeg.tools(), dir.filePath("out-run"));
        const QList<quint64> ids = queueTwo(rig);
        rig.controller.showQueueState();
        QCOMPARE(rig.progress.format(), QString("대기 2"));
        QVERIFY(rig.start.isEnabled());

        rig.start.click();
        QVERIFY(rig.controller.isStarting());
        // Neither a second press nor a direct call may begin another start, and the press must not
        // count as a stop either. No session exists yet and the settings have not been read.
        rig.start.click();
        rig.controller.start();
        QVERIFY(!rig.controller.session());
        QCOMPARE(rig.requests, 0);

        ffmpeg.releaseCheck();
        // The result of the check arrives through the event loop, which the retrying compare keeps
        // running.
        QTRY_COMPARE(rig.status(0), QueueStatus::Running);
        QCOMPARE(rig.requests, 1);
        QVERIFY(rig.controller.isRunning() && !rig.controller.isStarting());
        QCOMPARE(rig.runs.size(), 1);
        QCOMPARE(rig.runs.first().size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(rig.runs.first().at(i).id, ids.at(i));
            // The temporary folder can be reached through a symbolic link, so both sides are
            // resolved before they are compared.
            QCOMPARE(QFileInfo(rig.runs.first().at(i).output).dir().canonicalPath(),
                     QFileInfo(dir.filePath("out-run")).canonicalFilePath());
        }
        QCOMPARE(rig.status(1), QueueStatus::Waiting);
        // The dialog follows the file running alone from its start.
        QCOMPARE(rig.controller.progressDialog()->findChild<QLabel *>("titleLabel")->text(),
                 QString("1 / 2  ·  a.mp4"));
        QCOMPARE(rig.start.text(), QString("중지"));
        QVERIFY(!rig.pause.isHidden());
        QVERIFY(!rig.details.isHidden());
        QVERIFY(rig.report.isHidden());
        // The text may come later than the Running status, so it is waited for rather than
        // compared at once.
        QTRY_VERIFY(rig.progress.format().startsWith("인코딩 중 · "));
        // Rows that come meanwhile leave the bar to the batch.
        rig.controller.showQueueState();
        QVERIFY(rig.progress.format().startsWith("인코딩 중 · "));

        rig.pause.click();
        QVERIFY(rig.controller.session()->isPaused());
        QCOMPARE(rig.pause.text(), QString("계속"));
        QVERIFY(rig.progress.format().startsWith("일시 정지 · "));
        rig.pause.click();
        QVERIFY(!rig.controller.session()->isPaused());
        QCOMPARE(rig.pause.text(), QString("일시 정지"));

        ffmpeg.release(0);
        // Two files have to end, so the wait is longer than the default five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(rig.finished.size(), 1, 20000);
        QCOMPARE(rig.ended, 2);
        QCOMPARE(rig.finished.first().converted, 2);
        QCOMPARE(rig.progress.format(), QString("인코딩 완료"));
        QCOMPARE(rig.start.text(), QString("인코딩 시작"));
        QVERIFY(rig.pause.isHidden());
        QVERIFY(!rig.report.isHidden());
        QVERIFY(rig.line.text().isEmpty());
        QVERIFY(!rig.controller.isRunning());
        // Still one request and one group: the extra presses during the check were not kept for
        // later.
        QCOMPARE(rig.requests, 1);
        QCOMPARE(rig.runs.size(), 1);
    }

    // The start button stops a running batch: the running file ends cancelled, the rest wait;
    // the next start runs what is left, with a session and dialog of its own.
    void stopThenStartWhatIsLeft()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        Rig rig(ffmpeg.tools(), dir.filePath("out-stop"));
        queueTwo(rig);
        rig.controller.start();
        QTRY_COMPARE(rig.status(0), QueueStatus::Running);
        // These pointers turn null when their objects are deleted, which is how the end of the
        // test proves that the second batch did not reuse them.
        const QPointer<BatchSession> first = rig.controller.session();
        const QPointer<ProgressDialog> firstDialog = rig.controller.progressDialog();

        rig.start.click();
        QTRY_COMPARE(rig.finished.size(), 1);
        QVERIFY(rig.finished.first().canceled);
        QCOMPARE(rig.status(0), QueueStatus::Canceled);
        QCOMPARE(rig.status(1), QueueStatus::Waiting);

        // Held until the stop has taken effect, since the first file could otherwise finish before
        // it is cancelled.
        ffmpeg.release(0);
        rig.start.click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.finished.size(), 2, 20000);
        // Both files convert: the cancelled row is taken up again along with the one that never
        // ran.
        QCOMPARE(rig.finished.last().converted, 2);
        QVERIFY(!first && !firstDialog);
        QCOMPARE(rig.runs.size(), 2);
        QCOMPARE(rig.requests, 2);
    }

    // The first files of a long batch run while the rest is planned; an output of the rest that
    // exists is asked about before its file is touched, and the answer (or a stop meanwhile)
    // decides what of the rest joins.
    void firstFilesRunBeforeTheQuestionOnTheRest_data()
    {
        // The column joins tells whether the rest of the files enters the batch, late is the final
        // status of row 90. Overwrite leaves that row Waiting because row 0 is still held and
        // files run one at a time. In the last row the overwrite answer comes after a stop and
        // must have no effect.
        QTest::addColumn<QString>("answer"); // empty: cancel
        QTest::addColumn<bool>("stopFirst");
        QTest::addColumn<bool>("joins");
        QTest::addColumn<QueueStatus>("late");
        QTest::newRow("skip") << "건너뛰기" << false << true << QueueStatus::Skipped;
        QTest::newRow("overwrite") << "덮어쓰기" << false << true << QueueStatus::Waiting;
        QTest::newRow("cancel") << "" << false << false << QueueStatus::Waiting;
        QTest::newRow("stop, then overwrite")
            << "덮어쓰기" << true << false << QueueStatus::Waiting;
    }
    void firstFilesRunBeforeTheQuestionOnTheRest()
    {
        QFETCH(QString, answer);
        QFETCH(bool, stopFirst);
        QFETCH(bool, joins);
        QFETCH(QueueStatus, late);
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        const QString out =
            dir.filePath(QStringLiteral("out-late-%1").arg(QTest::currentDataTag()));
        QDir().mkpath(out);
        Rig rig(ffmpeg.tools(), out);
        constexpr int count = 100;
        // Has to lie beyond the first group, or the question would come before any file runs;
        // runsAsked checks this below.
        constexpr int lateRow = 90;
        const QList<quint64> ids = queueMany(rig, count);
        const QString input = rig.queue.at(lateRow).path;
        // The path is worked out with the engine's own naming functions, so it follows the
        // request's settings. The 123 bytes differ from the 1000 of the inputs, so a changed file
        // shows in its size.
        const QString existing =
            plainOutputPath(input, QFileInfo(out).absoluteFilePath(),
                            outputExtension(rig.request.settings, SourceFile(input)));
        QVERIFY(test::writeFileOfSize(existing, 123));

        test::SeenBox seen;
        // Starting values that fail the later checks if the box never appears.
        int runsAsked = -1;
        bool firstRan = false;
        QueueStatus lateAsked = QueueStatus::Done;
        qint64 sizeAsked = -1;
        // Set up before the start, as the box may open at any time after it. The state is recorded
        // while the box is open and unanswered.
        test::answerNextModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            seen = {box->windowTitle(), box->text(), true};
            runsAsked = int(rig.runs.size());
            lateAsked = rig.status(lateRow);
            sizeAsked = QFileInfo(existing).size();
            // Waiting here runs the event loop under the open box, which shows that the question
            // does not hold up the first files.
            firstRan =
                QTest::qWaitFor([&] { return rig.status(0) == QueueStatus::Running; }, 10000);
            if (stopFirst)
                rig.start.click();
            for (QAbstractButton *button : box->buttons()) {
                // Cancel is found by its role, the other answers by their button text.
                if (answer.isEmpty() ? box->buttonRole(button) == QMessageBox::RejectRole
                                     : button->text() == answer) {
                    button->click();
                    return;
                }
            }
        });
        rig.controller.start();
        QTRY_VERIFY_WITH_TIMEOUT(seen.seen, 20000);
        QVERIFY(test::waitForNoModal());
        // Asked once the first files had joined, about the late file alone, untouched till then.
        QCOMPARE(runsAsked, 1);
        QVERIFY(firstRan);
        QVERIFY2(seen.text.contains(QFileInfo(existing).fileName()), qPrintable(seen.text));
        QVERIFY2(seen.text.contains("1개"), qPrintable(seen.text));
        QCOMPARE(lateAsked, QueueStatus::Waiting);
        QCOMPARE(sizeAsked, 123);

        if (joins) {
            QTRY_COMPARE(rig.status(lateRow), late);
            // Adds up all groups: the first and the later ones must come to 100, a skipped file
            // included.
            qsizetype planned = 0;
            for (const QList<PlannedFile> &run : std::as_const(rig.runs))
                planned += run.size();
            QCOMPARE(planned, qsizetype(count));
            QVERIFY(rig.finished.isEmpty());
            // Every file is planned once, in queue order; the first ones kept their names.
            QList<quint64> order;
            QSet<QString> outputs;
            // A name used twice would make the set smaller. Overwrite expects 100 outputs, skip
            // 99, as the skipped file adds none.
            for (const QList<PlannedFile> &run : std::as_const(rig.runs)) {
                for (const PlannedFile &file : run) {
                    order << file.id;
                    if (!file.skip)
                        outputs.insert(file.output);
                }
            }
            QCOMPARE(order, ids);
            QCOMPARE(outputs.size(), count - (late == QueueStatus::Skipped ? 1 : 0));
            QCOMPARE(rig.queue.at(0).output, rig.runs.first().first().output);
            rig.controller.stop();
        }
        // Where nothing joined, no stop() was called above: the cancel answer or the earlier click
        // on the button has to end the batch by itself.
        QTRY_COMPARE(rig.finished.size(), 1);
        QVERIFY(rig.finished.first().canceled);
        QCOMPARE(rig.finished.first().skipped, late == QueueStatus::Skipped ? 1 : 0);
        // Unchanged even after an overwrite answer, because the batch was stopped before it
        // reached row 90.
        QCOMPARE(QFileInfo(existing).size(), 123);
        QCOMPARE(rig.status(lateRow), late);
        QCOMPARE(rig.status(0), QueueStatus::Canceled);
        if (!joins) {
            // Nothing of the rest was set or written.
            QCOMPARE(rig.runs.size(), 1);
            // Begins after the first group, whose rows were already given outputs.
            for (int row = int(rig.runs.first().size()); row < count; ++row) {
                QCOMPARE(rig.status(row), QueueStatus::Waiting);
                QVERIFY(rig.queue.at(row).output.isEmpty());
            }
        }
        QVERIFY(test::partialFolders(out).isEmpty());
        ffmpeg.release(0);
    }
};

TOVANA_TEST_MAIN(BatchControllerTest)
#include "tst_batchcontroller.moc"
