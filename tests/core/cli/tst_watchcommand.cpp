/*
 * Checks the watch mode's pure parts without running a watch: command line arguments become watch
 * options, a finished source gets its new path, and signals and file results become exit codes and
 * printed lines. It also covers the options file, whose text is split into arguments and put in
 * place on the command line before parseCliArguments sees them. File lookups are passed in as
 * lambdas where the code allows it, so most paths here need not exist.
 */
#include "core/cli/optionsfile.h"
#include "core/cli/watchcommand.h"
#include "support/core/sandbox.h"

#include <csignal>

using namespace tovana;

class WatchCommandTest : public QObject {
    Q_OBJECT

private slots:
    // The output and --move-done folders are left out where they lie inside a watched folder.
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("outputFolder");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<qint64>("settleMs");
        // A slash at the end is removed and the second /w/in is dropped, which leaves two folders.
        // The excluded list has the output folder first and the --move-done folder after it. The
        // settle time is given in seconds, so 0.5 becomes 500 ms; the rows without it expect 5000.
        QTest::newRow("output inside, moved sources inside")
            << QStringList{"--watch",    "/w/in", "/w/in2/",   "/w/in",    "--move-done",
                           "/w/in/done", "-o",    "/w/in/out", "--settle", "0.5"}
            << "/w/in/out" << QStringList{"/w/in", "/w/in2"}
            << QStringList{"/w/in/out", "/w/in/done"} << qint64(500);
        // Excluding an output folder that equals or contains a watched folder would shut out the
        // very files to be watched, so nothing is excluded here.
        QTest::newRow("output is the watched folder, or holds it")
            << QStringList{"--watch", "/w/in", "/w/in/sub", "-o", "/w/in"} << "/w/in"
            << QStringList{"/w/in", "/w/in/sub"} << QStringList{} << qint64(5000);
        QTest::newRow("output elsewhere") << QStringList{"--watch", "/w/in", "-o", "/"} << "/"
                                          << QStringList{"/w/in"} << QStringList{} << qint64(5000);
        // With --same-folder there is no single output folder; the empty path must not turn into
        // an exclusion.
        QTest::newRow("beside the sources")
            << QStringList{"--watch", "/w/in", "--same-folder"} << "" << QStringList{"/w/in"}
            << QStringList{} << qint64(5000);
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, outputFolder);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, excluded);
        QFETCH(qint64, settleMs);
        const CliParse parse = parseCliArguments(args);
        QCOMPARE(parse.error, QString());
        const FolderWatch::Options o = watchOptions(parse.options, outputFolder);
        QCOMPARE(o.folders, folders);
        QCOMPARE(o.excludedFolders, excluded);
        QCOMPARE(o.settleMs, settleMs);
        // The first 14 characters are the fixed part of the message, up to and including the blank
        // after the colon.
        QCOMPARE(watchFoldersProblem(o.folders, parse.options.moveDone).left(14),
                 QStringLiteral("감시할 폴더가 없습니다: ")); // /w/in is not there
        // The slash added to the second path must not hide that both are the same folder. A
        // subfolder of the watched one, as in the check after this, is accepted.
        QCOMPARE(
            watchFoldersProblem({QDir::tempPath()}, QDir::tempPath() + "/"),
            QStringLiteral("--move-done 폴더가 감시 폴더와 같습니다: %1").arg(QDir::tempPath()));
        QCOMPARE(watchFoldersProblem({QDir::tempPath()}, QDir::tempPath() + "/done"), QString());
    }

    void movedSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("target");
        QTest::newRow("its place kept") << "/w/in/2024/a.mp4" << QStringList{} << "/d/2024/a.mp4";
        // Numbering starts at 2 and goes before the extension: a.mp4 and a (2).mp4 are taken, so
        // the result is a (3).mp4. Without an extension the number goes at the end of the name.
        QTest::newRow("name taken")
            << "/w/in/a.mp4" << QStringList{"/d/a.mp4", "/d/a (2).mp4"} << "/d/a (3).mp4";
        QTest::newRow("no extension") << "/w/in/a" << QStringList{"/d/a"} << "/d/a (2)";
    }
    void movedSource()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, taken);
        QFETCH(QString, target);
        // The path below the watched folder is carried over to /d. The lambda stands for the check
        // on existing files, so no file is touched.
        QCOMPARE(movedSourcePath(source, "/w/in", "/d",
                                 [&](const QString &p) { return taken.contains(p); }),
                 target);
    }

    // SIGTERM, the service's stop, is an ordinary end; Ctrl+C interrupts.
    void exitStatus()
    {
        QCOMPARE(watchExit(SIGTERM), CliExit::Converted);
        QCOMPARE(watchExit(SIGINT), CliExit::Interrupted);
        QVERIFY(!watchInterrupted(SIGTERM));
        QVERIFY(watchInterrupted(SIGINT));
        QCOMPARE(watchingNote({"/a", "/b c"}), QStringLiteral("감시 중: 폴더 2개 (/a, /b c)"));
    }

    // One line per file, also for a failure with a long log.
    void fileLines()
    {
        QCOMPARE(watchFileLine("/w/a.mp4", FileResult::Converted, "/o/a.mp4", {}),
                 QStringLiteral("[완료] /w/a.mp4 → /o/a.mp4"));
        // The reason shown is the log's last line that is not blank; the line breaks at the end
        // must not yield an empty reason.
        const QString failed =
            watchFileLine("/w/b.mp4", FileResult::Failed, "/o/b.mp4",
                          "line one\nInvalid data found when processing input\n\n");
        QCOMPARE(failed,
                 QStringLiteral("[실패] /w/b.mp4: Invalid data found when processing input"));
        QVERIFY(!watchFileLine("/w/c.mp4", FileResult::Canceled, {}, "x\ny").contains('\n'));
    }

    void optionsFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("arguments");
        // A line is split at its first run of blanks only, so a value such as a folder name keeps
        // its own blanks without quotes. A line that does not begin with an option is one whole
        // argument, and a leading ~ becomes the home folder, here /h.
        QTest::newRow("options, values, comments, home")
            << "# 감시 폴더\n--watch ~/동영상/받은 영상\n  --preset   hq\n\n-o ~/변환\n--json\n"
               "~/두 번째 폴더\n--settle=3\n"
            << QStringList{"--watch", "/h/동영상/받은 영상", "--preset",  "hq", "-o", "/h/변환",
                           "--json",  "/h/두 번째 폴더",     "--settle=3"};
        // The carriage return has to go, or it would become part of the folder name.
        QTest::newRow("Windows line ends") << "--watch\r\nC:/in\r\n"
                                           << QStringList{"--watch", "C:/in"};
    }
    void optionsFile()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, arguments);
        QCOMPARE(optionsFileArguments(text, "/h"), arguments);
    }

    // The file's arguments stand where it was named; a missing file or one named inside a file
    // is a usage error.
    void expansion()
    {
        // Stands in for reading from disk; nullopt means that the file cannot be read.
        const auto read = [](const QString &name) -> std::optional<QString> {
            if (name == "w.conf")
                return QStringLiteral("--watch /in\n-o /out\n");
            if (name == "self.conf")
                return QStringLiteral("--options-file self.conf\n");
            return std::nullopt;
        };
        ExpandedArguments e =
            expandOptionsFiles({"--json", "--options-file", "w.conf", "-j2"}, "/h", read);
        QCOMPARE(e.error, QString());
        QCOMPARE(e.arguments, QStringList({"--json", "--watch", "/in", "-o", "/out", "-j2"}));
        // After a bare -- the rest is taken literally, so the second --options-file is neither
        // expanded nor refused for lacking a value.
        e = expandOptionsFiles({"--options-file=w.conf", "--", "--options-file"}, "/h", read);
        QCOMPARE(e.arguments,
                 QStringList({"--watch", "/in", "-o", "/out", "--", "--options-file"}));
        QVERIFY(expandOptionsFiles({"--options-file", "none.conf"}, "/h", read)
                    .error.contains("none.conf"));
        QVERIFY(!expandOptionsFiles({"--options-file"}, "/h", read).error.isEmpty());
        // Expansion goes one level deep: the option found inside the file is left in the
        // arguments, so a file naming itself cannot loop, and parseCliArguments refuses it.
        e = expandOptionsFiles({"--options-file", "self.conf"}, "/h", read);
        QVERIFY(parseCliArguments(e.arguments).error.contains("옵션 파일 안에서"));
    }
};

TOVANA_CORE_TEST_MAIN(WatchCommandTest)
#include "tst_watchcommand.moc"
