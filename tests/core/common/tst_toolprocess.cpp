/*
 * Runs small shell scripts through ToolProcess to check how a run's end is reported: which
 * ToolEnd, how often and when relative to the call that caused it. Scripts that would go on
 * running append their process id to a shared file, so a test can wait until they have started and
 * later make sure that they are gone. Further tests cover suspending under a deadline, and
 * streamed output with a shortened log.
 */
#include "core/common/toolprocess.h"
#include "support/core/faketool.h"
#include "support/core/pidfile.h"
#include "support/core/processes.h"
#include "support/core/sandbox.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

// Lets a QVariant hold a ToolEnd, which the test table's column and the spy's recorded signal
// arguments both rely on.
Q_DECLARE_METATYPE(tovana::ToolEnd)

class ToolProcessTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Writes a script named after the current data row and returns its path, or an empty path when
    // writing fails. Tests without rows all share one name, so a second call replaces the first
    // script.
    QString tool(const QByteArray &body)
    {
        const QString name = QStringLiteral("tool-%1").arg(QTest::currentDataTag());
        if (!test::writeFakeTool(dir.path(), name, body))
            return {};
        return dir.filePath(name);
    }
    QString pids() const { return dir.filePath(QStringLiteral("pids")); }

private slots:
    // Runs before every test and every data row. The scripts append to the file, so ids left from
    // an earlier run would spoil the counts the tests wait for.
    void init() { QFile::remove(pids()); }

    // How a run ends, reported once; a run ended by its deadline or its cap is gone by then.
    void ends_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<ToolEnd>("end");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        const qint64 normal = ToolProcess::defaultOutputCap;
        // $$ is the shell's own id. The scripts go on with exec, which keeps that id for sleep or
        // yes, so the recorded id is that of the program that has to disappear.
        const QByteArray record = "echo $$ >> '" + pids().toUtf8() + "'\n";
        QTest::newRow("exits") << QByteArray("printf 'a\\nb'\nexit 3") << 0 << normal
                               << ToolEnd::Exited << 3 << QByteArray("a\nb");
        // For a crash the second signal argument is the signal's number, here 9.
        QTest::newRow("killed by a signal")
            << QByteArray("kill -9 $$") << 0 << normal << ToolEnd::Crashed << 9 << QByteArray();
        QTest::newRow("past its deadline")
            << record + "exec sleep 30" << 300 << normal << ToolEnd::TimedOut << -1 << QByteArray();
        QTest::newRow("writes past the cap") << record + "exec yes" << 0 << qint64(1000)
                                             << ToolEnd::TooMuchData << -1 << QByteArray();
        // Output as long as the cap is still a normal end; only more than that stops the run.
        QTest::newRow("exactly the cap") << QByteArray("printf 1234567890") << 0 << qint64(10)
                                         << ToolEnd::Exited << 0 << QByteArray("1234567890");
    }
    void ends()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, deadlineMs);
        QFETCH(qint64, cap);
        QFETCH(ToolEnd, end);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        ToolProcess process;
        process.setDeadline(deadlineMs);
        process.setOutputCap(cap);
        QSignalSpy finished(&process, &ToolProcess::finished);
        process.start(tool(script), {});
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().at(0).value<ToolEnd>(), end);
        // The exit code means nothing for a run that was stopped by its deadline or cap, so the -1
        // in those rows is a filler.
        if (end != ToolEnd::TimedOut && end != ToolEnd::TooMuchData)
            QCOMPARE(finished.first().at(1).toInt(), exitCode);
        if (end == ToolEnd::Exited)
            QCOMPARE(process.output(), output);
        QVERIFY(!process.isRunning());
        for (qint64 pid : test::recordedPids(pids()))
            QTRY_VERIFY(test::processEnded(pid));
        // Gives a wrongly repeated signal time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
    }

    // A program that cannot start is reported from the event loop, never inside start().
    void notStartedComesLater()
    {
        ToolProcess process;
        QSignalSpy finished(&process, &ToolProcess::finished);
        process.start(dir.filePath(QStringLiteral("nothing-here")), {});
        // No event loop has run since start(), so a report made inside the call would already be
        // counted here.
        QCOMPARE(finished.size(), 0);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(0).value<ToolEnd>(), ToolEnd::NotStarted);
    }

    // kill() reports the end before it returns; discard() and the destructor report nothing.
    void killAndDiscard()
    {
        const QString sleeper = tool("echo $$ >> '" + pids().toUtf8() + "'\nexec sleep 30");
        ToolProcess killed;
        QSignalSpy killedEnd(&killed, &ToolProcess::finished);
        killed.start(sleeper, {});
        // Waits until the script has really begun; killed earlier, it might leave no id to check.
        QTRY_COMPARE(test::recordedPids(pids()).size(), 1);
        killed.kill();
        // Nothing between kill() and this line handles events, so the signal must have been sent
        // during the call.
        QCOMPARE(killedEnd.size(), 1);
        QCOMPARE(killedEnd.first().at(0).value<ToolEnd>(), ToolEnd::Crashed);

        auto discarded = std::make_unique<ToolProcess>();
        QSignalSpy discardedEnd(discarded.get(), &ToolProcess::finished);
        discarded->start(sleeper, {});
        // The id file now holds the killed run's id as well, hence two.
        QTRY_COMPARE(test::recordedPids(pids()).size(), 2);
        discarded.reset();
        QCOMPARE(discardedEnd.size(), 0);
        for (qint64 pid : test::recordedPids(pids()))
            QTRY_VERIFY(test::processEnded(pid));
    }

    // A stopped process is not past its deadline: the time it stood still does not count, and
    // once it goes on the rest of the deadline runs out as before.
    void deadlineWaitsWhileSuspended()
    {
        ToolProcess process;
        process.setDeadline(400);
        QSignalSpy finished(&process, &ToolProcess::finished);
        process.start(tool("echo $$ >> '" + pids().toUtf8() + "'\nexec sleep 30"), {});
        QTRY_COMPARE(test::recordedPids(pids()).size(), 1);
        QVERIFY(process.suspend());
        // 1200 ms is three times the deadline, so a clock that kept counting during the stop would
        // have ended the run here.
        QVERIFY(!finished.wait(1200));
        QVERIFY(process.isRunning());
        QVERIFY(process.resume());
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(0).value<ToolEnd>(), ToolEnd::TimedOut);
        QTRY_VERIFY(test::processEnded(test::recordedPids(pids()).first()));
    }

    // Streamed output arrives whole and in order, the log's tail keeps its last bytes.
    void streamAndLogTail()
    {
        ToolProcess process;
        process.setOutput(ToolProcess::Output::Stream);
        // The log line ends in a line break, so its last five bytes are "line" and that break.
        process.setLogTailBytes(5);
        QByteArray streamed;
        connect(&process, &ToolProcess::outputArrived,
                [&streamed](const QByteArray &bytes) { streamed += bytes; });
        QSignalSpy finished(&process, &ToolProcess::finished);
        process.start(tool("seq 1 20000\necho 'a long log line' >&2\nexit 0"), {});
        QVERIFY(finished.wait(20000));
        QByteArray expected;
        // The numbers with their line breaks come to 108894 bytes, more than the usual 64 KiB pipe
        // buffer on Linux, so they cannot all arrive in one piece.
        for (int i = 1; i <= 20000; ++i)
            expected += QByteArray::number(i) + '\n';
        QCOMPARE(streamed, expected);
        // Streamed bytes go out through outputArrived and are not collected as well.
        QCOMPARE(process.output(), QByteArray());
        QCOMPARE(process.logTail(), QByteArray("line\n"));
    }
};

TOVANA_CORE_TEST_MAIN(ToolProcessTest)
#include "tst_toolprocess.moc"
