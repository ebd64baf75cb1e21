/*
 * Joins a Queue to a MediaProbe through connectProbe and checks both directions: added rows are
 * probed and their results land in the right row, and removed rows are dropped from the probe's
 * work. The first test runs the real tools on small generated clips. The second uses a slow fake
 * ffprobe that notes its process id, so that rows can be removed while one probe runs and others
 * wait. Results arrive through the event loop, so the tests poll for them.
 */
#include "core/media/tools.h"
#include "core/queue/queue.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/pidfile.h"
#include "support/core/sandbox.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

class ConnectProbeTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of what the test makes
    // Shared by the tests, which is why they use different file names in it.
    QTemporaryDir dir;

    // What the probe found of a row: codec, size and length as they are shown.
    static QStringList media(const Queue &queue, int row)
    {
        const MediaInfo &info = queue.at(row).media;
        return {mediaCodecText(info), mediaResolutionText(info), mediaLengthText(info)};
    }

private slots:
    // The second test points the tools at a temporary folder that is deleted when it returns, so
    // the located ones are put back.
    void cleanup() { toolsInUse = Tools::located(); }

    void probeFillsTheMediaColumns()
    {
        const QString clip = dir.filePath("clip.mkv");
        const QString sound = dir.filePath("sound.mp4");
        const QString broken = dir.filePath("broken.mp4");
        QVERIFY(test::makeClip(clip, 2.0));
        // -vn leaves out the video, so this row has to show the audio codec, and a dash in place
        // of a resolution.
        QVERIFY(test::makeClip(sound, 1.0, {"-vn"}));
        QVERIFY(test::writeFileOfSize(broken, 4096));
        Queue model;
        MediaProbe probe(nullptr, MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                         toolsInUse);
        connectProbe(&model, &probe);
        model.append(queueFilesFor(clip) + queueFilesFor(sound) + queueFilesFor(broken));
        // Appending alone hands all three files to the probe. No event loop has run yet, so no
        // result can have arrived.
        QCOMPARE(probe.pendingCount(), 3);
        QCOMPARE(model.at(0).probe, ProbeState::Pending); // not probed yet
        QCOMPARE(model.at(0).probeError, QString());
        QTRY_COMPARE_WITH_TIMEOUT(probe.pendingCount(), 0, 20000);

        QCOMPARE(media(model, 0), (QStringList{"H.264", "160x90", "00:00:02"}));
        QCOMPARE(media(model, 1), (QStringList{"AAC", "-", "00:00:01"}));
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(model.at(row).probe, ProbeState::Probed);
            QCOMPARE(model.at(row).probeError, QString());
        }
        // A file that cannot be read ends as Failed, and its reason names the file, while the two
        // good rows are unaffected.
        QCOMPARE(model.at(2).probe, ProbeState::Failed);
        const QString reason = model.at(2).probeError;
        QVERIFY2(reason.startsWith("영상 정보를 읽을 수 없습니다: ") &&
                     reason.contains("broken.mp4"),
                 qPrintable(reason));
    }

    void removedRowsAreNoLongerProbed()
    {
        QTemporaryDir tools;
        const QByteArray pids = tools.filePath("pids").toUtf8();
        // Each start adds a line with its process id, waits 0.3 seconds and prints a stored
        // answer. The wait leaves time to remove a row in the middle of its probe.
        QVERIFY(test::writeFakeTool(tools.path(), "ffprobe",
                                    "echo $$ >> '" + pids +
                                        "'\nsleep 0.3\ncat '" TOVANA_TEST_DATA
                                        "/ffprobe/h264_aac.mp4.json'"));
        toolsInUse = Tools::located(tools.path());
        Queue model;
        // One probe at a time, so that one row is running and the others are certainly waiting.
        MediaProbe probe(nullptr, 1, MediaProbe::defaultTimeoutMs, toolsInUse);
        connectProbe(&model, &probe);
        QSignalSpy reported(&probe, &MediaProbe::finished);
        QList<QueueFile> files;
        for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) {
            QVERIFY(test::writeFileOfSize(dir.filePath(name), 1));
            files += queueFilesFor(dir.filePath(name));
        }
        const QList<quint64> ids = model.append(files);
        QTRY_COMPARE(test::recordedPids(pids).size(), 1); // a runs, b, c and d wait
        // Takes out a, whose probe is running, and b, which waits. Both must leave the probe's
        // list, and a's process must be gone on return.
        model.remove({0, 1});
        QVERIFY(!probe.isPending(ids[0]));
        QVERIFY(!probe.isPending(ids[1]));
        QVERIFY(!test::processAlive(test::recordedPids(pids).first()));
        // The first report is for c: a was stopped without reporting and b never had its turn.
        // After the removal c is row 0.
        QTRY_COMPARE(reported.size(), 1);
        QCOMPARE(reported.first().first().value<quint64>(), ids[2]);
        QCOMPARE(media(model, 0).first(), QString("H.264"));

        // The whole queue at once.
        QVERIFY(probe.isPending(ids[3]));
        // Zero means that no row had to stay. It also drops d, which was still to be reported.
        QCOMPARE(model.clear(), 0);
        QCOMPARE(probe.pendingCount(), 0);
        // Longer than the script's 0.3 seconds, so a probe of d that had survived would have
        // reported by now.
        QTest::qWait(400);
        QCOMPARE(reported.size(), 1);
    }
};

TOVANA_CORE_TEST_MAIN(ConnectProbeTest)
#include "tst_connectprobe.moc"
