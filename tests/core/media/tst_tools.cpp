/*
 * Checks which ffmpeg and ffprobe paths are chosen, and whether the chosen ffmpeg counts as
 * usable. Shell scripts written to a temporary folder stand in for the tools, so an exit code, a
 * signal or a hang can be produced at will. That folder goes to Tools::located, the result goes to
 * a ToolCheck, and the check's finished signal carries the verdict. Scripts that hang note their
 * process id in a file, which the tests read back to see that the process is gone.
 */
#include "core/media/toolcheck.h"
#include "core/media/tools.h"
#include "support/core/faketool.h"
#include "support/core/pidfile.h"
#include "support/core/sandbox.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

using namespace tovana;

class ToolsTest : public QObject {
    Q_OBJECT
    QByteArray savedPath = qgetenv("PATH");

private slots:
    // Runs after each test function and each data row, so the PATH that the "nowhere" row replaces
    // does not reach the next one.
    void cleanup() { qputenv("PATH", savedPath); }

    void toolPathPrefersProgramFolder()
    {
        QTemporaryDir dir;
        // With no such file in the folder the bare name comes back, which leaves the lookup to the
        // search path.
        QCOMPARE(toolPath("ffmpeg", dir.path()), QString("ffmpeg"));
        QVERIFY(test::writeFakeTool(dir.path(), "ffmpeg", "exit 0"));
        QCOMPARE(toolPath("ffmpeg", dir.path()), QDir::toNativeSeparators(dir.filePath("ffmpeg")));
        QCOMPARE(Tools::located(dir.path()).ffmpeg, toolPath("ffmpeg", dir.path()));
        QCOMPARE(toolPath("ffprobe", dir.path()), QString("ffprobe"));
        QCOMPARE(Tools::located(dir.path()).ffprobe, QString("ffprobe"));
        // A folder of that name is no tool.
        QVERIFY(QDir(dir.path()).mkdir("ffprobe"));
        QCOMPARE(Tools::located(dir.path()).ffprobe, QString("ffprobe"));
    }

    void toolPathWithoutOverrideLooksBesideTheExecutable()
    {
        // The test binary's folder holds no ffmpeg: the search path decides.
        QCOMPARE(toolPath("ffmpeg"), QString("ffmpeg"));
        QCOMPARE(ffmpegPath(), QString("ffmpeg"));
        QCOMPARE(Tools::located().ffmpeg, QString("ffmpeg"));
    }

    // "-version" must end with exit code 0 within the deadline.
    void availability_data()
    {
        QTest::addColumn<QString>("tool"); // "real", "nowhere", or the fake's script
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("available");
        const int normal = ToolCheck::defaultTimeoutMs;
        QTest::newRow("real ffmpeg") << "real" << true << normal << true;
        QTest::newRow("exit 0") << "exit 0" << true << normal << true;
        QTest::newRow("exit 1") << "exit 1" << true << normal << false;
        QTest::newRow("cannot start") << "exit 0" << false << normal << false;
        // $$ is the shell's own process id: the script kills itself and so ends without any exit
        // code.
        QTest::newRow("killed by a signal") << "kill -9 $$" << true << normal << false;
        // It records its process id beside itself, to show it does not outlive the check.
        QTest::newRow("hangs past the deadline")
            << "echo $$ > \"$0.pid\"\nexec sleep 30" << true << 400 << false;
        QTest::newRow("none anywhere") << "nowhere" << true << normal << false;
    }
    void availability()
    {
        QFETCH(QString, tool);
        QFETCH(bool, executable);
        QFETCH(int, timeoutMs);
        QFETCH(bool, available);
        QTemporaryDir dir;
        // The folder is empty, so the bare name is looked up in a PATH that holds nothing. Without
        // this an installed ffmpeg would be found.
        if (tool == "nowhere")
            qputenv("PATH", dir.path().toLocal8Bit());
        else if (tool != "real")
            QVERIFY(test::writeFakeTool(dir.path(), "ffmpeg", tool.toUtf8(), executable));
        ToolCheck check(nullptr, timeoutMs,
                        tool == "real" ? Tools::located() : Tools::located(dir.path()));
        QSignalSpy finished(&check, &ToolCheck::finished);
        check.start();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), available);
        QTest::qWait(50); // a killed process's end is not reported again
        QCOMPARE(finished.size(), 1);
        // Only the hanging script writes this file. The check retries, since the process may take
        // a moment to vanish after the verdict.
        for (qint64 pid : test::recordedPids(dir.filePath("ffmpeg.pid")))
            QTRY_VERIFY(!test::processAlive(pid));
    }

    void checkGoneStopsItsTool()
    {
        QTemporaryDir dir;
        const QString pids = dir.filePath("pids");
        QVERIFY(test::writeFakeTool(dir.path(), "ffmpeg",
                                    "echo $$ >> '" + pids.toUtf8() + "'\nexec sleep 30"));
        auto check = std::make_unique<ToolCheck>(nullptr, ToolCheck::defaultTimeoutMs,
                                                 Tools::located(dir.path()));
        QSignalSpy finished(check.get(), &ToolCheck::finished);
        check->start();
        // The script must have noted its id before the check is destroyed, or there would be no
        // process to ask about below.
        QTRY_COMPARE(test::recordedPids(pids).size(), 1);
        check.reset();
        // Asked once, without retrying: the tool has to be gone by the time the destructor
        // returns.
        QVERIFY(!test::processAlive(test::recordedPids(pids).first()));
        QCOMPARE(finished.size(), 0);
    }
};

TOVANA_CORE_TEST_MAIN(ToolsTest)
#include "tst_tools.moc"
