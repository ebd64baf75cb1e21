/*
 * Checks which hardware encoders a short test encode finds usable, and how the main window's
 * encoder list reflects that. The lower tests call the argument builder, the rule that turns
 * outcomes into enabled items, and EncoderProbe on its own; the window tests start a MainWindow
 * and wait for the probe it owns. A fake ffmpeg chooses its behaviour by the encoder name in its
 * arguments, and hanging ones record their process ids so that a test can see them die. The tool
 * directory and PATH are shared by the whole process, so cleanup() resets both after each test.
 */
#include "app/mainwindow.h"
#include "engine/encoderprobe.h"
#include "engine/tools.h"
#include "faketool.h"
#include "settings/ffmpegargs.h"
#include "support/sandbox.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <memory>
#include <signal.h>

using namespace tovana;

namespace {

using Outcomes = QMap<int, ProbeOutcome>;
constexpr auto encoded = ProbeOutcome::Encoded;
constexpr auto failed = ProbeOutcome::Failed;
constexpr auto notStarted = ProbeOutcome::NotStarted;
constexpr auto timedOut = ProbeOutcome::TimedOut;

// A stand-in ffmpeg: the encoders named in `working` encode, those in `hanging` never finish
// (each records its process id first), every other one fails as a missing GPU does.
QByteArray fakeFfmpeg(const QStringList &working, const QStringList &hanging = {},
                      const QString &pidFile = {})
{
    // All arguments are joined and matched as one string, so a name may stand anywhere in them and
    // a shared part such as "h264" matches several encoders. The first match wins, so working
    // names go before hanging ones.
    QByteArray script = "case \"$*\" in\n";
    for (const QString &name : working)
        script += "  *" + name.toLatin1() + "*) exit 0 ;;\n";
    // exec keeps the process id, so the id written by the shell is also that of the sleep which
    // the probe has to kill.
    for (const QString &name : hanging)
        script += "  *" + name.toLatin1() + "*) echo $$ >> '" + pidFile.toLocal8Bit() +
                  "'; exec sleep 30 ;;\n";
    return script + "esac\necho 'Cannot load libcuda.so.1' >&2\nexit 1";
}

QComboBox *encoderCombo(MainWindow &w)
{
    return w.findChild<QComboBox *>(QStringLiteral("encoder"));
}

QList<bool> itemsEnabled(MainWindow &w)
{
    auto *model = qobject_cast<QStandardItemModel *>(encoderCombo(w)->model());
    QList<bool> enabled;
    for (int row = 0; row < model->rowCount(); ++row)
        enabled << model->item(row)->isEnabled();
    return enabled;
}

// The window's probe once it has all its outcomes.
EncoderProbe *finishedProbe(MainWindow &w, int timeoutMs = 15000)
{
    EncoderProbe *probe = nullptr;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Looked up afresh on each pass, so a probe the window creates late is found too. The wait
        // below runs the event loop, which the probe needs to get on.
        probe = w.findChild<EncoderProbe *>();
        if (probe && probe->isDone())
            return probe;
        QTest::qWait(10);
    }
    return nullptr;
}

QList<qint64> recordedPids(const QString &pidFile)
{
    QFile f(pidFile);
    QList<qint64> pids;
    // No file yet means no ids, so a test can poll this before the first script has run.
    if (!f.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            pids << line.trimmed().toLongLong();
    }
    return pids;
}

// Signal 0 is not delivered; it only tests that the process exists. A killed process still counts
// as alive until its parent has collected it.
bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

} // namespace

class EncoderProbeTest : public QObject {
    Q_OBJECT
    QTemporaryDir tools;
    QByteArray savedPath = qgetenv("PATH");

    void useFake(const QByteArray &script, bool executable = true)
    {
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", script, executable));
        setToolDirectory(tools.path());
    }

private slots:
    void init() { test::clearSettings(); }
    void cleanup()
    {
        setToolDirectory({});
        qputenv("PATH", savedPath);
    }

    void probesTheH264EncoderOfEachHardwareItem()
    {
        const QMap<int, QString> expected{{1, "h264_nvenc"}, {2, "h264_qsv"}, {3, "h264_amf"}};
        QCOMPARE(hardwareEncoderItems(), expected);
        const QStringList args = encoderProbeArgs("h264_qsv");
        QCOMPARE(args.mid(args.indexOf("-c:v"), 2), QStringList({"-c:v", "h264_qsv"}));
        // The null format discards the result, so the test encode writes no file.
        QCOMPARE(args.mid(args.size() - 3), QStringList({"-f", "null", "-"}));
    }

    // The argument list is one the real ffmpeg accepts: the software encoder passes it, an
    // encoder ffmpeg lacks fails it.
    void realFfmpegRunsTheTestEncode_data()
    {
        QTest::addColumn<QString>("encoderName");
        QTest::addColumn<bool>("ok");
        QTest::newRow("software") << videoEncoderName(0, 0) << true;
        QTest::newRow("unknown encoder") << "h264_no_such_encoder" << false;
    }
    void realFfmpegRunsTheTestEncode()
    {
        QFETCH(QString, encoderName);
        QFETCH(bool, ok);
        QProcess p;
        p.start(ffmpegPath(), encoderProbeArgs(encoderName));
        // Also false when ffmpeg cannot be started, so the "unknown encoder" row cannot pass
        // merely because there is no ffmpeg.
        QVERIFY(p.waitForFinished(15000));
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
        // One item encoded, so ffmpeg itself works, and an item that hung or did not start is
        // disabled like a failed one.
        QTest::newRow("hang and failure to start count as failure")
            << Outcomes{{1, timedOut}, {2, notStarted}, {3, encoded}}
            << QList<bool>{true, false, false, true};
        // When nothing started, the outcomes tell nothing about the hardware, so no item is
        // disabled. Compare the next row, where real failures disable all three.
        QTest::newRow("ffmpeg missing leaves all enabled")
            << Outcomes{{1, notStarted}, {2, notStarted}, {3, notStarted}}
            << QList<bool>{true, true, true, true};
        QTest::newRow("software never disabled")
            << Outcomes{{0, failed}, {1, failed}, {2, failed}, {3, failed}}
            << QList<bool>{true, false, false, false};
        QTest::newRow("outcomes beyond the items ignored")
            << Outcomes{{-1, failed}, {1, failed}, {7, failed}} << QList<bool>{true, false};
    }
    void enabledItems()
    {
        QFETCH(Outcomes, outcomes);
        QFETCH(QList<bool>, enabled);
        // The expected list also sets the item count. In the last row it is 2, so keys -1 and 7
        // fall outside and only item 1 is disabled.
        QCOMPARE(enabledEncoderItems(int(enabled.size()), outcomes), enabled);
    }

    void runnerReportsEachItem()
    {
        useFake(fakeFfmpeg({"h264_nvenc", "h264_amf"}));
        EncoderProbe probe;
        QSignalSpy done(&probe, &EncoderProbe::finished);
        probe.start();
        // wait() sees only signals that come while it runs, so finished() has to arrive through
        // the event loop and not from inside start().
        QVERIFY(done.wait(15000));
        QCOMPARE(done.count(), 1);
        QVERIFY(probe.isDone());
        QCOMPARE(probe.outcomes(), (Outcomes{{1, encoded}, {2, failed}, {3, encoded}}));
    }

    void hangingTestEncodeIsGivenUpOn()
    {
        const QString pidFile = tools.filePath("pids");
        QFile::remove(pidFile);
        useFake(fakeFfmpeg({"h264_qsv"}, {"h264_nvenc"}, pidFile));
        // Two seconds is far below the script's 30-second sleep, but leaves the shell time to
        // record its id and the other two encoders time to exit.
        EncoderProbe probe(nullptr, 2000);
        QSignalSpy done(&probe, &EncoderProbe::finished);
        probe.start();
        QVERIFY(done.wait(15000));
        QCOMPARE(probe.outcomes(), (Outcomes{{1, timedOut}, {2, encoded}, {3, failed}}));
        const QList<qint64> pids = recordedPids(pidFile);
        QCOMPARE(pids.size(), 1);
        QTRY_VERIFY(!processAlive(pids.first()));
        QTest::qWait(50);
        QCOMPARE(done.count(), 1); // the killed process's end reports nothing more
    }

    void windowDisablesFailingItems()
    {
        useFake(fakeFfmpeg({"h264_qsv"}));
        MainWindow w;
        w.show();
        // Selects h264_nvenc, which this script fails, before finishedProbe() lets the outcomes
        // in. The item ends up disabled but still selected.
        encoderCombo(w)->setCurrentIndex(1);
        QVERIFY(finishedProbe(w));
        QCOMPARE(itemsEnabled(w), (QList<bool>{true, false, true, false}));
        QCOMPARE(encoderCombo(w)->currentIndex(), 1); // a stored choice is not changed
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
        if (onSearchPath) {
            useFake("exit 0", false);
        } else {
            // This folder is deleted when the block ends, so the tool directory and PATH then name
            // a path that is gone, which offers no ffmpeg either.
            QTemporaryDir empty;
            setToolDirectory(empty.path());
            qputenv("PATH", empty.path().toLocal8Bit());
        }
        MainWindow w;
        w.show();
        EncoderProbe *probe = finishedProbe(w);
        QVERIFY(probe);
        QCOMPARE(probe->outcomes(), (Outcomes{{1, notStarted}, {2, notStarted}, {3, notStarted}}));
        QCOMPARE(itemsEnabled(w), (QList<bool>{true, true, true, true}));
    }

    void closingTheWindowStopsRunningProbes()
    {
        const QString pidFile = tools.filePath("pids");
        QFile::remove(pidFile);
        useFake(fakeFfmpeg({}, {"h264"}, pidFile));
        // QProcess warns when it is destroyed while its process still runs; this turns such a
        // warning into a failure.
        QTest::failOnWarning(QRegularExpression("QProcess"));
        auto w = std::make_unique<MainWindow>();
        w->show();
        // Waits for all three ids, so that the window is destroyed after every test encode has
        // begun.
        QTRY_COMPARE(recordedPids(pidFile).size(), 3);
        QVERIFY(!w->findChild<EncoderProbe *>()->isDone());
        w.reset();
        // Checked without retrying: the processes must be dead and collected by the time the
        // window's destructor returns.
        for (qint64 pid : recordedPids(pidFile))
            QVERIFY(!processAlive(pid));
    }

    // This machine has no GPU; whatever the hardware, the probe ends and software stays.
    void realFfmpegProbeEnds()
    {
        MainWindow w;
        w.show();
        EncoderProbe *probe = finishedProbe(w, 30000);
        QVERIFY(probe);
        QCOMPARE(probe->outcomes().size(), 3);
        // Failures and timeouts are accepted here, but ffmpeg must have started for each item.
        QVERIFY(!probe->outcomes().values().contains(notStarted));
        QVERIFY(itemsEnabled(w).at(0));
    }
};

TOVANA_TEST_MAIN(EncoderProbeTest)
#include "tst_encoderprobe.moc"
