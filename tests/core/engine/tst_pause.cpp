#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/queue/queue.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/pidfile.h"
#include "support/core/processes.h"
#include "support/core/sandbox.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStandardPaths>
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

    // A written file is checked beside the next encode: its row is checked at 100 % while the
    // next file starts. One at a time, one check runs beside the encode: a second written file
    // keeps its place while the first check runs. Pause stops the checks too, and cancel ends
    // them with nothing left behind.
    void checkRunsBesideTheNextEncode()
    {
        QTemporaryDir tools;
        const QString pids = tools.filePath("checks");
        // The look at a written file hangs; sources are probed by the real ffprobe.
        QVERIFY(test::writeFakeTool(tools.path(), "ffprobe",
                                    "case \"$*\" in *.tovana-part-*) echo $$ >> '" + pids.toUtf8() +
                                        "'; exec sleep 60;; esac\nexec '" +
                                        QStandardPaths::findExecutable("ffprobe").toUtf8() +
                                        "' \"$@\""));
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg",
                                    "exec '" + QStandardPaths::findExecutable("ffmpeg").toUtf8() +
                                        "' \"$@\""));
        const Tools fake = Tools::located(tools.path());
        const QString quick = dir.filePath("quick.mp4");
        QVERIFY(test::makeClip(quick, 0.5));
        const QString second = dir.filePath("second.mp4");
        QVERIFY(test::makeClip(second, 0.5));

        Queue model;
        MediaProbe probe(nullptr, 2, MediaProbe::defaultTimeoutMs, fake);
        connectProbe(&model, &probe);
        model.append(queueFilesFor(quick) + queueFilesFor(second) + queueFilesFor(input));
        QTRY_COMPARE(probe.pendingCount(), 0);
        BatchSession session(&model, &probe, nullptr, fake);
        BatchRunner *runner = session.batchRunner();
        runner->setPreviewFrames(false);
        QSignalSpy started(runner, &BatchRunner::fileStarted);
        QSignalSpy ended(runner, &BatchRunner::fileFinished);
        QSignalSpy finished(runner, &BatchRunner::finished);
        OutputOptions output;
        output.folder = dir.filePath("out-checking");
        QVERIFY(prepareOutputFolder(output).isEmpty());
        ConversionSettings settings = slowSettings();
        settings.concurrent = Concurrency::One;
        session.start(settings, output);

        QTRY_VERIFY_WITH_TIMEOUT(test::recordedPids(pids).size() == 2, 30000);
        const QList<qint64> checks = test::recordedPids(pids);
        QVERIFY(ended.isEmpty());
        for (int row : {0, 1}) {
            QCOMPARE(model.at(row).status, QueueStatus::Checking);
            QCOMPARE(model.at(row).percent, 100);
        }
        // The second check started in the same turn as the third file would have.
        QCOMPARE(started.size(), 2);
        QCOMPARE(model.at(2).status, QueueStatus::Waiting);
        const QStringList partials{model.at(0).partial, model.at(1).partial};
        for (const QString &partial : partials)
            QVERIFY(QFileInfo::exists(partial));

        session.pause();
        for (qint64 check : checks)
            QTRY_VERIFY(test::processInfo(check) && test::processInfo(check)->state == 'T');
        session.resume();
        for (qint64 check : checks)
            QTRY_VERIFY(test::processInfo(check)->state != 'T');

        session.cancel();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(model.at(0).status, QueueStatus::Canceled);
        QCOMPARE(model.at(1).status, QueueStatus::Canceled);
        QCOMPARE(model.at(2).status, QueueStatus::Waiting);
        for (qint64 check : checks)
            QTRY_VERIFY(test::processEnded(check));
        QTRY_VERIFY(ourFfmpegs().isEmpty());
        for (const QString &partial : partials)
            QVERIFY(!QFileInfo::exists(partial));
        QCOMPARE(
            QDir(output.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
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
