#include "core/media/tools.h"
#include "core/queue/queuemodel.h"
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
    QTemporaryDir dir;

    QString cell(const QueueModel &model, int row, int column, int role = Qt::DisplayRole)
    {
        return model.data(model.index(row, column), role).toString();
    }

private slots:
    void cleanup() { toolsInUse = Tools::located(); }

    void probeFillsTheMediaColumns()
    {
        const QString clip = dir.filePath("clip.mkv");
        const QString sound = dir.filePath("sound.mp4");
        const QString broken = dir.filePath("broken.mp4");
        QVERIFY(test::makeClip(clip, 2.0));
        QVERIFY(test::makeClip(sound, 1.0, {"-vn"}));
        QVERIFY(test::writeFileOfSize(broken, 4096));
        QueueModel model;
        MediaProbe probe(nullptr, MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                         toolsInUse);
        connectProbe(&model, &probe);
        model.append(queueFilesFor(clip) + queueFilesFor(sound) + queueFilesFor(broken));
        QCOMPARE(probe.pendingCount(), 3);
        QCOMPARE(cell(model, 0, CodecColumn), QString("-")); // not probed yet
        QCOMPARE(cell(model, 0, CodecColumn, Qt::ToolTipRole), QString());
        QTRY_COMPARE_WITH_TIMEOUT(probe.pendingCount(), 0, 20000);

        const QStringList media[] = {
            {"H.264", "160x90", "00:00:02"}, {"AAC", "-", "00:00:01"}, {"-", "-", "-"}};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE((QStringList{cell(model, row, CodecColumn), cell(model, row, ResolutionColumn),
                                  cell(model, row, LengthColumn)}),
                     media[row]);
        }
        QCOMPARE(model.at(0).probe, ProbeState::Probed);
        QCOMPARE(cell(model, 0, LengthColumn, Qt::ToolTipRole), QString());
        const QString reason = cell(model, 2, CodecColumn, Qt::ToolTipRole);
        QVERIFY2(reason.startsWith("영상 정보를 읽을 수 없습니다: ") &&
                     reason.contains("broken.mp4"),
                 qPrintable(reason));
        QCOMPARE(cell(model, 2, ResolutionColumn, Qt::ToolTipRole), reason);
        QCOMPARE(cell(model, 2, LengthColumn, Qt::ToolTipRole), reason);
    }

    void removedRowsAreNoLongerProbed()
    {
        QTemporaryDir tools;
        const QByteArray pids = tools.filePath("pids").toUtf8();
        QVERIFY(test::writeFakeTool(tools.path(), "ffprobe",
                                    "echo $$ >> '" + pids +
                                        "'\nsleep 0.3\ncat '" TOVANA_TEST_DATA
                                        "/ffprobe/h264_aac.mp4.json'"));
        toolsInUse = Tools::located(tools.path());
        QueueModel model;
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
        model.remove({0, 1});
        QVERIFY(!probe.isPending(ids[0]));
        QVERIFY(!probe.isPending(ids[1]));
        QVERIFY(!test::processAlive(test::recordedPids(pids).first()));
        QTRY_COMPARE(reported.size(), 1);
        QCOMPARE(reported.first().first().value<quint64>(), ids[2]);
        QCOMPARE(cell(model, 0, CodecColumn), QString("H.264"));

        // The whole queue at once.
        QVERIFY(probe.isPending(ids[3]));
        QCOMPARE(model.clear(), 0);
        QCOMPARE(probe.pendingCount(), 0);
        QTest::qWait(400);
        QCOMPARE(reported.size(), 1);
    }
};

TOVANA_CORE_TEST_MAIN(ConnectProbeTest)
#include "tst_connectprobe.moc"
