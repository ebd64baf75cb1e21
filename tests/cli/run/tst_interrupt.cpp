/*
 * Interrupts a running batch with a signal and checks how it winds down. Two clips are made once
 * and copied into a folder per signal; the program converts them one after the other while the
 * test reads its JSON events as they come. Once the first file is done and the second has a
 * partial output, the signal is sent, and the remaining events, the output folder and the process
 * list are examined.
 */
#include "support/cli/clirun.h"
#include "support/core/fixtures.h"
#include "support/core/partialfiles.h"
#include "support/core/sandbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

using namespace tovana;

class InterruptTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath("cache")));
        // The first clip is over quickly; the second, a hundred times as long, is the one to be
        // caught at work.
        QVERIFY(test::makeClip(dir.filePath("cache/a.mp4"), 0.2));
        QVERIFY(test::makeClip(dir.filePath("cache/b.mp4"), 20));
    }

    // The signal comes while the second file encodes: that ffmpeg ends, its partial output goes,
    // the first file's finished output stays, and the exit status is 130.
    void signalMidBatch_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        // A closed terminal or a lost ssh session.
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalMidBatch()
    {
        QFETCH(int, signal);
        const QString w = dir.filePath(QTest::currentDataTag());
        QDir().mkpath(w + "/in");
        QVERIFY(QFile::copy(dir.filePath("cache/a.mp4"), w + "/in/a.mp4"));
        QVERIFY(QFile::copy(dir.filePath("cache/b.mp4"), w + "/in/b.mp4"));

        QProcess cli;
        cli.setWorkingDirectory(w);
        // Up-scaling to 2160p keeps ffmpeg busy long enough to be interrupted.
        cli.start(test::cliExecutable(),
                  {"--json", "-j", "1", "--set", "resolution=1", "-o", "out", "in"});
        QVERIFY(cli.waitForStarted());
        QByteArray buffer;
        QList<QJsonObject> events;
        bool firstDone = false;
        bool sent = false;
        QElapsedTimer clock;
        clock.start();
        // Ends when the signal is sent, after two minutes, or when the program ends too early; the
        // last two fail below.
        while (!sent && clock.elapsed() < 120000 && cli.state() == QProcess::Running) {
            cli.waitForReadyRead(200);
            buffer += cli.readAllStandardOutput();
            qsizetype end;
            // A read may stop in the middle of a line. Complete lines are taken off the front, and
            // the rest waits for the next read.
            while ((end = buffer.indexOf('\n')) >= 0) {
                const QJsonObject e = QJsonDocument::fromJson(buffer.left(end)).object();
                buffer.remove(0, end + 1);
                events << e;
                const bool second = e.value("id").toInt() == 2;
                if (e.value("event") == "finished" && !second)
                    firstDone = e.value("result") == "converted";
                const QStringList partials = test::partialFiles(w + "/out").filter("/b.mp4");
                // Progress alone is not enough: the partial file must exist, or its removal would
                // prove nothing. The test of "sent" keeps further buffered lines from sending a
                // second signal.
                if (firstDone && second && e.value("event") == "progress" && !partials.isEmpty() &&
                    !sent) {
                    QVERIFY(::kill(pid_t(cli.processId()), signal) == 0);
                    sent = true;
                }
            }
        }
        QVERIFY2(sent, "the second file never got under way");
        QVERIFY(cli.waitForFinished(30000));
        // The program has to handle the signal and exit by itself; dying from it would be reported
        // as CrashExit. The status is 130 for all three, not 128 plus the signal's number, which
        // for SIGTERM would be 143.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 130);
        // Added to what the loop left over, which may be the first half of a line.
        buffer += cli.readAllStandardOutput();
        for (const QByteArray &line : buffer.split('\n')) {
            if (!line.isEmpty())
                events << QJsonDocument::fromJson(line).object();
        }
        const QJsonObject summary = events.last();
        QCOMPARE(summary.value("event").toString(), "summary");
        QCOMPARE(summary.value("interrupted").toBool(), true);
        QCOMPARE(summary.value("converted").toInt(), 1);
        QCOMPARE(summary.value("canceled").toInt(), 1);
        // The canceled file still gets its finished event, directly before the summary.
        const QJsonObject last = events.at(events.size() - 2);
        QCOMPARE(last.value("event").toString(), "finished");
        QCOMPARE(last.value("result").toString(), "canceled");
        QCOMPARE(QDir(w + "/out").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"a.mp4"}));
        QCOMPARE(test::probedCodecs(w + "/out/a.mp4"), QStringList({"h264", "aac"}));
        // No ffmpeg is left running on the folder.
        QByteArray ps;
        // pgrep -f searches whole command lines and prints the ids it finds. Its status is not
        // checked, because finding nothing, the result wanted here, counts as 1.
        test::runTool("pgrep", {"-f", w + "/in/b.mp4"}, {}, &ps);
        QCOMPARE(ps, QByteArray());
    }
};

TOVANA_CORE_TEST_MAIN(InterruptTest)
#include "tst_interrupt.moc"
