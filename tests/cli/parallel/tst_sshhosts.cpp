#include "support/cli/clirun.h"
#include "support/cli/sshhost.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// The README's recipe, with the hosts' working folder in the test folder.
QStringList recipe(const QString &remote)
{
    return {"--will-cite",
            "--sshloginfile",
            "HOSTS",
            "--filter-hosts",
            "--retries",
            "3",
            "--colsep",
            "\\t",
            "--workdir",
            remote,
            "--transferfile",
            "{1}",
            "--transferfile",
            "{2}",
            "--return",
            "{3}",
            "--cleanup",
            "eval",
            "{4}"};
}

double duration(const QString &file)
{
    QByteArray out;
    test::runTool(
        "ffprobe",
        {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", file}, {},
        &out);
    return out.trimmed().toDouble();
}

} // namespace

// GNU parallel spreads the printed table over machines: every input goes to a host, is
// converted there under parallel's working folder, and its output comes back. A host is a real
// sshd on this machine, whose working folder is a separate one. Where CI runs, sshd and the
// tools are set up: a host that does not start fails the test.
class SshHostsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Prints the table of `clips` (name and length) in `local`, then runs it through the hosts.
    QString runFarm(const QString &local, const QStringList &hostLines, QStringList *outputs)
    {
        QFile hosts(local + "/HOSTS");
        if (!hosts.open(QIODevice::WriteOnly))
            return "cannot write HOSTS";
        hosts.write(hostLines.join('\n').toUtf8() + '\n');
        hosts.close();
        const auto printed =
            test::runCli({"--print-table", "--preset", "hq", "-o", "out", "clips"}, local);
        if (printed.exitCode != 0)
            return "print-table: " + printed.errText();
        QFile table(local + "/jobs.tsv");
        if (!table.open(QIODevice::WriteOnly))
            return "cannot write jobs.tsv";
        table.write(printed.out);
        table.close();
        for (const QString &line : printed.outText().split('\n', Qt::SkipEmptyParts))
            *outputs << line.section('\t', 2, 2);

        const QString remote = local + "-remote";
        QDir().mkpath(remote);
        QProcess parallel;
        parallel.setWorkingDirectory(local);
        parallel.setStandardInputFile(local + "/jobs.tsv");
        parallel.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RSYNC_OLD_ARGS", "1");
        parallel.setProcessEnvironment(env);
        parallel.start("parallel", recipe(remote));
        if (!parallel.waitForFinished(240000))
            return "parallel did not end";
        const QString log = QString::fromUtf8(parallel.readAll());
        if (parallel.exitStatus() != QProcess::NormalExit || parallel.exitCode() != 0)
            return QStringLiteral("parallel ended with %1:\n%2").arg(parallel.exitCode()).arg(log);
        // The hosts keep nothing of the batch.
        QStringList left;
        for (QDirIterator it(remote, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            left << it.next();
        return left.isEmpty() ? QString() : "left on a host: " + left.join(", ");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (const char *tool : {"parallel", "rsync"})
            QVERIFY2(!test::findTool(tool).isEmpty(),
                     qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps.sh "
                                               "--tests installs it)")
                                    .arg(tool)));
    }

    void threeClipsThroughAHost()
    {
        test::SshTestHost host(dir.filePath("ssh"));
        const QString why = host.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));

        const QString local = dir.filePath("local");
        QDir().mkpath(local + "/clips");
        QVERIFY(test::makeClip(local + "/clips/a.mp4", 1.0));
        QVERIFY(test::writeSrt(local + "/clips/a.srt"));
        QVERIFY(test::makeClip(local + "/clips/b c.mov", 1.5));
        QVERIFY(test::makeClip(local + "/clips/한글's.mkv", 0.5));
        QStringList outputs;
        const QString problem = runFarm(local, {host.sshLogin(3)}, &outputs);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(outputs, QStringList({"out/a.mp4", "out/b c.mp4", "out/한글's.mp4"}));
        QFile table(local + "/jobs.tsv");
        QVERIFY(table.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(table.readLine()).section('\t', 1, 1), "clips/a.srt");

        const QList<double> lengths{1.0, 1.5, 0.5};
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            const QString output = local + "/" + outputs.at(i);
            QCOMPARE(test::probedCodecs(output), QStringList({"h264", "aac"}));
            QVERIFY2(qAbs(duration(output) - lengths.at(i)) < 0.2, qPrintable(output));
        }
        // The inputs stay.
        QCOMPARE(QDir(local + "/clips").entryList(QDir::Files).size(), 4);
    }

    // One of two machines does not answer (its sshd has stopped): it is left out and every file
    // is converted on the other.
    void deadMachineLeftOut()
    {
        test::SshTestHost alive(dir.filePath("ssh-alive"));
        test::SshTestHost dead(dir.filePath("ssh-dead"));
        for (test::SshTestHost *host : {&alive, &dead}) {
            const QString why = host->start();
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        dead.stop();

        const QString local = dir.filePath("farm");
        QDir().mkpath(local + "/clips");
        for (int i = 0; i < 6; ++i)
            QVERIFY(test::makeClip(local + QStringLiteral("/clips/clip%1.mp4").arg(i), 0.4));
        QStringList outputs;
        const QString problem = runFarm(local, {dead.sshLogin(2), alive.sshLogin(2)}, &outputs);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(outputs.size(), 6);
        for (const QString &output : std::as_const(outputs)) {
            QCOMPARE(test::probedCodecs(local + "/" + output), QStringList({"h264", "aac"}));
            QVERIFY2(qAbs(duration(local + "/" + output) - 0.4) < 0.2, qPrintable(output));
        }
    }
};

TOVANA_CORE_TEST_MAIN(SshHostsTest)
#include "tst_sshhosts.moc"
