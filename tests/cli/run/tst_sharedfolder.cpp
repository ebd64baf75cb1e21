// Runs that share an output folder: each writes into a private folder of its own, and what a
// killed run left there goes with the next run, while a live run's file is never touched.
#include "support/cli/clirun.h"
#include "support/core/fixtures.h"
#include "support/core/partialfiles.h"
#include "support/core/sandbox.h"

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

using namespace tovana;

namespace {

// Up-scaling to 1080p keeps ffmpeg busy long enough to meet the other run.
void startCli(QProcess &cli, const QString &workDir, const QString &input)
{
    cli.setWorkingDirectory(workDir);
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.start(test::cliExecutable(),
              {"--json", "-j", "1", "--set", "resolution=3", "-o", "out", input});
}

// The "finished" event of a run that has ended.
QJsonObject finishedEvent(QProcess &cli)
{
    for (const QJsonObject &e : test::jsonLines(cli.readAllStandardOutput())) {
        if (e.value("event") == "finished")
            return e;
    }
    return {};
}

// Whether ffmpeg decodes the whole file without an error.
bool decodesCleanly(const QString &path)
{
    QByteArray errors;
    return test::runTool("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"}, {}, &errors) ==
               0 &&
           errors.trimmed().isEmpty();
}

} // namespace

class SharedFolderTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (const char *folder : {"in1", "in2", "out"})
            QVERIFY(QDir().mkpath(dir.filePath(folder)));
        QVERIFY(test::makeClip(dir.filePath("in1/a.mp4"), 3));
        QVERIFY(QFile::copy(dir.filePath("in1/a.mp4"), dir.filePath("in2/a.mp4")));
        QVERIFY(test::makeClip(dir.filePath("short.mp4"), 0.2));
        QVERIFY(test::makeClip(dir.filePath("long.mp4"), 20));
    }
    void init()
    {
        QDir(dir.filePath("out")).removeRecursively();
        QVERIFY(QDir().mkpath(dir.filePath("out")));
    }

    // Two runs converting files of one name into one folder at the same time never write into
    // the same file: both outputs are whole, the later one under the next numbered name.
    void twoRunsNeverMeet()
    {
        QProcess first, second;
        startCli(first, dir.path(), "in1/a.mp4");
        startCli(second, dir.path(), "in2/a.mp4");
        QVERIFY(first.waitForStarted());
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(test::partialFiles(dir.filePath("out")).size(), 2, 60000);
        // Generous: the machine may be busy with much else.
        QVERIFY(first.waitForFinished(240000));
        QVERIFY(second.waitForFinished(240000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(finishedEvent(first).value("result").toString(), "converted");
        QCOMPARE(finishedEvent(second).value("result").toString(), "converted");
        QCOMPARE(QDir(dir.filePath("out"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"a.mp4", "a_2.mp4"}));
        for (const QString &output : {dir.filePath("out/a.mp4"), dir.filePath("out/a_2.mp4")})
            QVERIFY2(decodesCleanly(output), qPrintable(output));
    }

    // What a run killed with SIGKILL left goes when the next run writes into that folder; the
    // file a live run is writing there stays, and that run still converts.
    void killedRunsTemporariesGoLiveOnesStay()
    {
        QProcess live, killed;
        startCli(live, dir.path(), "long.mp4");
        QVERIFY(live.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(test::partialFiles(dir.filePath("out")).size(), 1, 60000);
        const QString livePartial = test::partialFiles(dir.filePath("out")).first();
        startCli(killed, dir.path(), "in1/a.mp4");
        QVERIFY(killed.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(test::partialFiles(dir.filePath("out")).size(), 2, 60000);
        const QString deadPartial =
            test::partialFiles(dir.filePath("out")).filter("/a.mp4").value(0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(deadPartial).size() > 0, 60000);
        QCOMPARE(::kill(pid_t(killed.processId()), SIGKILL), 0);
        QVERIFY(killed.waitForFinished(10000));
        QVERIFY(QFileInfo::exists(deadPartial)); // nothing cleaned up after it

        const test::CliResult next = test::runCli({"--json", "-o", "out", "short.mp4"}, dir.path());
        QCOMPARE(next.exitCode, 0);
        QVERIFY2(live.state() == QProcess::Running, "the live run ended before the next one");
        QVERIFY(!QFileInfo::exists(QFileInfo(deadPartial).path()));
        QVERIFY(QFileInfo::exists(livePartial));

        QVERIFY(live.waitForFinished(240000));
        QCOMPARE(live.exitCode(), 0);
        QCOMPARE(finishedEvent(live).value("result").toString(), "converted");
        QVERIFY(decodesCleanly(dir.filePath("out/long.mp4")));
        QCOMPARE(QDir(dir.filePath("out"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"long.mp4", "short.mp4"}));
    }
};

TOVANA_CORE_TEST_MAIN(SharedFolderTest)
#include "tst_sharedfolder.moc"
