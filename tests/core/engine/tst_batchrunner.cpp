/*
 * Runs BatchRunner through whole batches and compares the signals it sends with expected text. A
 * test puts a shell script in place of ffmpeg where it needs one, builds the runner with the tools
 * in use, attaches a Recorder and only then starts, because the first signals can come before the
 * start returns. The runner asks for jobs by id through a callback, and the test answers at once
 * or holds the answer back to set the timing. The tool folder is shared by the tests, so scripts
 * and record files stay in it until they are overwritten or removed.
 */
#include "core/engine/batchrunner.h"
#include "core/media/tools.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/sandbox.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <memory>

using namespace tovana;

namespace {

// Every signal of one runner as text, in the order they came; files are named by id ("#3").
struct Recorder {
    QStringList events;
    // Logs are in the order the files ended and carry no id, so an index matches a job only when
    // jobs run one at a time.
    QStringList logs;
    QList<QPair<quint64, QByteArray>> frames;
    int finishedAt = -1; // events.size() when finished came

    // The lambdas hold this, so a Recorder must stay where it was built. Attach it before the
    // batch starts, or the first "started" event is missed.
    explicit Recorder(BatchRunner &runner)
    {
        QObject::connect(&runner, &BatchRunner::fileStarted,
                         [this](quint64 id, int i, int n, const QString &name) {
                             events
                                 << QString("started %1/%2 %3 #%4").arg(i).arg(n).arg(name).arg(id);
                         });
        QObject::connect(
            &runner, &BatchRunner::fileProgress,
            [this](quint64 id, int pct, const QString &s, const QString &eta) {
                // An empty speed or remaining time shows as "[]", so "progress #2 50 [] []" means
                // that ffmpeg reported a time but no speed.
                events << QString("progress #%1 %2 [%3] [%4]").arg(id).arg(pct).arg(s, eta);
            });
        QObject::connect(&runner, &BatchRunner::overallProgress,
                         [this](int pct) { events << QString("overall %1").arg(pct); });
        QObject::connect(&runner, &BatchRunner::fileFinished,
                         [this](quint64 id, bool ok, const QString &log) {
                             events << QString("finished #%1 %2").arg(id).arg(ok ? "ok" : "failed");
                             logs << log;
                         });
        QObject::connect(&runner, &BatchRunner::finished, [this](const BatchSummary &s) {
            events << QString("all %1 converted=%2 failed=%3%4")
                          .arg(s.ok() ? "ok" : "failed")
                          .arg(s.converted)
                          .arg(s.failed)
                          .arg(s.canceled ? " canceled" : "");
            // Taken after the closing "all ..." line is added, so it counts that line too.
            finishedAt = int(events.size());
        });
        QObject::connect(&runner, &BatchRunner::previewFrame,
                         [this](quint64 id, const QByteArray &jpeg) {
                             frames.append({id, jpeg});
                         });
    }
    bool done() const { return finishedAt >= 0; }
};

// A job the preview can be taken from: it names its input.
EncodeJob withInput(EncodeJob job)
{
    job.args = {"-i", job.input, job.output};
    return job;
}

// The paths need not exist, since the scripts never open them. "job" reaches the script as $1, so
// an argument appended by a test becomes $2. With the default two seconds, an out_time of one
// second reads as 50%.
EncodeJob fakeJob(quint64 id, const QString &name, double duration = 2.0)
{
    EncodeJob job;
    job.id = id;
    job.name = name;
    job.input = "/nonexistent/" + name;
    job.output = "/nonexistent/out-" + name;
    job.args = {"job"};
    job.duration = duration;
    return job;
}

// Runs `jobs` one at a time, each handed over the moment its place is free.
void startJobs(BatchRunner &runner, const QList<EncodeJob> &jobs)
{
    QList<quint64> order;
    // The callback below takes its own copy of this table, because the runner asks for later jobs
    // after this function has returned. Since it answers inside the call, the first job starts
    // before startJobs() returns.
    QHash<quint64, EncodeJob> byId;
    for (const EncodeJob &job : jobs) {
        order << job.id;
        byId.insert(job.id, job);
    }
    runner.start(order, 1,
                 [byId](quint64 id, const BatchRunner::Ready &ready) { ready(byId.value(id)); });
}

QStringList tovanaTempFolders()
{
    // Looks in the temporary folder as it is set at the time of the call, so a changed TMPDIR
    // moves the search.
    return QDir(QDir::tempPath()).entryList({"tovana-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class BatchRunnerTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of what the test makes
    QTemporaryDir tools;

    // A stand-in ffmpeg: `grab` runs for preview runs (their first argument is -y), `job` for
    // the conversions.
    void fakeFfmpeg(const QByteArray &job, const QByteArray &grab = "exit 0")
    {
        // The grab part has to end with exit, or the script would run on past fi into the
        // conversion part.
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg",
                                    "if [ \"$1\" = -y ]; then\n" + grab + "\nfi\n" + job));
        // The runner is given the tools when it is built, so a test calls this before making one.
        toolsInUse = Tools::located(tools.path());
    }

private slots:
    // Runs after each test, also a failed one, so that a test that needs the real ffmpeg does not
    // inherit a script.
    void cleanup() { toolsInUse = Tools::located(); }

    void signalsComeInOrder()
    {
        // The second report leaves out the speed, and the expected events still show 2x: the last
        // known speed is kept.
        fakeFfmpeg("printf 'out_time=00:00:01.000000\\nspeed=2x\\nprogress=continue\\n'\n"
                   "printf 'out_time=00:00:02.000000\\nprogress=end\\n'\nexit 0");
        BatchRunner runner(nullptr, toolsInUse);
        Recorder r(runner);
        startJobs(runner, {fakeJob(3, "a.mp4"), fakeJob(5, "b.mp4")});
        QCOMPARE(r.events.value(0), QString("started 1/2 a.mp4 #3"));
        QVERIFY(runner.isRunning());
        QCOMPARE(runner.followed(), std::optional<quint64>(3));
        QTRY_VERIFY(r.done());
        // Two files of two seconds make four in all: one second done is 50% of the file and 25%
        // overall, and the first file's end is 50%. One second left at 2x is half a second, shown
        // as 00:01.
        QCOMPARE(r.events,
                 (QStringList{"started 1/2 a.mp4 #3", "progress #3 50 [2x] [00:01]", "overall 25",
                              "progress #3 100 [2x] [00:00]", "overall 50", "finished #3 ok",
                              "started 2/2 b.mp4 #5", "progress #5 50 [2x] [00:01]", "overall 75",
                              "progress #5 100 [2x] [00:00]", "overall 100", "finished #5 ok",
                              "all ok converted=2 failed=0"}));
        QCOMPARE(r.logs, (QStringList{"", ""}));
        QVERIFY(!runner.isRunning());
        QVERIFY(!runner.followed());
    }

    void progressSplitOverReadsWithCrLf()
    {
        // The pause cuts the out_time line in two, so its value is whole only after the second
        // read. One second of four gives 25%. A speed of "2" without the x is passed on as text
        // but yields no remaining time.
        fakeFfmpeg("printf 'frame=1\\r\\nout_time=00:00:0'\nsleep 0.3\n"
                   "printf '1.000000\\r\\nspeed=2\\r\\nprogress=continue\\r\\n'\nexit 0");
        BatchRunner runner(nullptr, toolsInUse);
        Recorder r(runner);
        startJobs(runner, {fakeJob(1, "a.mp4", 4.0)});
        QTRY_VERIFY(r.done());
        QCOMPARE(r.events,
                 (QStringList{"started 1/1 a.mp4 #1", "progress #1 25 [2] []", "overall 25",
                              "finished #1 ok", "all ok converted=1 failed=0"}));
    }

    void noDurationStaysAtZero()
    {
        fakeFfmpeg("printf 'out_time=00:00:09.000000\\nspeed=1x\\nprogress=end\\n'\nexit 0");
        BatchRunner runner(nullptr, toolsInUse);
        Recorder r(runner);
        startJobs(runner, {fakeJob(1, "a.mp4", 0.0), fakeJob(2, "b.mp4", 0.0)});
        QTRY_VERIFY(r.done());
        // Without a length the percentage stays 0 and no remaining time is given, although a time
        // and a speed were reported.
        QCOMPARE(r.events.mid(1, 2), (QStringList{"progress #1 0 [1x] []", "overall 0"}));
        // Files of unknown length count equally: with the first of two done, the batch stands at
        // 50% while the second still shows 0.
        QCOMPARE(r.events.mid(5, 2), (QStringList{"progress #2 0 [1x] []", "overall 50"}));
    }

    void failedLogKeepsItsLast24000Bytes()
    {
        // 30000 bytes of numbered lines, ending in Korean: the tail is the last 24000 bytes.
        QByteArray log;
        // Each line is 21 bytes, so the loop ends after 1427 lines, at 29967 bytes. The Korean
        // ending takes 32 more, which leaves one dot of filler to reach 30000.
        for (int i = 0; log.size() < 30000 - 40; ++i)
            log += QByteArray::number(i).rightJustified(9, '0') + " error line\n";
        const QByteArray end = "실패 원인: 잘못된 옵션\n";
        log += QByteArray(30000 - log.size() - end.size(), '.') + end;
        // The exact size fixes the cut at byte 6000, in the middle of a numbered line: the tail is
        // counted in bytes and may begin with part of a line.
        QCOMPARE(log.size(), 30000);
        QFile file(tools.filePath("log.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(log);
        file.close();
        fakeFfmpeg("cat '" + file.fileName().toUtf8() + "' >&2\nexit 1");

        BatchRunner runner(nullptr, toolsInUse);
        Recorder r(runner);
        startJobs(runner, {fakeJob(1, "a.mp4"), fakeJob(2, "b.mp4")});
        QTRY_VERIFY(r.done());
        // A failed file does not stop the batch: the second one is still run and counted.
        QCOMPARE(r.events.last(), QString("all failed converted=0 failed=2"));
        QCOMPARE(r.logs.size(), 2);
        // After the tail, the line that says how ffmpeg ended.
        QCOMPARE(r.logs[0],
                 QString::fromUtf8(log.right(24000)) + "ffmpeg가 종료 코드 1로 끝났습니다");
    }

    void ffmpegThatCannotStartFailsEachJob()
    {
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", "exit 0", false));
        toolsInUse = Tools::located(tools.path());
        BatchRunner runner(nullptr, toolsInUse);
        Recorder r(runner);
        startJobs(runner, {fakeJob(1, "a.mp4"), fakeJob(2, "b.mp4")});
        QTRY_VERIFY(r.done());
        // Each file is reported as started before its failure, and the next one still gets its
        // turn. No progress event comes, since no process ran.
        QCOMPARE(r.events,
                 (QStringList{"started 1/2 a.mp4 #1", "finished #1 failed", "started 2/2 b.mp4 #2",
                              "finished #2 failed", "all failed converted=0 failed=2"}));
        QVERIFY2(r.logs[0].contains("ffmpeg를 실행할 수 없습니다"), qPrintable(r.logs[0]));
        QVERIFY(r.logs[0].contains(QDir::toNativeSeparators(tools.filePath("ffmpeg"))));
    }

    void cancelDuringTheSecondOfThree()
    {
        // Only the job with "long" as its second argument hangs. The exec puts sleep in the
        // shell's place, so killing the process leaves no child behind.
        fakeFfmpeg("printf 'out_time=00:00:01.000000\\nprogress=continue\\n'\n"
                   "if [ \"$2\" = long ]; then exec sleep 30; fi\nexit 0");
        BatchRunner runner(nullptr, toolsInUse);
        Recorder r(runner);
        QList<EncodeJob> jobs{fakeJob(1, "a.mp4"), fakeJob(2, "b.mp4"), fakeJob(3, "c.mp4")};
        jobs[1].args << "long";
        startJobs(runner, jobs);
        // Waiting for this report makes sure the second process is really running when the cancel
        // comes.
        QTRY_VERIFY(r.events.contains("progress #2 50 [] []"));
        runner.cancel();
        // The end of the killed process is reported before cancel() returns.
        QVERIFY(r.done());
        // The killed file counts as failed. The third, never started, is in neither count.
        QCOMPARE(r.events.mid(r.events.size() - 2),
                 (QStringList{"finished #2 failed", "all failed converted=1 failed=1 canceled"}));
        QVERIFY(!r.events.join(',').contains("started 3/3"));
        QVERIFY(!runner.isRunning());
        runner.cancel(); // once ended, nothing more happens
        // Lets the event loop run for a while, so that a late signal would show up as a different
        // last event.
        QTest::qWait(200);
        QCOMPARE(r.events.last(), QString("all failed converted=1 failed=1 canceled"));
    }

    // Jobs made later than asked for (a file waiting for its probe), dropped while being made,
    // and reordered while they wait.
    void jobsMadeLaterDroppedAndReordered()
    {
        // Jobs other than the quick one hold their places until the cancel, so a place frees only
        // when the test means it to.
        fakeFfmpeg("if [ \"$2\" = quick ]; then exit 0; fi\nexec sleep 30");
        BatchRunner runner(nullptr, toolsInUse);
        Recorder r(runner);
        QList<quint64> prepared;
        // Keeping the answers here lets the test decide when each job is ready, and in which
        // order.
        QHash<quint64, BatchRunner::Ready> readies;
        runner.start({1, 2, 3, 4, 5}, 2, [&](quint64 id, const BatchRunner::Ready &ready) {
            prepared << id;
            readies.insert(id, ready);
        });
        QCOMPARE(prepared, (QList<quint64>{1, 2}));
        QVERIFY(r.events.isEmpty());
        QVERIFY(runner.isRunning());
        QVERIFY(!runner.followed());

        EncodeJob quick = fakeJob(2, "b.mp4");
        quick.args << "quick";
        readies.value(2)(quick);
        // The number counts starts, not places in the queue: file 2 is ready first and becomes 1
        // of 5.
        QCOMPARE(r.events, QStringList{"started 1/5 b.mp4 #2"});
        QVERIFY(runner.drop(1)); // being made: its place goes to the next file
        QCOMPARE(prepared, (QList<quint64>{1, 2, 3}));
        readies.value(1)(fakeJob(1, "a.mp4")); // comes too late and is thrown away
        QVERIFY(!runner.drop(2));              // running
        QVERIFY(!runner.drop(99));
        // Only 4 and 5 are still waiting, so the new order matters for them alone: 5 is now asked
        // for before 4.
        runner.reorder({5, 4, 3, 2, 1});
        readies.value(3)(fakeJob(3, "c.mp4"));
        // The total went from 5 to 4 when file 1 was dropped.
        QCOMPARE(r.events.last(), QString("started 2/4 c.mp4 #3"));

        QTRY_VERIFY(r.events.contains("finished #2 ok"));
        QCOMPARE(prepared, (QList<quint64>{1, 2, 3, 5}));
        readies.value(5)(fakeJob(5, "e.mp4"));
        QCOMPARE(r.events.last(), QString("started 3/4 e.mp4 #5"));
        // With file 2 ended, the runner follows 3, which was already running, and not 5, which has
        // just started.
        QCOMPARE(runner.followed(), std::optional<quint64>(3));
        runner.cancel();
        QVERIFY(r.done());
        QCOMPARE(r.events.last(), QString("all failed converted=1 failed=2 canceled"));
        const QStringList ends = r.events.filter("finished");
        // Compared as a set, so the order in which the two killed processes are reported does not
        // matter.
        QCOMPARE(QSet<QString>(ends.begin(), ends.end()),
                 (QSet<QString>{"finished #2 ok", "finished #3 failed", "finished #5 failed"}));
        QCOMPARE(prepared, (QList<quint64>{1, 2, 3, 5}));
        QVERIFY(!r.events.join(',').contains("a.mp4"));
    }

    void droppingEveryFileEndsTheBatch()
    {
        BatchRunner runner(nullptr, toolsInUse);
        Recorder r(runner);
        // The callback never answers, so file 1 stays in the making and holds the only place while
        // file 2 waits.
        runner.start({1, 2}, 1, [](quint64, const BatchRunner::Ready &) {});
        QVERIFY(runner.drop(2)); // waiting
        QVERIFY(!r.done());
        QVERIFY(runner.drop(1)); // being made
        QVERIFY(r.done());
        // A batch left with no files ends inside the last drop() and counts as ok, with nothing
        // converted.
        QCOMPARE(r.events.last(), QString("all ok converted=0 failed=0"));
        QVERIFY(!runner.isRunning());
    }

    void realEncodeWithPreviewFrames()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("원본 클립.mp4");
        QVERIFY(test::makeClip(input, 3.0));
        const QString output = dir.filePath("out.mkv");
        // A temporary folder of its own, to see the frame folder come and go.
        QTemporaryDir temp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toUtf8());
        // A failed check returns from the test early. The guard puts TMPDIR back then too, for the
        // tests that follow.
        const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
        QCOMPARE(QDir::tempPath(), temp.path());

        // Held by pointer so that the test can destroy the runner before its own end and look at
        // what is left on disk.
        auto runner = std::make_unique<BatchRunner>(nullptr, toolsInUse);
        Recorder r(*runner);
        EncodeJob job;
        job.id = 7;
        job.name = "원본 클립.mp4";
        job.input = input;
        job.output = output;
        // -re reads at native speed, so the three-second clip lives long enough for a grab.
        job.args = {"-y",    "-re",       "-i",     input,      "-c:v",
                    "mpeg4", "-progress", "pipe:1", "-nostats", output};
        job.duration = 3.0;
        startJobs(*runner, {job});
        QTRY_VERIFY_WITH_TIMEOUT(r.done(), 20000);
        QCOMPARE(r.events.first(), QString("started 1/1 원본 클립.mp4 #7"));
        QCOMPARE(r.events.mid(r.events.size() - 2),
                 (QStringList{"finished #7 ok", "all ok converted=1 failed=0"}));
        // The measured speed may differ a little from 1x, so the overall percentage is accepted
        // instead.
        QVERIFY(r.events.contains("progress #7 100 [1x] [00:00]") ||
                r.events.contains("overall 100"));
        QCOMPARE(r.logs, QStringList{""});
        QVERIFY(QFileInfo(output).size() > 0);
        // Previews run at the lowest priority: a busy machine gives them time last.
        QTRY_VERIFY_WITH_TIMEOUT(!r.frames.isEmpty(), 60000);
        QCOMPARE(r.frames.first().first, quint64(7));
        // The bytes go through a file so that they can be decoded: this shows a whole picture
        // arrived, not just some data.
        QFile delivered(dir.filePath("delivered.jpg"));
        QVERIFY(delivered.open(QIODevice::WriteOnly));
        delivered.write(r.frames.first().second);
        delivered.close();
        const test::RgbFrame frame = test::frameAt(delivered.fileName());
        QCOMPARE(frame.width, 480);
        QCOMPARE(frame.height, 270);

        // The frames live in a private folder that goes with the runner.
        const QStringList added = tovanaTempFolders();
        QCOMPARE(added.size(), 1);
        const QFileInfo folder(QDir(QDir::tempPath()).filePath(added.first()));
        // The User flags describe the current user's own access and are masked out. What remains
        // must be the owner's three rights alone, so a right for the group or others fails the
        // check.
        QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        runner.reset();
        QVERIFY(!QFileInfo::exists(folder.filePath()));
    }

    // Ticks come every 100 ms (at most 400 on a busy machine) and a grab takes 0.3 s: each grab
    // ends before the next starts. The file runs until two grabs ended (30 s at most), however
    // far apart a busy machine spaces them.
    void grabsNeverOverlap()
    {
        const QString record = tools.filePath("grabs");
        QFile::remove(record);
        const QByteArray to = "'" + record.toUtf8() + "'";
        // The conversion polls the record for two "end" lines and gives up after 300 rounds of 0.1
        // s. Before the first grab the file is missing, grep prints nothing, and the loop goes on.
        fakeFfmpeg("i=0\nwhile [ \"$(grep -c end " + to +
                       " 2>/dev/null)\" != 2 ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); "
                       "done\nexit 0",
                   "echo start >> " + to + "\nsleep 0.3\necho end >> " + to + "\nexit 0");
        BatchRunner runner(nullptr, toolsInUse);
        runner.setPreviewInterval(100);
        Recorder r(runner);
        startJobs(runner, {withInput(fakeJob(1, "a.mp4"))});
        QTRY_VERIFY_WITH_TIMEOUT(r.done(), 40000);
        // The grab under way at the end still ends.
        const auto grabs = [&record] {
            QFile f(record);
            return f.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                       : QStringList();
        };
        // On an empty list the index is -1 and value() gives an empty string, so the wait simply
        // continues.
        QTRY_VERIFY_WITH_TIMEOUT(grabs().value(grabs().size() - 1) == "end", 5000);
        const QStringList seen = grabs();
        QVERIFY2(seen.size() >= 4, qPrintable(seen.join(','))); // more than one grab
        // Two grabs at once would write "start" twice in a row and break the alternation.
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen.at(i), QString(i % 2 == 0 ? "start" : "end"));
    }

    void cancelWhileAGrabRunsStillDeliversItsFrame()
    {
        const QString jpeg = tools.filePath("frame.jpg");
        QVERIFY(
            test::runFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=48x27", "-frames:v", "1", jpeg}));
        QFile source(jpeg);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        // The script creates this file when a grab begins and then sleeps a second, which leaves
        // time to cancel in the middle of it.
        const QByteArray grabbing = tools.filePath("grabbing").toUtf8();
        QFile::remove(grabbing);
        // The source frame is the JPEG among the preview run's arguments.
        fakeFfmpeg("exec sleep 30", "touch '" + grabbing +
                                        "'\nsleep 1\nfor a; do case \"$a\" in *.jpg) out=\"$a\";; "
                                        "esac; done\ncp '" +
                                        jpeg.toUtf8() + "' \"$out\"\nexit 0");
        BatchRunner runner(nullptr, toolsInUse);
        runner.setPreviewInterval(100);
        Recorder r(runner);
        startJobs(runner, {withInput(fakeJob(1, "a.mp4")), withInput(fakeJob(2, "b.mp4"))});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(grabbing), 5000); // the first grab runs
        runner.cancel();
        // The batch ends without waiting for the grab, so the frame is expected after the finished
        // signal and still under the first file's id.
        QVERIFY(r.done());
        QVERIFY(r.frames.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(r.frames.size(), 1, 5000);
        QCOMPARE(r.frames.first().first, quint64(1));
        QCOMPARE(r.frames.first().second, bytes);
        // No further grab after the cancel: ten ticks go by without one.
        QFile::remove(grabbing);
        bool tenTicks = false;
        // A timer and not a blocking sleep: the event loop has to run, or the preview ticks could
        // not fire and the check would prove nothing.
        QTimer::singleShot(1000, this, [&tenTicks] { tenTicks = true; });
        QTRY_VERIFY(tenTicks);
        QVERIFY(!QFileInfo::exists(grabbing));
        QCOMPARE(r.frames.size(), 1);
    }
};

TOVANA_CORE_TEST_MAIN(BatchRunnerTest)
#include "tst_batchrunner.moc"
