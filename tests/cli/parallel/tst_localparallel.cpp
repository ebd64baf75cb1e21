/*
 * Has the converter print its commands instead of running them, lets GNU parallel or sh execute
 * the text, and checks the resulting files by name and codec. Both tests save the printed bytes
 * unchanged, so the quoting in them is judged by a real shell. They share one temporary folder but
 * work in different parts of it, so their order does not matter.
 */
#include "support/cli/clirun.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace tovana;

// The printed commands, run four at a time by GNU parallel on this machine's own paths, make the
// outputs tovana-cli would make.
class LocalParallelTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void printedCommandsUnderParallel()
    {
        QVERIFY2(!test::findTool("parallel").isEmpty(),
                 "parallel is not installed (scripts/install-deps.sh --tests installs it)");
        const QString clips = dir.filePath("clips dir");
        QDir().mkpath(clips);
        // Spaces, quotes, a dollar sign and a semicolon all mean something to a shell: unquoted,
        // e;f.ts would be cut into two commands. The base names differ, so the five .webm outputs
        // cannot collide.
        const QStringList names{"a.mp4", "b.mkv", "c 'quoted'.mov", "$d.mp4", "e;f.ts"};
        for (const QString &name : names)
            QVERIFY(test::makeClip(clips + "/" + name, 0.5));
        QVERIFY(test::writeSrt(clips + "/b.srt"));
        const QString out = dir.filePath("out");

        // Absolute names: the commands run from anywhere.
        const auto printed =
            test::runCli({"--print-commands", "--preset", "webm", "-o", out, clips}, dir.path());
        QCOMPARE(printed.exitCode, 0);
        const QStringList lines = printed.outText().split('\n', Qt::SkipEmptyParts);
        // The folder holds six files, but b.srt must not get a command of its own.
        QCOMPARE(lines.size(), names.size());
        QVERIFY(!QFileInfo::exists(out)); // printing makes nothing
        QFile commands(dir.filePath("commands.sh"));
        QVERIFY(commands.open(QIODevice::WriteOnly));
        commands.write(printed.out);
        commands.close();

        QProcess parallel;
        // Started from the root folder, a command with a relative path would miss its clip.
        parallel.setWorkingDirectory(QDir::rootPath());
        parallel.setStandardInputFile(commands.fileName());
        parallel.setProcessChannelMode(QProcess::MergedChannels);
        // With no command among its arguments, parallel runs each line of its input as one.
        parallel.start("parallel", {"--will-cite", "-j4"});
        QVERIFY(parallel.waitForFinished(180000));
        // The exit code of parallel counts failed jobs, so 0 means that none failed.
        QVERIFY2(parallel.exitCode() == 0, parallel.readAll().constData());

        QStringList expected;
        for (const QString &name : names)
            expected << QFileInfo(name).completeBaseName() + ".webm";
        expected.sort();
        // Hidden files are listed too, so a leftover temporary file would show up here.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        for (const QString &name : expected)
            QCOMPARE(test::probedCodecs(out + "/" + name), QStringList({"vp9", "opus"}));
    }

    // The printed lines as a script: each one starts from the script's folder, so relative names
    // in several folders all convert, one after another.
    void printedScriptConvertsEveryFile()
    {
        const QString w = dir.filePath("script");
        QDir().mkpath(w + "/a");
        QDir().mkpath(w + "/b c");
        const QStringList inputs{"a/x.mp4", "b c/y.mkv", "b c/z.mov"};
        for (const QString &input : inputs)
            QVERIFY(test::makeClip(w + "/" + input, 0.3));
        const auto printed = test::runCli({"--print-commands", "-o", "out", "a", "b c"}, w);
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.errText()));
        QCOMPARE(printed.outText().count('\n'), 3);
        QFile script(w + "/commands.sh");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(printed.out);
        script.close();
        QByteArray log;
        // A script that runs to its end returns the status of its last command, so the checks
        // below are what vouch for the earlier ones.
        QCOMPARE(test::runTool("sh", {"commands.sh"}, w, &log), 0);
        QCOMPARE(QDir(w + "/out").entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({"x.mp4", "y.mp4", "z.mp4"}));
        for (const char *name : {"x.mp4", "y.mp4", "z.mp4"})
            QCOMPARE(test::probedCodecs(w + "/out/" + name), QStringList({"h264", "aac"}));
    }
};

TOVANA_CORE_TEST_MAIN(LocalParallelTest)
#include "tst_localparallel.moc"
