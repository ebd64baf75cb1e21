#include "core/engine/batchsession.h"
#include "core/media/mediaprobe.h"
#include "core/media/tools.h"
#include "core/queue/queuemodel.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

using namespace tovana;

namespace {

bool processAlive(const QString &pidFile)
{
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 pid = f.readAll().trimmed().toLongLong();
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// A queue with its probe and one batch over it, as the window composes them.
struct Batch {
    explicit Batch(int probeTimeoutMs = MediaProbe::defaultTimeoutMs)
        : probe(nullptr, 2, probeTimeoutMs), session(&model, &probe)
    {
        connectProbe(&model, &probe);
        session.batchRunner()->setStallTimeout(300);
    }
    bool start(const QString &outputFolder)
    {
        output.folder = outputFolder;
        if (!prepareOutputFolder(output).isEmpty())
            return false;
        session.start(ConversionSettings(), output);
        return true;
    }
    QString status() const { return model.data(model.index(0, StatusColumn)).toString(); }
    QVariant statusRole(int role) const { return model.data(model.index(0, StatusColumn), role); }

    QueueModel model;
    MediaProbe probe;
    BatchSession session;
    OutputOptions output;
};

// A stand-in ffmpeg running `conversion`; the preview's frame grabs fail at once.
bool fakeFfmpeg(const QString &dir, const QByteArray &conversion)
{
    return test::writeFakeTool(dir, "ffmpeg",
                               "case \"$*\" in *-frames:v*) exit 1 ;; esac\n" + conversion);
}

} // namespace

class StallsTest : public QObject {
    Q_OBJECT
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
    void cleanup() { setToolDirectory({}); }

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
        setToolDirectory(tools());
        Batch batch;
        batch.model.append(queueFilesFor(input("a.mp4")));
        QVERIFY(batch.start(dir.filePath("out")));
        QTRY_COMPARE_WITH_TIMEOUT(batch.status(), QString("응답 없음"), 10000);
        QCOMPARE(Tone(batch.statusRole(ToneRole).toInt()), Tone::Bad);
        QCOMPARE(batch.statusRole(Qt::ToolTipRole).toString(),
                 "ffmpeg의 진행이 멈췄습니다. 계속 기다리거나 인코딩을 취소할 수 있습니다.");
        QCOMPARE(batch.model.at(0).status, QueueStatus::Running);

        QFile(QString::fromUtf8(go)).open(QIODevice::WriteOnly);
        QTRY_COMPARE_WITH_TIMEOUT(batch.status(), QString("인코딩"), 10000);
        QCOMPARE(Tone(batch.statusRole(ToneRole).toInt()), Tone::Plain);
        QVERIFY(batch.statusRole(Qt::ToolTipRole).isNull());
        QTest::qWait(600); // twice the stall time, moving all along
        QCOMPARE(batch.status(), QString("인코딩"));

        QSignalSpy finished(batch.session.batchRunner(), &BatchRunner::finished);
        QFile(QString::fromUtf8(stop)).open(QIODevice::WriteOnly);
        QVERIFY(finished.wait(10000));
        QCOMPARE(batch.status(), QString("실패"));
    }

    // Nothing ends a stalled file but the user: it runs on until cancelled.
    void stalledFileRunsUntilCanceled()
    {
        const QString pid = dir.filePath("ffmpeg.pid");
        QVERIFY(fakeFfmpeg(tools(), "echo $$ > '" + pid.toUtf8() + "'\nexec sleep 30"));
        setToolDirectory(tools());
        Batch batch;
        batch.model.append(queueFilesFor(input("a.mp4")));
        QVERIFY(batch.start(dir.filePath("out")));
        QTRY_COMPARE_WITH_TIMEOUT(batch.status(), QString("응답 없음"), 10000);
        QTest::qWait(1000);
        QVERIFY(processAlive(pid));
        QCOMPARE(batch.status(), QString("응답 없음"));

        QSignalSpy finished(batch.session.batchRunner(), &BatchRunner::finished);
        batch.session.cancel();
        QVERIFY(finished.size() == 1 || finished.wait(10000));
        QVERIFY(!processAlive(pid));
        QCOMPARE(batch.status(), QString("실패"));
        QCOMPARE(Tone(batch.statusRole(ToneRole).toInt()), Tone::Bad);
        QVERIFY(batch.model.at(0).failureLog.endsWith("인코딩을 취소해 ffmpeg를 중단했습니다"));
    }

    // A probe that never answers holds nothing: the event loop runs on, the probe is ended at its
    // deadline and the file converts all the same, its length unknown.
    void hangingProbeEndsAtItsDeadlineAndTheFileStillConverts()
    {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        QVERIFY(!ffmpeg.isEmpty());
        const QString pid = dir.filePath("ffprobe.pid");
        QVERIFY(test::writeFakeTool(tools(), "ffprobe",
                                    "echo $$ > '" + pid.toUtf8() + "'\nexec sleep 30"));
        QVERIFY(test::writeFakeTool(tools(), "ffmpeg", "exec '" + ffmpeg.toUtf8() + "' \"$@\""));
        setToolDirectory(tools());
        const QString clip = dir.filePath("in/clip.mkv");
        QDir().mkpath(dir.filePath("in"));
        QVERIFY(test::makeClip(clip));

        Batch batch(1500);
        QSignalSpy probed(&batch.probe, &MediaProbe::finished);
        batch.model.append(queueFilesFor(clip));
        bool loopRan = false;
        QTimer::singleShot(100, [&] { loopRan = probed.isEmpty(); });
        QSignalSpy progress(batch.session.batchRunner(), &BatchRunner::fileProgress);
        QSignalSpy finished(batch.session.batchRunner(), &BatchRunner::finished);
        QVERIFY(batch.start(dir.filePath("out")));
        QVERIFY(finished.wait(60000));

        QVERIFY(loopRan);
        QCOMPARE(probed.size(), 1);
        QVERIFY(!processAlive(pid));
        QCOMPARE(batch.model.at(0).probe, ProbeState::Failed);
        QCOMPARE(batch.model.at(0).probeError, "영상 정보를 읽는 시간이 초과되었습니다.");
        QCOMPARE(batch.model.at(0).status, QueueStatus::Done);
        QVERIFY(QFileInfo(dir.filePath("out/clip.mp4")).size() > 0);
        // Of unknown length, the file shows no percentage until it is done.
        QVERIFY(!progress.isEmpty());
        for (const QList<QVariant> &report : std::as_const(progress))
            QCOMPARE(report.at(1).toInt(), 0);
    }
};

TOVANA_CORE_TEST_MAIN(StallsTest)
#include "tst_stalls.moc"
