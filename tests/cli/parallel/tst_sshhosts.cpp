#include "support/cli/clirun.h"
#include "support/cli/sshhost.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

using namespace tovana;

// GNU parallel spreads the printed table over machines: every input goes to the host, is
// converted there under parallel's working folder, and its output comes back. The host is a
// real sshd on this machine, whose working folder is a separate one.
class SshHostsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void threeClipsThroughAHost()
    {
        for (const char *tool : {"parallel", "rsync"}) {
            if (test::findTool(tool).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
        }
        test::SshTestHost host(dir.filePath("ssh"));
        if (const QString why = host.start(); !why.isEmpty())
            QSKIP(qPrintable(why));

        const QString local = dir.filePath("local");
        const QString remote = dir.filePath("remote");
        QDir().mkpath(local + "/clips");
        QDir().mkpath(remote);
        QVERIFY(test::makeClip(local + "/clips/a.mp4", 1.0));
        QVERIFY(test::writeSrt(local + "/clips/a.srt"));
        QVERIFY(test::makeClip(local + "/clips/b c.mov", 1.5));
        QVERIFY(test::makeClip(local + "/clips/한글's.mkv", 0.5));
        QFile hosts(local + "/HOSTS");
        QVERIFY(hosts.open(QIODevice::WriteOnly));
        hosts.write(host.sshLogin(3).toUtf8() + '\n');
        hosts.close();

        const auto printed =
            test::runCli({"--print-table", "--preset", "hq", "-o", "out", "clips"}, local);
        QCOMPARE(printed.exitCode, 0);
        QFile table(local + "/jobs.tsv");
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(printed.out);
        table.close();
        QStringList outputs;
        for (const QString &line : printed.outText().split('\n', Qt::SkipEmptyParts))
            outputs << line.section('\t', 2, 2);
        QCOMPARE(outputs, QStringList({"out/a.mp4", "out/b c.mp4", "out/한글's.mp4"}));
        QCOMPARE(printed.outText().section('\n', 0, 0).section('\t', 1, 1), "clips/a.srt");

        // The recipe of the README, with the host's working folder in the test folder.
        QProcess parallel;
        parallel.setWorkingDirectory(local);
        parallel.setStandardInputFile(local + "/jobs.tsv");
        parallel.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RSYNC_OLD_ARGS", "1");
        parallel.setProcessEnvironment(env);
        parallel.start("parallel", {"--will-cite", "--sshloginfile", "HOSTS", "--colsep", "\\t",
                                    "--workdir", remote, "--transferfile", "{1}", "--transferfile",
                                    "{2}", "--return", "{3}", "--cleanup", "eval", "{4}"});
        QVERIFY(parallel.waitForFinished(180000));
        const QString log = QString::fromUtf8(parallel.readAll());
        QVERIFY2(parallel.exitStatus() == QProcess::NormalExit && parallel.exitCode() == 0,
                 qPrintable(log));

        const QList<double> lengths{1.0, 1.5, 0.5};
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            const QString output = local + "/" + outputs.at(i);
            QCOMPARE(test::probedCodecs(output), QStringList({"h264", "aac"}));
            QByteArray duration;
            test::runTool("ffprobe",
                          {"-v", "error", "-show_entries", "format=duration", "-of",
                           "default=nw=1:nk=1", output},
                          {}, &duration);
            QVERIFY2(qAbs(duration.trimmed().toDouble() - lengths.at(i)) < 0.2,
                     duration.constData());
        }
        // The inputs stay; the host keeps nothing of the batch.
        QCOMPARE(QDir(local + "/clips").entryList(QDir::Files).size(), 4);
        QStringList left;
        for (QDirIterator it(remote, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            left << it.next();
        QCOMPARE(left, QStringList());
    }
};

TOVANA_CORE_TEST_MAIN(SshHostsTest)
#include "tst_sshhosts.moc"
