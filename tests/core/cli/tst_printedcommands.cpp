/*
 * Compares the printed shell lines with the command that buildFfmpegCommand gives for the same
 * file. Most lines are run in /bin/sh with a script in ffmpeg's place: the recorder from
 * initTestCase notes its folder and arguments in the file "seen", which run() turns into a Seen,
 * while the segment test has a script of its own that creates the named files. The table and name
 * tests look at the returned text alone. All tests share one temporary folder, and those that need
 * files use separate subfolders of it.
 */
#include "core/cli/printedcommands.h"
#include "core/command/ffmpegargs.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// What a printed line made the program see: its working directory and its arguments.
struct Seen {
    QString workDir;
    QStringList args;
};

} // namespace

class PrintedCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString recorder; // stands in for ffmpeg: writes where it ran and what it was given

    QString path(const QString &relative) const { return dir.filePath(relative); }

    // Creates missing parent folders first and leaves an empty file. A QVERIFY that fails here
    // returns from this helper only: the test is marked as failed, but the caller goes on.
    void touch(const QString &relative)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // Runs the line in a real shell from `currentDir`.
    Seen run(const QString &line, const QString &currentDir)
    {
        // Without this, a line that never reaches the recorder would be judged by the record of
        // the row before.
        QFile::remove(path("seen"));
        QProcess sh;
        sh.setWorkingDirectory(currentDir);
        sh.start(QStringLiteral("/bin/sh"), {"-c", line});
        // A shell error is only reported here; the comparisons in the caller decide whether the
        // test fails.
        if (!sh.waitForFinished(10000) || sh.exitCode() != 0)
            qWarning("sh: %s", sh.readAllStandardError().constData());
        QFile f(path("seen"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Each entry ends with a NUL, so splitting leaves an empty piece at the end, which is
        // dropped: "/d\0-i\0a\0" gives /d, -i, a and an empty one. The first entry is the folder,
        // the rest are the arguments.
        QList<QByteArray> parts = f.readAll().split('\0');
        parts.removeLast();
        Seen seen;
        seen.workDir = QString::fromUtf8(parts.takeFirst());
        for (const QByteArray &part : parts)
            seen.args << QString::fromUtf8(part);
        return seen;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The recorder writes to a file because the printed line sends standard output to
        // /dev/null. It prints one entry per line and turns the line breaks into NULs, so the
        // names in the rows must not contain line breaks themselves.
        QVERIFY(test::writeFakeTool(dir.path(), "recorder",
                                    "{ pwd -P; printf '%s\\n' \"$@\"; } | tr '\\n' '\\0' > " +
                                        QFile::encodeName(path("seen"))));
        recorder = path("recorder");
    }

    // The shell runs the program in ffmpeg's working directory with the window's arguments; a
    // relative name reaches the same file from there, and the output folder is made first.
    void shellRunsTheCommand_data()
    {
        QTest::addColumn<QString>("input");    // under the temporary folder
        QTest::addColumn<QString>("subtitle"); // beside it, or empty
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("relativeInput");
        QTest::addColumn<bool>("relativeOutput");
        QTest::addColumn<QString>("printedWorkDir"); // the cd in the line

        // "<abs>" stands for the base folder, whose path is known only when the test runs.
        QTest::newRow("absolute names") << "clips/a.mp4"
                                        << ""
                                        << "out/a.mp4" << false << false << "<abs>/clips";
        QTest::newRow("relative input and output folder")
            << "clips/a b.mp4"
            << ""
            << "out/a b.mkv" << true << true << "clips";
        // The output stays absolute although the line changes into clips, and its two folder
        // levels do not exist yet.
        QTest::newRow("relative input, absolute output")
            << "clips/it's.mp4"
            << ""
            << "far/away/o.mp4" << true << false << "clips";
        QTest::newRow("relative, outputs beside the inputs")
            << "clips/한글.mp4"
            << ""
            << "clips/한글_enc.mp4" << true << true << "clips";
        // Without "./" the cd would read -clips as an option. In the file names a leading dash
        // would look like an option to ffmpeg, and "x:" like a protocol.
        QTest::newRow("names read as options or protocols")
            << "-clips/-a:b.mp4"
            << ""
            << "-out/x:y.mp4" << true << true << "./-clips";
        QTest::newRow("side-car subtitle") << "clips/s.mp4"
                                           << "clips/s.srt"
                                           << "out/s.mp4" << true << true << "clips";
        // The input has no folder part, so the line still needs a valid target for cd, which is
        // ".".
        QTest::newRow("input in the current folder") << "c.mp4"
                                                     << ""
                                                     << "out/c.mp4" << true << true << ".";
    }
    void shellRunsTheCommand()
    {
        QFETCH(QString, input);
        QFETCH(QString, subtitle);
        QFETCH(QString, output);
        QFETCH(bool, relativeInput);
        QFETCH(bool, relativeOutput);
        QFETCH(QString, printedWorkDir);
        // Clears what the previous row left, so that an output folder found later was not made by
        // an earlier line.
        QDir(path("base")).removeRecursively();
        QDir().mkpath(path("base"));
        // The shell reports the folder it is in without symbolic links.
        const QString base = QFileInfo(path("base")).canonicalFilePath();
        touch("base/" + input);
        if (!subtitle.isEmpty())
            touch("base/" + subtitle);
        PlannedFile file;
        file.input = base + "/" + input;
        // Cleaned because the name the recorder saw is cleaned as well before the two are compared
        // as text.
        file.output = QDir::cleanPath(base + "/" + output);
        file.subtitle.path = subtitle.isEmpty() ? QString() : base + "/" + subtitle;
        PrintedNames names;
        names.currentDir = base;
        names.relativeInput = relativeInput;
        names.relativeOutput = relativeOutput;
        names.ffmpeg = recorder;

        const QString line = shellCommand(file, file.input, names);
        printedWorkDir.replace("<abs>", base);
        // The folder may be printed with or without quotes, depending on the characters in the
        // temporary path. Running the line below shows whether the shell reads it correctly.
        QVERIFY2(line.startsWith("(cd '" + printedWorkDir + "' && ") ||
                     line.startsWith("(cd " + printedWorkDir + " && "),
                 qPrintable(line));
        // ffmpeg reads keys from standard input while it runs. Cut off from it, it cannot swallow
        // the lines of a script or loop that feeds the command.
        QVERIFY(line.endsWith(" < /dev/null > /dev/null)"));

        // Built from the same settings and names as the printed line, this is the reference for
        // the folder and for every argument.
        const FfmpegCommand window =
            buildFfmpegCommand(file.settings, file.subtitle, file.input, file.output);
        const Seen seen = run(line, base);
        QCOMPARE(seen.workDir, window.workDir);
        // The recorder creates no folders, so an output folder outside the inputs must come from
        // the line itself.
        QVERIFY(QFileInfo(QFileInfo(file.output).path()).isDir());
        // The same arguments, each name leading to the same file from the working directory.
        QCOMPARE(seen.args.size(), window.args.size());
        for (qsizetype i = 0; i < seen.args.size(); ++i) {
            const QString &want = window.args.at(i);
            if (want == file.input || want == file.output) {
                const QString &name = seen.args.at(i);
                // A relative name is resolved from the folder the program ran in: from base/clips,
                // "../out/a b.mkv" leads to base/out/a b.mkv. absoluteFilePath leaves an absolute
                // name as it is, so one check serves both forms.
                QCOMPARE(QDir::cleanPath(QDir(seen.workDir).absoluteFilePath(name)), want);
                // Neither an option nor a protocol to ffmpeg.
                QVERIFY(!name.startsWith('-') && !name.section('/', 0, 0).contains(':'));
            } else
                QCOMPARE(seen.args.at(i), want);
        }
        // The row with an absolute input has an absolute output too, so its arguments must match
        // without any resolving.
        if (!relativeInput)
            QCOMPARE(seen.args, window.args);
    }

    // A segment's subtitle cut runs before the encode, from the same folder with the same
    // relative names; its file goes after the encode, whose status the line ends with.
    void segmentCutRunsFirst_data()
    {
        QTest::addColumn<int>("encodeExit");
        QTest::newRow("encode ends well") << 0;
        // A status other than 0 has to survive the removal of the cut subtitle, which runs after
        // the encode.
        QTest::newRow("encode fails") << 3;
    }
    void segmentCutRunsFirst()
    {
        QFETCH(int, encodeExit);
        // Not the canonical path, which is empty for a folder that does not exist yet. The names
        // compared below are relative, so symbolic links in the path do not matter.
        const QString base = QFileInfo(path("segment")).absoluteFilePath();
        QDir(base).removeRecursively();
        touch("segment/clips/s.mkv");
        touch("segment/clips/s.srt");
        // In the script below, the empty loop leaves the last argument, the output name, in $last.
        // Only a name ending in .mp4 takes the row's exit status; for any other the case matches
        // nothing and the script ends with 0, so the encode still gets its turn.
        const QString runs = base + "/runs";
        // Each run writes its last argument and appends it to the list; the encode's status is
        // the row's.
        QVERIFY(test::writeFakeTool(
            base, "ffmpeg",
            "for last; do :; done\ntouch \"$last\"\necho \"$last\" >> " + QFile::encodeName(runs) +
                "\ncase \"$last\" in *.mp4) exit " + QByteArray::number(encodeExit) + ";; esac"));
        PlannedFile file;
        file.input = base + "/clips/s.mkv";
        file.output = base + "/out/s.mp4";
        file.subtitle.path = base + "/clips/s.srt";
        // Copied video, an embedded subtitle and a segment from 1 to 2 seconds are what make the
        // command need a separate subtitle cut. The media info below gives a known codec and a
        // duration of 10 seconds, which contains the segment.
        file.settings.vcodec = VideoCodec::Copy;
        file.settings.subEmbed = SubtitleEmbed::Embedded;
        file.settings.trim = TrimMode::Segment;
        file.settings.trimStart = "1";
        file.settings.trimEnd = "2";
        SourceFile source(file.input);
        MediaInfo media;
        media.hasVideo = true;
        media.video.codec = "h264";
        media.duration = 10;
        source.media = media;
        PrintedNames names;
        names.currentDir = base;
        names.relativeInput = names.relativeOutput = true;
        names.ffmpeg = base + "/ffmpeg";
        const QString line = shellCommand(file, source, names);
        const FfmpegCommand command =
            buildFfmpegCommand(file.settings, file.subtitle, source, file.output);
        // If no cut were planned, the line would hold the encode alone and the order could not be
        // tested.
        QVERIFY2(!command.cueArgs.isEmpty(), qPrintable(line));
        // Started directly and not through run(), since the exit status is what counts and this
        // script keeps no "seen" file.
        QProcess sh;
        sh.setWorkingDirectory(base);
        sh.start("/bin/sh", {"-c", line});
        QVERIFY(sh.waitForFinished(10000));
        QCOMPARE(sh.exitCode(), encodeExit);
        // Both wrote where the window's command says, relative to the clips' folder.
        QCOMPARE(QString::fromUtf8(test::readFile(runs)),
                 "../out/" + QFileInfo(command.cueFile).fileName() + "\n../out/s.mp4\n");
        // The script created the cut subtitle in this folder too, so finding s.mp4 alone shows
        // that the line removed it, also when the encode failed. Hidden files are listed so that a
        // name with a leading dot cannot slip through.
        QCOMPARE(QDir(base + "/out").entryList(QDir::Files | QDir::Hidden), QStringList{"s.mp4"});
    }

    // A table line holds the input, the subtitle, the output and the whole shell command,
    // separated by tabs. Without a subtitle the second column repeats the input instead of staying
    // empty, so the later columns keep their places.
    void tableLine()
    {
        const QString base = path("table");
        touch("table/clips/s.mp4");
        touch("table/clips/s.srt");
        touch("table/clips/t.mp4");
        PrintedNames names;
        names.currentDir = base;
        names.relativeInput = names.relativeOutput = true;
        PlannedFile withSub;
        withSub.input = base + "/clips/s.mp4";
        withSub.output = base + "/out/s.mp4";
        withSub.subtitle.path = base + "/clips/s.srt";
        QStringList columns = parallelTableLine(withSub, withSub.input, names).split('\t');
        QCOMPARE(columns.mid(0, 3), QStringList({"clips/s.mp4", "clips/s.srt", "out/s.mp4"}));
        // Splitting at tabs gives the command back whole only because none of these names contains
        // a tab.
        QCOMPARE(columns.at(3), shellCommand(withSub, withSub.input, names));

        PlannedFile plain = withSub;
        plain.input = base + "/clips/t.mp4";
        plain.subtitle = {};
        plain.output = "/elsewhere/t.mp4";
        names.relativeOutput = false;
        columns = parallelTableLine(plain, plain.input, names).split('\t');
        QCOMPARE(columns.mid(0, 3),
                 QStringList({"clips/t.mp4", "clips/t.mp4", "/elsewhere/t.mp4"}));

        // A subtitle the settings turn off is not sent.
        plain.subtitle.path = base + "/clips/s.srt";
        // The path is still set, so the column has to follow the setting and not just the presence
        // of a path.
        plain.settings.subBurn = false;
        QCOMPARE(parallelTableLine(plain, plain.input, names).section('\t', 1, 1), "clips/t.mp4");
    }

    // A line break would end a printed line early, even inside quotes, so it is refused
    // everywhere. A tab is harmless in a quoted command but would add a column to the table, hence
    // the same name with both outcomes.
    void namesThatBreakALine_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("refused");
        QTest::newRow("line break") << "/v/a\nb.mp4" << false << true;
        QTest::newRow("carriage return") << "/v/a\rb.mp4" << false << true;
        QTest::newRow("tab in a command") << "/v/a\tb.mp4" << false << false;
        QTest::newRow("tab in the table") << "/v/a\tb.mp4" << true << true;
        // The folder part is printed as well, so the whole path is checked and not just the file
        // name.
        QTest::newRow("line break in a folder") << "/v\n/a.mp4" << false << true;
        QTest::newRow("plain") << "/v/a b.mp4" << true << false;
    }
    void namesThatBreakALine()
    {
        QFETCH(QString, input);
        QFETCH(bool, table);
        QFETCH(bool, refused);
        PlannedFile file;
        file.input = input;
        file.output = "/out/a.mp4";
        // An empty result means that the names can be printed, so a refused row expects some text.
        // The files need not exist.
        QCOMPARE(!unprintableName(file, file.input, table).isEmpty(), refused);
    }
};

TOVANA_CORE_TEST_MAIN(PrintedCommandsTest)
#include "tst_printedcommands.moc"
