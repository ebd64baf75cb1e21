/*
 * Tests how usable hardware encoders are found: a test encode runs for each hardware item, its
 * outcome is kept under the item's number, and enabledEncoderItems turns the outcomes into on/off
 * flags, with software at index 0. Some tests run the real ffmpeg, others a fake script in a
 * temporary folder that all tests of the class share and that reaches EncoderProbe through Tools.
 * A probe runs once: it reports its end with a single finished signal, or with none if it is
 * destroyed first.
 */
#include "core/command/ffmpegargs.h"
#include "core/engine/encoderprobe.h"
#include "core/media/tools.h"
#include "support/core/faketool.h"
#include "support/core/pidfile.h"
#include "support/core/sandbox.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

using namespace tovana;

namespace {

using Outcomes = QMap<int, ProbeOutcome>;
constexpr auto encoded = ProbeOutcome::Encoded;
constexpr auto failed = ProbeOutcome::Failed;
constexpr auto notStarted = ProbeOutcome::NotStarted;
constexpr auto timedOut = ProbeOutcome::TimedOut;

} // namespace

class EncoderProbeTest : public QObject {
    Q_OBJECT
    QTemporaryDir tools;
    // Read when the test object is built, before a test can change PATH; cleanup() puts it back
    // after each test function, even a failed one.
    QByteArray savedPath = qgetenv("PATH");

    // With executable false the file is there but cannot be run, which gives a failure to start
    // instead of a failed encode.
    void useFake(const QByteArray &script, bool executable = true)
    {
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", script, executable));
    }
    Tools fakeTools() const { return Tools::located(tools.path()); }

private slots:
    void cleanup() { qputenv("PATH", savedPath); }

    void probesTheH264EncoderOfEachHardwareItem()
    {
        const QMap<int, QString> expected{{1, "h264_nvenc"}, {2, "h264_qsv"}, {3, "h264_amf"}};
        QCOMPARE(hardwareEncoderItems(), expected);
        const QStringList args = encoderProbeArgs("h264_qsv");
        // Takes the option and the value after it, wherever the pair stands. The last three
        // arguments choose ffmpeg's null muxer, so the test encode leaves no file behind.
        QCOMPARE(args.mid(args.indexOf("-c:v"), 2), QStringList({"-c:v", "h264_qsv"}));
        QCOMPARE(args.mid(args.size() - 3), QStringList({"-f", "null", "-"}));
    }

    // The argument list is one the real ffmpeg accepts: the software encoder passes it, an
    // encoder ffmpeg lacks fails it.
    void realFfmpegRunsTheTestEncode_data()
    {
        QTest::addColumn<QString>("encoderName");
        QTest::addColumn<bool>("ok");
        QTest::newRow("software") << videoEncoderName(VideoCodec::H264, VideoEncoder::Software)
                                  << true;
        QTest::newRow("unknown encoder") << "h264_no_such_encoder" << false;
    }
    void realFfmpegRunsTheTestEncode()
    {
        QFETCH(QString, encoderName);
        QFETCH(bool, ok);
        QProcess p;
        p.start(ffmpegPath(), encoderProbeArgs(encoderName));
        QVERIFY(p.waitForFinished(15000));
        // An exit code means something only after a normal exit, so a crash has to count as not ok
        // whatever the code says.
        QCOMPARE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, ok);
    }

    void enabledItems_data()
    {
        QTest::addColumn<Outcomes>("outcomes");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("nothing probed yet") << Outcomes{} << QList<bool>{true, true, true, true};
        QTest::newRow("all encode") << Outcomes{{1, encoded}, {2, encoded}, {3, encoded}}
                                    << QList<bool>{true, true, true, true};
        QTest::newRow("only QSV encodes") << Outcomes{{1, failed}, {2, encoded}, {3, failed}}
                                          << QList<bool>{true, false, true, false};
        // Item 2 did not start but the others did, so ffmpeg is there and the item is disabled.
        // When no item starts, as in the next row, the outcomes say nothing about the hardware and
        // all stay enabled.
        QTest::newRow("hang and failure to start count as failure")
            << Outcomes{{1, timedOut}, {2, notStarted}, {3, encoded}}
            << QList<bool>{true, false, false, true};
        QTest::newRow("ffmpeg missing leaves all enabled")
            << Outcomes{{1, notStarted}, {2, notStarted}, {3, notStarted}}
            << QList<bool>{true, true, true, true};
        QTest::newRow("software never disabled")
            << Outcomes{{0, failed}, {1, failed}, {2, failed}, {3, failed}}
            << QList<bool>{true, false, false, false};
        // The list has two items, so keys -1 and 7 match none and only key 1 switches one off.
        QTest::newRow("outcomes beyond the items ignored")
            << Outcomes{{-1, failed}, {1, failed}, {7, failed}} << QList<bool>{true, false};
    }
    void enabledItems()
    {
        // The alias is needed here: the comma in QMap<int, ProbeOutcome> would split the macro's
        // arguments.
        QFETCH(Outcomes, outcomes);
        QFETCH(QList<bool>, enabled);
        QCOMPARE(enabledEncoderItems(int(enabled.size()), outcomes), enabled);
    }

    void runnerReportsEachItem()
    {
        useFake(test::fakeEncoderFfmpeg({"h264_nvenc", "h264_amf"}));
        EncoderProbe probe(nullptr, encoderProbeTimeoutMs, fakeTools());
        QSignalSpy done(&probe, &EncoderProbe::finished);
        QVERIFY(!probe.isDone());
        probe.start();
        QVERIFY(done.wait(15000));
        QCOMPARE(done.count(), 1);
        QVERIFY(probe.isDone());
        QCOMPARE(probe.outcomes(), (Outcomes{{1, encoded}, {2, failed}, {3, encoded}}));
        probe.start(); // once only
        // Gives a second finished signal time to arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(done.count(), 1);
    }

    void hangingTestEncodeIsGivenUpOn()
    {
        const QString pidFile = tools.filePath("pids");
        // Pids left in the shared folder by another test would be counted as this one's.
        QFile::remove(pidFile);
        // QSV encodes, NVENC hangs until the 2000 ms limit, and AMF, in neither list, fails. Only
        // the hanging run records its pid, hence one pid below.
        useFake(test::fakeEncoderFfmpeg({"h264_qsv"}, {"h264_nvenc"}, pidFile));
        EncoderProbe probe(nullptr, 2000, fakeTools());
        QSignalSpy done(&probe, &EncoderProbe::finished);
        probe.start();
        QVERIFY(done.wait(15000));
        QCOMPARE(probe.outcomes(), (Outcomes{{1, timedOut}, {2, encoded}, {3, failed}}));
        const QList<qint64> pids = test::recordedPids(pidFile);
        QCOMPARE(pids.size(), 1);
        // The killed process may still be ending when finished arrives, so its end is polled for.
        QTRY_VERIFY(!test::processAlive(pids.first()));
        QTest::qWait(50);
        QCOMPARE(done.count(), 1); // the killed process's end reports nothing more
    }

    void missingFfmpegLeavesAllEnabled_data()
    {
        QTest::addColumn<bool>("onSearchPath");
        QTest::newRow("not executable") << true;
        QTest::newRow("nowhere") << false;
    }
    void missingFfmpegLeavesAllEnabled()
    {
        QFETCH(bool, onSearchPath);
        QTemporaryDir empty;
        // Either a file that may not be run, or a PATH that leads to an empty folder so that no
        // installed ffmpeg is found instead.
        if (onSearchPath)
            useFake("exit 0", false);
        else
            qputenv("PATH", empty.path().toLocal8Bit());
        EncoderProbe probe(nullptr, encoderProbeTimeoutMs,
                           Tools::located(onSearchPath ? tools.path() : empty.path()));
        QSignalSpy done(&probe, &EncoderProbe::finished);
        probe.start();
        // A failure to start may be reported inside start() itself. The spy then holds the signal
        // already, and wait() would sit out its time waiting for another.
        QVERIFY(done.size() == 1 || done.wait(15000));
        QTest::qWait(50);
        QCOMPARE(done.size(), 1);
        QCOMPARE(probe.outcomes(), (Outcomes{{1, notStarted}, {2, notStarted}, {3, notStarted}}));
        QCOMPARE(enabledEncoderItems(4, probe.outcomes()), (QList<bool>{true, true, true, true}));
    }

    void probeGoneStopsRunningTestEncodes()
    {
        const QString pidFile = tools.filePath("pids");
        QFile::remove(pidFile);
        // The one entry makes all three H.264 encoders hang, so three pids are awaited before the
        // probe is destroyed.
        useFake(test::fakeEncoderFfmpeg({}, {"h264"}, pidFile));
        // QProcess warns when it is destroyed while its process still runs; this turns such a
        // warning into a test failure.
        QTest::failOnWarning(QRegularExpression("QProcess"));
        auto probe = std::make_unique<EncoderProbe>(nullptr, encoderProbeTimeoutMs, fakeTools());
        QSignalSpy done(probe.get(), &EncoderProbe::finished);
        probe->start();
        QTRY_COMPARE(test::recordedPids(pidFile).size(), 3);
        QVERIFY(!probe->isDone());
        probe.reset();
        // Checked without polling: the processes must be gone by the time the destructor returns.
        for (qint64 pid : test::recordedPids(pidFile))
            QVERIFY(!test::processAlive(pid));
        QCOMPARE(done.size(), 0);
    }

    // This machine has no GPU; whatever the hardware, the probe ends and software stays.
    void realFfmpegProbeEnds()
    {
        EncoderProbe probe;
        QSignalSpy done(&probe, &EncoderProbe::finished);
        probe.start();
        QVERIFY(done.wait(30000));
        QCOMPARE(probe.outcomes().size(), 3);
        QVERIFY(!probe.outcomes().values().contains(notStarted));
        QVERIFY(enabledEncoderItems(4, probe.outcomes()).at(0));
    }
};

TOVANA_CORE_TEST_MAIN(EncoderProbeTest)
#include "tst_encoderprobe.moc"
