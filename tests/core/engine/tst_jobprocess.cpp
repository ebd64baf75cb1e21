#include "core/command/cuecut.h"
#include "core/engine/jobprocess.h"
#include "core/engine/stallwatch.h"
#include "core/media/tools.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/processes.h"
#include "support/core/sandbox.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>

using namespace tovana;

namespace {

EncodeJob job()
{
    EncodeJob j;
    j.id = 1;
    j.name = "a.mp4";
    j.args = {"job"};
    j.duration = 10;
    return j;
}

// One progress block at `seconds`.
QByteArray block(int seconds)
{
    return QStringLiteral("printf 'out_time=00:00:%1.000000\\nprogress=continue\\n'\n")
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

} // namespace

class JobProcessTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of what the test makes
    QTemporaryDir tools;

    void fakeFfmpeg(const QByteArray &body)
    {
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", body));
        toolsInUse = Tools::located(tools.path());
    }

private slots:
    void cleanup() { toolsInUse = Tools::located(); }

    // The log keeps what ffmpeg wrote and says how it ended; QProcess hands a crash's signal
    // number over as its exit code.
    void failedLogEndsWithHowFfmpegEnded_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("log");
        QTest::newRow("killed") << QByteArray("echo 'Press [q] to stop' >&2\nkill -9 $$")
                                << "Press [q] to stop\nffmpeg가 신호 9(SIGKILL)로 종료되었습니다";
        QTest::newRow("terminated, log without a last newline")
            << QByteArray("printf 'Conversion failed!' >&2\nkill -15 $$")
            << "Conversion failed!\nffmpeg가 신호 15(SIGTERM)로 종료되었습니다";
        QTest::newRow("crashed") << QByteArray("kill -11 $$")
                                 << "ffmpeg가 신호 11(SIGSEGV)로 종료되었습니다";
        QTest::newRow("exit code 0, output unfinished, said over two reads")
            << QByteArray("printf 'Error writ' >&2\nsleep 0.2\n"
                          "echo 'ing trailer of out.mp4: No space left on device' >&2\nexit 0")
            << "Error writing trailer of out.mp4: No space left on device\n"
               "ffmpeg가 출력 파일을 끝까지 쓰지 못했습니다 (디스크 공간을 확인하세요)";
        QTest::newRow("exit code") << QByteArray("echo 'Invalid argument' >&2\nexit 234")
                                   << "Invalid argument\nffmpeg가 종료 코드 234로 끝났습니다";
    }
    void failedLogEndsWithHowFfmpegEnded()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, log);
        fakeFfmpeg(script);
        JobProcess process(job(), nullptr, defaultStallTimeoutMs, toolsInUse);
        QSignalSpy finished(&process, &JobProcess::finished);
        process.start();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString(), log);
    }

    // One 100 MB progress line without an end, then ordinary progress: the line is passed over
    // with only its start held, and what follows counts.
    void hugeProgressLineIsPassedOver()
    {
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg",
                                    "head -c 100000000 /dev/zero | tr '\\0' x\nprintf '\\n'\n" +
                                        block(5) + "exit 0"));
        test::resetPeakMemory();
        const qint64 idle = test::peakMemoryBytes();
        JobProcess process(job(), nullptr, defaultStallTimeoutMs, Tools::located(tools.path()));
        QSignalSpy progress(&process, &JobProcess::progress);
        QSignalSpy finished(&process, &JobProcess::finished);
        process.start();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().at(0).toInt(), 50);
        QCOMPARE(process.position(), 5.0);
        const qint64 above = test::peakMemoryBytes() - idle;
        QVERIFY2(!test::peakMemoryMeaningful || above < 64 * 1024 * 1024,
                 qPrintable(QString::number(above)));
    }

    // A job with a cue cut runs it first and the encode only after a good end; whatever ends the
    // job, the cut's file goes.
    void cueCutRunsFirstAndGoes_data()
    {
        QTest::addColumn<QByteArray>("cut");
        QTest::addColumn<QByteArray>("encode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("both end well")
            << QByteArray("exit 0") << QByteArray("exit 0") << true << "cut\njob\n"
            << "";
        QTest::newRow("the cut fails")
            << QByteArray("exit 1") << QByteArray("exit 0") << false << "cut\n"
            << "ffmpeg가 종료 코드 1로 끝났습니다";
        QTest::newRow("the encode fails")
            << QByteArray("exit 0") << QByteArray("exit 2") << false << "cut\njob\n"
            << "ffmpeg가 종료 코드 2로 끝났습니다";
        QTest::newRow("the cut is canceled")
            << QByteArray("touch '" + tools.filePath("cutting").toUtf8() + "'\nexec sleep 30")
            << QByteArray("exit 0") << false << "cut\n"
            << "인코딩을 취소해 ffmpeg를 중단했습니다";
    }
    void cueCutRunsFirstAndGoes()
    {
        QFETCH(QByteArray, cut);
        QFETCH(QByteArray, encode);
        QFETCH(bool, ok);
        QFETCH(QString, runs);
        QFETCH(QString, lastLine);
        const QString ran = tools.filePath("runs");
        const QString cutting = tools.filePath("cutting");
        QFile::remove(ran);
        QFile::remove(cutting);
        // Each run says which it is; the cut writes its file as the real one does.
        fakeFfmpeg("echo \"$1\" >> '" + ran.toUtf8() + "'\n" + "if [ \"$1\" = cut ]; then\n" +
                   "touch \"$2\"\n" + cut + "\nfi\n" + encode);
        EncodeJob j = job();
        j.cueFile = tools.filePath("cues.mkv");
        j.cueArgs = {"cut", j.cueFile};
        JobProcess process(j, nullptr, defaultStallTimeoutMs, toolsInUse);
        QSignalSpy finished(&process, &JobProcess::finished);
        process.start();
        if (cut.contains("sleep")) {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(cutting), 10000);
            process.kill();
        }
        QVERIFY(finished.size() == 1 || finished.wait(10000));
        QCOMPARE(finished.first().at(0).toBool(), ok);
        QCOMPARE(finished.first().at(1).toString().section('\n', -1), lastLine);
        QCOMPARE(QString::fromUtf8(test::readFile(ran)), runs);
        QVERIFY(!QFileInfo::exists(j.cueFile));
    }

    // A long cut that works is not called hung, though its position stands still between cues;
    // one that stops sending its blocks still is. Read at the cues' own pace (-re), the cut takes
    // twice the stall time with its position unmoved for most of it.
    void cueCutIsWatchedByItsBlocks()
    {
        const QString srt = tools.filePath("paced.srt");
        QVERIFY(test::writeFile(srt, "1\n00:00:00,000 --> 00:00:00,500\nfirst\n\n"
                                     "2\n00:00:03,500 --> 00:00:04,000\nlast\n\n"));
        EncodeJob j = job();
        j.cueFile = tools.filePath("paced.mkv");
        j.cueArgs = cueCutArgs({srt}, {"-re"}, {{0, 0, "copy"}}, 4, j.cueFile);
        // The encode reads the cut file, so it ends well only if the cut wrote it.
        j.args = {"-y",      "-hide_banner", "-nostdin", "-progress", "pipe:1", "-nostats", "-i",
                  j.cueFile, "-c",           "copy",     "-f",        "null",   "-"};
        JobProcess working(j, nullptr, 1500, toolsInUse);
        QSignalSpy stalled(&working, &JobProcess::stalled);
        QSignalSpy finished(&working, &JobProcess::finished);
        QElapsedTimer clock;
        clock.start();
        working.start();
        QVERIFY(finished.wait(30000));
        QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(stalled.size(), 0);

        fakeFfmpeg(block(1) + "exec sleep 30");
        j.cueArgs = {"cut", j.cueFile};
        JobProcess hung(j, nullptr, 300, toolsInUse);
        QSignalSpy hungStalled(&hung, &JobProcess::stalled);
        QSignalSpy hungFinished(&hung, &JobProcess::finished);
        hung.start();
        QVERIFY(hungStalled.wait(10000));
        QCOMPARE(hungStalled.first().first().toBool(), true);
        QCOMPARE(hungFinished.size(), 0);
        hung.kill();
        QCOMPARE(hungFinished.size(), 1);
        QCOMPARE(hungFinished.first().first().toBool(), false);
    }

    void canceledLogSaysSo()
    {
        fakeFfmpeg(block(1) + "exec sleep 30");
        JobProcess process(job(), nullptr, defaultStallTimeoutMs, toolsInUse);
        QSignalSpy progress(&process, &JobProcess::progress);
        QSignalSpy finished(&process, &JobProcess::finished);
        process.start();
        QVERIFY(progress.wait(10000));
        process.kill();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toString(), "인코딩을 취소해 ffmpeg를 중단했습니다");
    }

    // A file whose position stops moving is reported once, stays running, and is reported again
    // when it moves; the same position over and over is no step.
    void stallIsReportedAndNothingIsKilled()
    {
        const QString go = tools.filePath("go");
        fakeFfmpeg(block(1) + "while [ ! -e '" + go.toUtf8() + "' ]; do\n" + block(1) +
                   "sleep 0.05\ndone\n" + block(2) + "exit 0");
        JobProcess process(job(), nullptr, 300, toolsInUse);
        QSignalSpy stalled(&process, &JobProcess::stalled);
        QSignalSpy finished(&process, &JobProcess::finished);
        process.start();
        QVERIFY(stalled.wait(10000));
        QCOMPARE(stalled.first().first().toBool(), true);
        // Three more stall times pass: nothing is reported again, nothing ends.
        QTest::qWait(900);
        QCOMPARE(stalled.size(), 1);
        QCOMPARE(finished.size(), 0);
        QFile(go).open(QIODevice::WriteOnly);
        QVERIFY(finished.wait(10000));
        QCOMPARE(stalled.size(), 2);
        QCOMPARE(stalled.at(1).first().toBool(), false);
        QCOMPARE(finished.first().first().toBool(), true);
    }

    void stalledFileCanBeCanceled()
    {
        fakeFfmpeg("exec sleep 30");
        JobProcess process(job(), nullptr, 200, toolsInUse);
        QSignalSpy stalled(&process, &JobProcess::stalled);
        QSignalSpy finished(&process, &JobProcess::finished);
        process.start();
        QVERIFY(stalled.wait(10000));
        process.kill();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        // Its end clears the stall before the end is reported.
        QCOMPARE(stalled.size(), 2);
        QCOMPARE(stalled.last().first().toBool(), false);
    }

    // What a paused job does with its watch: stopped, no time counts, and a report still on its
    // way starts nothing; started again, it reports after the stall time.
    void stoppedWatchCountsNothing()
    {
        StallWatch watch(200);
        QSignalSpy stalled(&watch, &StallWatch::stalledChanged);
        watch.start();
        watch.stop();
        watch.step();
        QTest::qWait(600);
        QCOMPARE(stalled.size(), 0);
        watch.start();
        QVERIFY(stalled.wait(5000));
        QVERIFY(watch.isStalled());
        watch.stop();
        QCOMPARE(stalled.size(), 2);
        QVERIFY(!watch.isStalled());
    }
};

TOVANA_CORE_TEST_MAIN(JobProcessTest)
#include "tst_jobprocess.moc"
