#include "core/media/tools.h"
#include "support/core/batchharness.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/pidfile.h"
#include "support/core/sandbox.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace tovana;

namespace {

// A stand-in ffmpeg running `conversion`; the preview's frame grabs fail at once.
bool fakeFfmpeg(const QString &dir, const QByteArray &conversion)
{
    return test::writeFakeTool(dir, "ffmpeg",
                               "case \"$*\" in *-frames:v*) exit 1 ;; esac\n" + conversion);
}

bool recordedAlive(const QString &pidFile)
{
    const QList<qint64> pids = test::recordedPids(pidFile);
    return !pids.isEmpty() && test::processAlive(pids.last());
}

} // namespace

class StallsTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of what the test makes
    QTemporaryDir dir;

    QString tools() const { return dir.filePath("tools"); }

    QString input(const QString &name)
    {
        const QString path = dir.filePath("in/" + name);
        QDir().mkpath(QFileInfo(path).path());
        if (!test::writeFileOfSize(path, 1000))
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void init()
    {
        QDir(tools()).removeRecursively();
        QDir().mkpath(tools());
    }
    void cleanup() { toolsInUse = Tools::located(); }

    // The row says the file does not move while it does not, and says it no longer once it
    // moves again; the file is left running throughout.
    void stalledRowSaysSoUntilItMovesAgain()
    {
        const QByteArray go = dir.filePath("go").toUtf8(), stop = dir.filePath("stop").toUtf8();
        const QByteArray script = "printf 'out_time=00:00:01.000000\\nprogress=continue\\n'\n"
                                  "while [ ! -e '" +
                                  go +
                                  "' ]; do sleep 0.05; done\n"
                                  "t=2\nwhile [ ! -e '" +
                                  stop +
                                  "' ]; do\n"
                                  "  printf 'out_time=00:00:%02d.000000\\nprogress=continue\\n' "
                                  "$t; t=$((t+1)); sleep 0.05\n"
                                  "done\nexit 1";
        QVERIFY(fakeFfmpeg(tools(), script));
        toolsInUse = Tools::located(tools());
        test::BatchHarness h(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                             toolsInUse);
        h.stallTimeoutMs = 300;
        h.output.folder = dir.filePath("out");
        h.add({input("a.mp4")});
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.state(0), QString("Stalled"), 10000);
        QCOMPARE(h.model.at(0).status, QueueStatus::Running);

        QFile(QString::fromUtf8(go)).open(QIODevice::WriteOnly);
        QTRY_COMPARE_WITH_TIMEOUT(h.state(0), QString("Running"), 10000);
        QTest::qWait(600); // twice the stall time, moving all along
        QCOMPARE(h.state(0), QString("Running"));

        QFile(QString::fromUtf8(stop)).open(QIODevice::WriteOnly);
        QVERIFY(h.waitForEnd(10000));
        QCOMPARE(h.state(0), QString("Failed"));
    }

    // Standing still while paused is no stall; after the pause the full stall time counts again.
    void pausedFileIsNotStalled()
    {
        QVERIFY(fakeFfmpeg(tools(), "printf 'out_time=00:00:01.000000\\nprogress=continue\\n'\n"
                                    "exec sleep 30"));
        toolsInUse = Tools::located(tools());
        test::BatchHarness h(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                             toolsInUse);
        h.stallTimeoutMs = 1500;
        h.output.folder = dir.filePath("out");
        const QList<quint64> ids = h.add({input("a.mp4")});
        QVERIFY(h.start());
        QTRY_VERIFY_WITH_TIMEOUT(h.percents.contains(ids.first()), 10000);
        h.session()->pause();
        QVERIFY(h.session()->isPaused());
        QTest::qWait(2500);
        QCOMPARE(h.state(0), QString("Running"));

        h.session()->resume();
        QTRY_COMPARE_WITH_TIMEOUT(h.state(0), QString("Stalled"), 10000);
        h.session()->cancel();
        QVERIFY(h.waitForEnd(10000));
    }

    // Nothing ends a stalled file but the user: it runs on until cancelled.
    void stalledFileRunsUntilCanceled()
    {
        const QString pid = dir.filePath("ffmpeg.pid");
        QVERIFY(fakeFfmpeg(tools(), "echo $$ > '" + pid.toUtf8() + "'\nexec sleep 30"));
        toolsInUse = Tools::located(tools());
        test::BatchHarness h(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                             toolsInUse);
        h.stallTimeoutMs = 300;
        h.output.folder = dir.filePath("out");
        h.add({input("a.mp4")});
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.state(0), QString("Stalled"), 10000);
        QTest::qWait(1000);
        QVERIFY(recordedAlive(pid));
        QCOMPARE(h.state(0), QString("Stalled"));

        h.session()->cancel();
        QVERIFY(h.waitForEnd(10000));
        QVERIFY(!recordedAlive(pid));
        QCOMPARE(h.state(0), QString("Canceled"));
        QVERIFY(h.failureLog(0).endsWith("인코딩을 취소해 ffmpeg를 중단했습니다"));
    }

    // A probe that never answers holds nothing: the event loop runs on, the probe is ended at its
    // deadline and the file converts all the same, its length unknown.
    void hangingProbeEndsAtItsDeadlineAndTheFileStillConverts()
    {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        QVERIFY(!ffmpeg.isEmpty());
        const QString pid = dir.filePath("ffprobe.pid");
        const QString clip = dir.filePath("in/clip.mkv");
        // The source's probe hangs; the written output is looked at by the real one.
        QVERIFY(test::writeFakeTool(tools(), "ffprobe",
                                    "for x; do [ \"$x\" = '" + clip.toUtf8() +
                                        "' ] && echo $$ > '" + pid.toUtf8() +
                                        "' && exec sleep 30; done\nexec ffprobe \"$@\""));
        QVERIFY(test::writeFakeTool(tools(), "ffmpeg", "exec '" + ffmpeg.toUtf8() + "' \"$@\""));
        toolsInUse = Tools::located(tools());
        QDir().mkpath(dir.filePath("in"));
        QVERIFY(test::makeClip(clip));

        test::BatchHarness h(2, 1500, toolsInUse);
        h.output.folder = dir.filePath("out");
        const QList<quint64> ids = h.add({clip});
        bool loopRan = false;
        QTimer::singleShot(100, [&] { loopRan = h.probe.isPending(ids.first()); });
        QVERIFY(h.start());
        QVERIFY(h.waitForEnd(60000));

        QVERIFY(loopRan);
        QVERIFY(!recordedAlive(pid));
        QCOMPARE(h.model.at(0).probe, ProbeState::Failed);
        QCOMPARE(h.model.at(0).probeError, "영상 정보를 읽는 시간이 초과되었습니다.");
        QCOMPARE(h.model.at(0).status, QueueStatus::Done);
        QVERIFY(QFileInfo(dir.filePath("out/clip.mp4")).size() > 0);
        // Of unknown length, the file shows no percentage until it is done.
        QVERIFY(!h.percents.value(ids.first()).isEmpty());
        for (int percent : h.percents.value(ids.first()))
            QCOMPARE(percent, 0);
    }
};

TOVANA_CORE_TEST_MAIN(StallsTest)
#include "tst_stalls.moc"
