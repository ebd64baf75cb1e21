#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "support/core/fixtures.h"
#include "support/core/processes.h"
#include "support/core/sandbox.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// A small clip made large on the way: the encode lasts seconds while the clip is quick to make.
ConversionSettings slowSettings()
{
    ConversionSettings s;
    s.resolution = Resolution::Custom;
    s.resW = "1280";
    s.resH = "720";
    return s;
}

QList<test::ProcessInfo> ourFfmpegs()
{
    return test::childProcesses(QCoreApplication::applicationPid(), "ffmpeg");
}

// The running conversion (preview runs have no progress output).
std::optional<test::ProcessInfo> encoder()
{
    for (const test::ProcessInfo &p : ourFfmpegs()) {
        if (p.arguments.contains("-progress"))
            return p;
    }
    return std::nullopt;
}

double speedOf(const QSignalSpy &progress, int at)
{
    return progress.at(at).at(2).toString().chopped(1).toDouble();
}

} // namespace

class PauseTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString input;

    struct Batch {
        Queue model;
        MediaProbe probe;
        BatchSession session{&model, &probe};
        OutputOptions output;
    };

    void startBatch(Batch &b, const QString &out)
    {
        connectProbe(&b.model, &b.probe);
        b.model.append(queueFilesFor(input));
        QTRY_COMPARE(b.probe.pendingCount(), 0);
        b.output.folder = dir.filePath(out);
        QVERIFY(prepareOutputFolder(b.output).isEmpty());
        b.session.start(slowSettings(), b.output);
    }

private slots:
    void initTestCase()
    {
        if (!test::processesVisible())
            QSKIP("what a process does is read from /proc");
        input = dir.filePath("clip.mp4");
        QVERIFY(test::makeClip(input, 8.0));
    }

    // Paused, every ffmpeg stands still and uses no CPU; the speed after the pause is the one
    // before it, not lowered by the time it stood; resumed, the file is converted.
    void pauseStopsAndResumeGoesOn()
    {
        Batch b;
        BatchRunner *runner = b.session.batchRunner();
        QSignalSpy progress(runner, &BatchRunner::fileProgress);
        QSignalSpy paused(runner, &BatchRunner::pausedChanged);
        QSignalSpy finished(runner, &BatchRunner::finished);
        startBatch(b, "out-paused");
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 2 && progress.last().at(1).toInt() > 0, 30000);
        QVERIFY2(finished.isEmpty(), "the encode ended before it could be paused");

        b.session.pause();
        QVERIFY(b.session.isPaused());
        QCOMPARE(paused.size(), 1);
        QCOMPARE(paused.first().first().toBool(), true);
        const double speedBefore = speedOf(progress, int(progress.size()) - 1);
        QTRY_VERIFY(encoder() && encoder()->state == 'T');
        const qint64 encoderPid = encoder()->pid;
        QTest::qWait(200); // the stop has landed everywhere
        QList<test::ProcessInfo> before = ourFfmpegs();
        for (const test::ProcessInfo &p : before)
            QCOMPARE(p.state, 'T');
        const int reportsWhilePaused = int(progress.size());
        QTest::qWait(2000);
        for (const test::ProcessInfo &p : before) {
            const std::optional<test::ProcessInfo> now = test::processInfo(p.pid);
            QVERIFY(now);
            QCOMPARE(now->cpuTicks, p.cpuTicks);
        }
        QVERIFY(progress.size() <= reportsWhilePaused + 1); // at most one already on its way
        QVERIFY(b.session.isRunning());
        QCOMPARE(b.model.at(0).status, QueueStatus::Running);

        b.session.resume();
        QCOMPARE(paused.size(), 2);
        QCOMPARE(paused.last().first().toBool(), false);
        QTRY_COMPARE(test::processInfo(encoderPid)->state != 'T', true);
        const int resumedAt = int(progress.size());
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() > resumedAt + 1 || !finished.isEmpty(), 30000);
        if (progress.size() > resumedAt + 1) {
            const double speedAfter = speedOf(progress, resumedAt + 1);
            // Counting the 2 s stood still would make it a fifth of what it was or less (about a
            // second encoded before them); a busy machine shakes the rest.
            QVERIFY2(speedAfter > speedBefore * 0.4,
                     qPrintable(QString("%1 before, %2 after").arg(speedBefore).arg(speedAfter)));
        }
        QVERIFY(finished.wait(60000) || !finished.isEmpty());
        QVERIFY(finished.first().first().value<BatchSummary>().ok());
        QVERIFY(QFileInfo(dir.filePath("out-paused/clip.mp4")).size() > 0);
    }

    // Cancel works on a paused batch: ffmpeg is killed as it stands, nothing is left behind and
    // nothing is left stopped.
    void cancelWhilePaused()
    {
        Batch b;
        BatchRunner *runner = b.session.batchRunner();
        QSignalSpy progress(runner, &BatchRunner::fileProgress);
        QSignalSpy finished(runner, &BatchRunner::finished);
        startBatch(b, "out-cancel");
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 30000);
        b.session.pause();
        QTRY_VERIFY(encoder() && encoder()->state == 'T');
        const QString partial = b.model.at(0).partial;
        QVERIFY(QFileInfo::exists(partial));

        b.session.cancel();
        QCOMPARE(finished.size(), 1); // the kill's end came within cancel()
        QVERIFY(finished.first().first().value<BatchSummary>().canceled);
        QVERIFY(!b.session.isPaused());
        QCOMPARE(b.model.at(0).status, QueueStatus::Canceled);
        QTRY_VERIFY(ourFfmpegs().isEmpty()); // a paused preview run goes too
        QVERIFY(!QFileInfo::exists(partial));
        QVERIFY(!QFileInfo::exists(dir.filePath("out-cancel/clip.mp4")));
    }

    // A file whose job is made while paused starts only once resumed.
    void noFileStartsWhilePaused()
    {
        EncodeJob job;
        job.id = 1;
        job.name = "clip.mp4";
        job.input = input;
        job.output = dir.filePath("held.mp4");
        job.args = {"-y", "-i", input, "-t", "1", "-c:v", "libx264", job.output};
        BatchRunner runner;
        QSignalSpy started(&runner, &BatchRunner::fileStarted);
        QSignalSpy finished(&runner, &BatchRunner::finished);
        BatchRunner::Ready later;
        runner.start({1}, 1, [&later](quint64, BatchRunner::Ready ready) { later = ready; });
        runner.pause();
        later(job);
        QTest::qWait(300);
        QVERIFY(started.isEmpty());
        QVERIFY(runner.isRunning());
        runner.resume();
        QCOMPARE(started.size(), 1);
        QVERIFY(finished.wait(30000));
        QVERIFY(finished.first().first().value<BatchSummary>().ok());
    }
};

TOVANA_CORE_TEST_MAIN(PauseTest)
#include "tst_pause.moc"
