/*
 * Runs Encoder against shell scripts that stand in for ffmpeg, and once against the real program,
 * then compares the signals it emits with an expected list. A test writes its script with
 * fakeFfmpeg(), connects a Recorder, calls start() and lets the event loop run until allFinished
 * is recorded. The Recorder has to be connected before start(), because the first signal comes
 * before that call returns. One script serves both encodes and preview grabs, told apart by the
 * first argument. The preview tests rest on a tick 1.6 seconds into a job, and the sleeps in their
 * scripts are chosen around it.
 */
#include "engine/encoder.h"
#include "engine/tools.h"
#include "faketool.h"
#include "support/fixtures.h"
#include "support/sandbox.h"

#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// Every signal of one encoder as text, in the order they came.
struct Recorder {
    QStringList events;
    QList<QImage> frames;
    int finishedAt = -1; // events.size() when allFinished came

    explicit Recorder(Encoder &e)
    {
        QObject::connect(&e, &Encoder::fileStarted, [this](int i, int n, QString name, int row) {
            events << QString("started %1/%2 %3 row%4").arg(i).arg(n).arg(name).arg(row);
        });
        QObject::connect(
            &e, &Encoder::fileProgress, [this](int row, int pct, QString s, QString eta) {
                events << QString("progress row%1 %2 [%3] [%4]").arg(row).arg(pct).arg(s, eta);
            });
        QObject::connect(&e, &Encoder::overallProgress,
                         [this](int pct) { events << QString("overall %1").arg(pct); });
        QObject::connect(&e, &Encoder::fileFinished, [this](int row, bool ok, QString log) {
            events << QString("finished row%1 %2").arg(row).arg(ok ? "ok" : "failed");
            logs << log;
        });
        QObject::connect(&e, &Encoder::allFinished, [this](bool ok) {
            events << QString("all %1").arg(ok ? "ok" : "failed");
            finishedAt = int(events.size());
        });
        // A failed QCOMPARE returns from this lambda alone: the test is marked as failed, but its
        // function runs on and the frame is not recorded.
        QObject::connect(&e, &Encoder::preview, [this](QImage src, QImage enc) {
            QCOMPARE(src, enc);
            frames << src;
        });
    }
    QStringList logs;
    bool done() const { return finishedAt >= 0; }
};

// The paths need not exist, since the scripts never open them. The argument "job" becomes $1,
// which is not -y, and so takes the script past its grab branch.
EncodeJob fakeJob(int row, const QString &name, double duration = 2.0)
{
    EncodeJob job;
    job.row = row;
    job.name = name;
    job.input = "/nonexistent/" + name;
    job.output = "/nonexistent/out-" + name;
    job.args = {"job"};
    job.duration = duration;
    return job;
}

QStringList tovanaTempFolders()
{
    return QDir(QDir::tempPath()).entryList({"tovana-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

// The tools folder lasts as long as the test object, so files from one test are still there in the
// next. That is why grabsNeverOverlap() removes its count file first.
class EncoderTest : public QObject {
    Q_OBJECT
    QTemporaryDir tools;

    void fakeFfmpeg(const QByteArray &job, const QByteArray &grab = "exit 0")
    {
        // The job part follows the if, so a grab must end in its own exit or it would run the job
        // too. The default grab exits at once and writes no frame.
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg",
                                    "if [ \"$1\" = -y ]; then\n" + grab + "\nfi\n" + job));
        setToolDirectory(tools.path());
    }

private slots:
    void cleanup() { setToolDirectory({}); }

    void signalsComeInOrder()
    {
        // The second block has no speed line, yet its event must show 2x: the last speed seen is
        // kept. At 1 of 2 seconds, the second that remains takes half a second at 2x, shown as
        // 00:01.
        fakeFfmpeg("printf 'out_time=00:00:01.000000\\nspeed=2x\\nprogress=continue\\n'\n"
                   "printf 'out_time=00:00:02.000000\\nprogress=end\\n'\nexit 0");
        Encoder encoder(nullptr);
        Recorder r(encoder);
        encoder.start({fakeJob(3, "a.mp4"), fakeJob(5, "b.mp4")});
        QCOMPARE(r.events.value(0), QString("started 1/2 a.mp4 row3"));
        QTRY_VERIFY(r.done());
        // The overall figure spans both jobs: half of the first gives 50 / 2 = 25, half of the
        // second (100 + 50) / 2 = 75.
        QCOMPARE(r.events, (QStringList{"started 1/2 a.mp4 row3", "progress row3 50 [2x] [00:01]",
                                        "overall 25", "progress row3 100 [2x] [00:00]",
                                        "overall 50", "finished row3 ok", "started 2/2 b.mp4 row5",
                                        "progress row5 50 [2x] [00:01]", "overall 75",
                                        "progress row5 100 [2x] [00:00]", "overall 100",
                                        "finished row5 ok", "all ok"}));
        QCOMPARE(r.logs, (QStringList{"", ""}));
    }

    void progressSplitOverReadsWithCrLf()
    {
        // The first write stops inside the time value, and the sleep lets it arrive as a read of
        // its own, so the encoder must hold the partial line. Joined, it is 1 of 4 seconds, or 25.
        fakeFfmpeg("printf 'frame=1\\r\\nout_time=00:00:0'\nsleep 0.3\n"
                   "printf '1.000000\\r\\nspeed=2\\r\\nprogress=continue\\r\\n'\nexit 0");
        Encoder encoder(nullptr);
        Recorder r(encoder);
        encoder.start({fakeJob(0, "a.mp4", 4.0)});
        QTRY_VERIFY(r.done());
        QCOMPARE(r.events, (QStringList{"started 1/1 a.mp4 row0", "progress row0 25 [2] []",
                                        "overall 25", "finished row0 ok", "all ok"}));
    }

    void noDurationStaysAtZero()
    {
        fakeFfmpeg("printf 'out_time=00:00:09.000000\\nspeed=1x\\nprogress=end\\n'\nexit 0");
        Encoder encoder(nullptr);
        Recorder r(encoder);
        encoder.start({fakeJob(0, "a.mp4", 0.0), fakeJob(1, "b.mp4", 0.0)});
        QTRY_VERIFY(r.done());
        QCOMPARE(r.events.mid(1, 2), (QStringList{"progress row0 0 [1x] []", "overall 0"}));
        // Each job emits four events, so index 5 is the second job's progress. The finished first
        // job counts in full: (100 + 0) / 2 = 50.
        QCOMPARE(r.events.mid(5, 2), (QStringList{"progress row1 0 [1x] []", "overall 50"}));
    }

    void failedLogKeepsItsLast24000Bytes()
    {
        // 30000 bytes of numbered lines, ending in Korean: the tail is the last 24000 bytes.
        QByteArray log;
        // Lines are 21 bytes, so the loop stops after 1427 of them, at 29967 bytes. The ending
        // takes 32 bytes in UTF-8, which leaves one dot as filler. If a changed text overshoots,
        // the size check below fails.
        for (int i = 0; log.size() < 30000 - 40; ++i)
            log += QByteArray::number(i).rightJustified(9, '0') + " error line\n";
        const QByteArray end = "실패 원인: 잘못된 옵션\n";
        log += QByteArray(30000 - log.size() - end.size(), '.') + end;
        QCOMPARE(log.size(), 30000);
        QFile file(tools.filePath("log.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(log);
        file.close();
        fakeFfmpeg("cat '" + file.fileName().toUtf8() + "' >&2\nexit 1");

        Encoder encoder(nullptr);
        Recorder r(encoder);
        encoder.start({fakeJob(0, "a.mp4"), fakeJob(1, "b.mp4")});
        QTRY_VERIFY(r.done());
        QCOMPARE(r.events.last(), QString("all failed"));
        QCOMPARE(r.logs.size(), 2);
        // The cut falls 6000 bytes in, inside a numbered line. That part is ASCII, so no
        // multi-byte character is split.
        QCOMPARE(r.logs[0], QString::fromUtf8(log.right(24000)));
        QVERIFY(r.logs[0].endsWith("실패 원인: 잘못된 옵션\n"));
    }

    void ffmpegThatCannotStartFailsEachJob()
    {
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", "exit 0", false));
        setToolDirectory(tools.path());
        Encoder encoder(nullptr);
        Recorder r(encoder);
        encoder.start({fakeJob(0, "a.mp4"), fakeJob(1, "b.mp4")});
        QTRY_VERIFY(r.done());
        QCOMPARE(r.events,
                 (QStringList{"started 1/2 a.mp4 row0", "finished row0 failed",
                              "started 2/2 b.mp4 row1", "finished row1 failed", "all failed"}));
        QVERIFY2(r.logs[0].contains("ffmpeg를 실행할 수 없습니다"), qPrintable(r.logs[0]));
        QVERIFY(r.logs[0].contains(QDir::toNativeSeparators(tools.filePath("ffmpeg"))));
    }

    void cancelDuringTheSecondOfThree()
    {
        // exec replaces the shell with sleep, so killing the process ends the sleep itself and
        // leaves no child behind. Only the job whose second argument is "long" gets there.
        fakeFfmpeg("printf 'out_time=00:00:01.000000\\nprogress=continue\\n'\n"
                   "if [ \"$2\" = long ]; then exec sleep 30; fi\nexit 0");
        Encoder encoder(nullptr);
        Recorder r(encoder);
        QList<EncodeJob> jobs{fakeJob(0, "a.mp4"), fakeJob(1, "b.mp4"), fakeJob(2, "c.mp4")};
        jobs[1].args << "long";
        encoder.start(jobs);
        // This event shows that the second job is running, so the cancel cannot fall between two
        // jobs.
        QTRY_VERIFY(r.events.contains("progress row1 50 [] []"));
        encoder.cancel();
        // The end of the killed process is reported before cancel() returns.
        QVERIFY(r.done());
        QCOMPARE(r.events.mid(r.events.size() - 2),
                 (QStringList{"finished row1 failed", "all failed"}));
        QVERIFY(!r.events.join(',').contains("started 3/3"));
        QTest::qWait(200);
        QCOMPARE(r.events.last(), QString("all failed"));
    }

    void realEncodeWithPreviewFrames()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("원본 클립.mp4");
        QVERIFY(test::makeClip(input, 3.0));
        const QString output = dir.filePath("out.mkv");
        // A temporary folder of its own: other tests make encoders side by side.
        QTemporaryDir temp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toUtf8());
        // Declared after temp, so TMPDIR is restored before that folder is deleted, even when a
        // failed check returns early.
        const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
        QCOMPARE(QDir::tempPath(), temp.path());

        auto encoder = std::make_unique<Encoder>(nullptr);
        Recorder r(*encoder);
        EncodeJob job;
        job.row = 0;
        job.name = "원본 클립.mp4";
        job.input = input;
        job.output = output;
        // -re reads at native speed, so the three-second clip lives long enough for a grab.
        job.args = {"-y",    "-re",       "-i",     input,      "-c:v",
                    "mpeg4", "-progress", "pipe:1", "-nostats", output};
        job.duration = 3.0;
        encoder->start({job});
        QTRY_VERIFY_WITH_TIMEOUT(r.done(), 20000);
        QCOMPARE(r.events.first(), QString("started 1/1 원본 클립.mp4 row0"));
        QCOMPARE(r.events.mid(r.events.size() - 2), (QStringList{"finished row0 ok", "all ok"}));
        QVERIFY(r.events.contains("progress row0 100 [1x] [00:00]") ||
                r.events.contains("overall 100"));
        QCOMPARE(r.logs, QStringList{""});
        QVERIFY(QFileInfo(output).size() > 0);
        QTRY_VERIFY(!r.frames.isEmpty());
        QCOMPARE(r.frames.first().width(), 480);

        // The frames live in a private folder that goes with the encoder.
        const QStringList added = tovanaTempFolders();
        QCOMPARE(added.size(), 1);
        const QFileInfo folder(QDir(QDir::tempPath()).filePath(added.first()));
        // Qt reports the current user's rights beside the owner's, so the user bits are masked
        // out. What is left must be the owner's three rights, with none for group or others.
        QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFileInfo::exists(folder.filePath() + "/tovana-prev-0.jpg"));
        encoder.reset();
        QVERIFY(!QFileInfo::exists(folder.filePath()));
    }

    void grabsNeverOverlap()
    {
        const QString count = tools.filePath("grabs");
        QFile::remove(count);
        // The first grab runs from 1.6 to about 4.1 seconds, past the tick at 3.2. The job ends at
        // 3.6, before a tick at 4.8 could rightly start a second grab and add another x.
        fakeFfmpeg("sleep 3.6\nexit 0", "echo x >> '" + count.toUtf8() + "'\nsleep 2.5\nexit 0");
        Encoder encoder(nullptr);
        Recorder r(encoder);
        encoder.start({fakeJob(0, "a.mp4")});
        QTRY_VERIFY_WITH_TIMEOUT(r.done(), 10000);
        // Ticks at 1.6 s and 3.2 s; the first grab still runs at the second.
        QFile f(count);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("x\n"));
    }

    void cancelWhileAGrabRunsStillDeliversItsFrame()
    {
        QImage frame(48, 27, QImage::Format_RGB32);
        frame.fill(Qt::red);
        const QString jpeg = tools.filePath("frame.jpg");
        QVERIFY(frame.save(jpeg));
        // The grab writes to its twelfth argument; without the braces, $12 would mean $1 followed
        // by a 2. Started at 1.6 seconds, it delivers at about 2.6, after the cancel at 2.0.
        fakeFfmpeg("exec sleep 30", "sleep 1\ncp '" + jpeg.toUtf8() + "' \"${12}\"\nexit 0");
        Encoder encoder(nullptr);
        Recorder r(encoder);
        encoder.start({fakeJob(0, "a.mp4"), fakeJob(1, "b.mp4")});
        QTest::qWait(2000); // the grab started at 1.6 s is running
        encoder.cancel();
        QVERIFY(r.done());
        QVERIFY(r.frames.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(r.frames.size(), 1, 5000);
        QCOMPARE(r.frames.first().size(), QSize(48, 27));
        // Longer than the 1.6 seconds between ticks, so a timer still running would produce
        // another grab.
        QTest::qWait(1800); // no further grab after the cancel
        QCOMPARE(r.frames.size(), 1);
    }
};

TOVANA_TEST_MAIN(EncoderTest)
#include "tst_encoder.moc"
