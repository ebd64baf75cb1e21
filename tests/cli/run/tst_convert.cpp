/*
 * Runs the command-line converter on small clips and judges it from outside: by exit status,
 * printed lines or JSON events, the files in the output folder and the codecs found in them. Tests
 * copy clips into a work folder of their own, the data-driven ones into a folder per row, so that
 * no run meets the outputs of another. That folder is also the program's working directory, which
 * is why inputs and "out" are given as relative paths. Expected file lists are exact, so an extra
 * file fails a test just as a lost one does.
 */
#include "support/cli/clirun.h"
#include "support/core/clipfolder.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>

using namespace tovana;
using test::runCli;

namespace {

// Names in sorted order, for comparing with a literal list. Hidden files are included so that a
// leftover under a dot name shows up too; subfolders are not listed.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class ConvertTest : public QObject {
    Q_OBJECT
    test::ClipFolder dir;

    QString work(const QString &name) { return dir.work(name); }
    // A QVERIFY that fails here returns from this helper and not from the test that called it: the
    // failure is recorded, and the test runs on to its next line.
    void clip(const QString &path, double seconds = 1.0) { QVERIFY(dir.copyClip(path, seconds)); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // The names hold a space and Korean letters, in the folder as well as in the files, so
    // arguments, output names and printed lines all have to carry them unharmed.
    void convertsAFolderWithAPreset()
    {
        const QString w = work("preset");
        clip(w + "/휴가 영상/a.mp4");
        clip(w + "/휴가 영상/b c.mkv");
        clip(w + "/휴가 영상/자막.mp4");
        QVERIFY(test::writeSrt(w + "/휴가 영상/자막.srt"));
        QVERIFY(test::writeFile(w + "/휴가 영상/notes.txt", "not a video"));

        const auto r = runCli({"--preset", "webm", "-o", "out", "휴가 영상"}, w);
        QVERIFY2(r.ended && r.exitCode == 0, qPrintable(r.errText() + r.outText()));
        // Five files went in and three come out: the .srt and the .txt give no output of their own
        // and do not make the run fail either.
        QCOMPARE(filesIn(w + "/out"), QStringList({"a.webm", "b c.webm", "자막.webm"}));
        for (const QString &name : filesIn(w + "/out"))
            QCOMPARE(test::probedCodecs(w + "/out/" + name), QStringList({"vp9", "opus"}));
        // Without a terminal, a plain line per event.
        const QString out = r.outText();
        QVERIFY(!out.contains(QLatin1String("\x1b[")));
        // Checks that these lines are present, not their order. The information line is expected
        // for 자막.mp4, the clip with a subtitle file of the same base name beside it.
        for (const char *line :
             {"[대기] ", "[시작] a.mp4 (", "[완료] b c.mkv → ", "[정보] 자막.mp4: "})
            QVERIFY2(out.contains(QString::fromUtf8(line)), qPrintable(out));
        // trimmed() has to come first: with the closing line break still there, the last section
        // would be empty instead of the summary.
        QVERIFY(out.trimmed().section('\n', -1).startsWith("[요약] 전체 3 · 완료 3 · 실패 0"));
    }

    // --set by the values' names: what ffmpeg is given and what it writes.
    void setByValueNames()
    {
        const QString w = work("values");
        clip(w + "/a.mp4");
        // The same list serves both runs, so the printed command and the written file are checked
        // against one set of values.
        const QStringList sets{"--set", "vcodec=h265",   "--set", "abitrate=128k",
                               "--set", "container=mkv", "--set", "threads=4"};
        const auto printed =
            runCli(QStringList{"--print-commands"} + sets + QStringList{"-o", "out", "a.mp4"}, w);
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.errText()));
        // The spaces around each part make it match whole arguments: " -threads 4 " is not found
        // in "-threads 40".
        for (const char *part : {" -threads 4 ", " -c:v libx265 ", " -b:a 128k ", " out/a.mkv "})
            QVERIFY2(printed.outText().contains(QLatin1String(part)),
                     qPrintable(printed.outText()));
        const auto r = runCli(sets + QStringList{"-o", "out", "a.mp4"}, w);
        QVERIFY2(r.ended && r.exitCode == 0, qPrintable(r.errText() + r.outText()));
        // "h265" was the value's name; ffprobe calls the same codec "hevc". The container shows in
        // the .mkv name.
        QCOMPARE(test::probedCodecs(w + "/out/a.mkv"), QStringList({"hevc", "aac"}));
    }

    // Printing probes what it prints: a file whose kept output skips it is known so before any
    // probe and never probed; "이미 목표 형식이면 건너뛰기" needs the probe to tell.
    void printProbesOnlyWhatItPrints_data()
    {
        // "probed" and "printed" name input files: those ffprobe is run on and those a command is
        // printed for.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("probed");
        QTest::addColumn<QStringList>("printed");
        const QStringList both{"a.mp4", "b.mp4"};
        QTest::newRow("output kept")
            << QStringList{"--if-exists", "skip"} << QStringList{"b.mp4"} << QStringList{"b.mp4"};
        QTest::newRow("output replaced") << QStringList{"--if-exists", "overwrite"} << both << both;
        QTest::newRow("output renamed") << QStringList{"--if-exists", "rename"} << both << both;
        // a.mp4 drops out because its output exists. b.mp4 has none, so it is probed, found to be
        // in the target form already, and gets no command: one file probed, none printed.
        QTest::newRow("output kept, the other already right")
            << QStringList{"--if-exists", "skip",        "--set", "vcodec=copy",
                           "--set",       "acodec=copy", "--set", "skipIfTarget=true"}
            << QStringList{"b.mp4"} << QStringList{};
    }
    void printProbesOnlyWhatItPrints()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, probed);
        QFETCH(QStringList, printed);
        const QString w = work(QStringLiteral("print-probes-%1").arg(QTest::currentDataTag()));
        clip(w + "/a.mp4");
        clip(w + "/b.mp4");
        // Just a.mp4 has an output in its way; b.mp4 is the file that --if-exists does not touch.
        QVERIFY(test::writeFile(w + "/out/a.mp4", "a file of the user's"));
        const QString record = w + "/probes.txt";
        // A copy of tovana-cli beside a recording ffprobe, and without the probe helper, so
        // that every probe is one ffprobe run.
        const QString bin = w + "/bin";
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QFile::copy(test::cliExecutable(), bin + "/tovana-cli"));
        QVERIFY(test::writeFakeTool(bin, "ffprobe",
                                    "printf '%s\\n' \"$*\" >> '" + QFile::encodeName(record) +
                                        "'\nexec '" + test::findTool("ffprobe").toUtf8() +
                                        "' \"$@\""));
        QByteArray out;
        // Started with runTool because the copy in bin has to run, not the built program that
        // runCli starts.
        QCOMPARE(test::runTool(bin + "/tovana-cli",
                               QStringList{"--print-commands", "-o", "out"} + options +
                                   QStringList{"a.mp4", "b.mp4"},
                               w, &out),
                 0);
        QStringList seen;
        const QString runs = QString::fromUtf8(test::readFile(record));
        // Going through the names in a fixed order makes the result independent of the order of
        // the probes, and a file probed twice still counts once.
        for (const char *name : {"a.mp4", "b.mp4"}) {
            if (runs.contains(QLatin1String(name)))
                seen << name;
        }
        QCOMPARE(seen, probed);
        QStringList commands; // standard error's notes come with them
        for (const QString &line : QString::fromUtf8(out).split('\n')) {
            // A command line starts with "(cd ", which tells it from the notes. With two inputs, a
            // command that does not read a.mp4 is counted as that of b.mp4.
            if (line.startsWith("(cd "))
                commands << (line.contains(" -i a.mp4 ") ? "a.mp4" : "b.mp4");
        }
        QCOMPARE(commands, printed);
    }

    // Every line is one JSON object; each file's events come in their order, with the log tail of
    // a failed file, and the summary says what the exit status says.
    void jsonEventByEvent()
    {
        const QString w = work("json");
        clip(w + "/in/good.mp4");
        clip(w + "/in/good2.mov");
        // A video by its extension but not by its content: it is accepted as an input and then
        // fails, which makes the exit status 1 while the other two files convert.
        QVERIFY(test::writeFile(w + "/in/broken.mp4", QByteArray(4096, 'x')));
        // With two jobs the events of different files may interleave, so they are sorted by id
        // below before their order is checked.
        const auto r = runCli({"--json", "-j", "2", "-o", "out", "in"}, w);
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 1);
        const QList<QJsonObject> events = test::jsonLines(r.out);
        QVERIFY(!events.isEmpty());

        QHash<int, QStringList> byId;
        QHash<int, QJsonObject> finished;
        QHash<int, QJsonObject> probed;
        bool anyStarted = false;
        for (const QJsonObject &e : events) {
            const QString event = e.value("event").toString();
            const int id = e.value("id").toInt();
            // Tested before anyStarted takes in the present event, so it looks at earlier events
            // alone.
            if (event == "queued")
                QVERIFY2(!anyStarted, "every file is queued before any starts");
            anyStarted |= event == "started";
            if (event == "summary")
                continue;
            // An event without an id reads as 0 and fails here. The summary belongs to no file and
            // has been passed over above.
            QVERIFY(id > 0);
            byId[id] << event;
            if (event == "finished")
                finished.insert(id, e);
            if (event == "probed")
                probed.insert(id, e);
            if (event == "progress") {
                QVERIFY(e.value("percent").toInt() >= 0 && e.value("percent").toInt() <= 100);
                QVERIFY(e.contains("speed") && e.contains("eta"));
            }
        }
        QCOMPARE(events.last().value("event").toString(), "summary");
        QCOMPARE(byId.size(), 3);
        for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
            QStringList order = it.value();
            // The number of progress events depends on how long the encode takes, so they are
            // taken out before the exact comparison.
            order.removeAll("progress");
            order.removeAll("probed"); // arrives any time after queued
            // A written output is checked before the file ends; ffmpeg's failure is not.
            const bool written = finished.value(it.key()).value("result") == "converted";
            QCOMPARE(order, written ? QStringList({"queued", "started", "checking", "finished"})
                                    : QStringList({"queued", "started", "finished"}));
            QCOMPARE(it.value().first(), "queued");
            QCOMPARE(it.value().last(), "finished");
            // Though left out of the comparison above, the probe's result must still precede the
            // start: in queued, probed, started the positions are 1 and 2.
            QVERIFY(it.value().indexOf("probed") < it.value().indexOf("started"));
        }
        // Ids are above 0, so a value still at 0 after the loop means that broken.mp4 had no
        // finished event.
        int failedId = 0;
        for (auto it = finished.cbegin(); it != finished.cend(); ++it) {
            const QString input = it->value("input").toString();
            if (input.endsWith("broken.mp4")) {
                failedId = it.key();
                QCOMPARE(it->value("result").toString(), "failed");
                QVERIFY(!it->value("log").toString().trimmed().isEmpty());
                // The event names an output path even for the failed file, but nothing may be left
                // at it.
                QVERIFY(!QFileInfo::exists(it->value("output").toString()));
            } else {
                QCOMPARE(it->value("result").toString(), "converted");
                QVERIFY(!it->contains("log"));
                QCOMPARE(test::probedCodecs(it->value("output").toString()),
                         QStringList({"h264", "aac"}));
            }
        }
        QVERIFY(failedId > 0);
        QCOMPARE(probed.value(failedId).value("ok").toBool(), false);
        // A missing probed event would read as "ok": false as well; the error text is what shows
        // that the event came.
        QVERIFY(!probed.value(failedId).value("error").toString().isEmpty());
        const QJsonObject summary = events.last();
        QCOMPARE(summary.value("converted").toInt(), 2);
        QCOMPARE(summary.value("failed").toInt(), 1);
        // The same value as the process's own exit code, checked above: one failed file out of
        // three is enough for 1.
        QCOMPARE(summary.value("exitStatus").toInt(), 1);
        QCOMPARE(filesIn(w + "/out"), QStringList({"good.mp4", "good2.mp4"}));
    }

    void existingOutputs_data()
    {
        // "action" is what the first event announces for the file, "result" what its finished
        // event reports. "outputs" must be in name order, as its last entry is taken for the new
        // file.
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<bool>("kept"); // the file that was there is untouched
        QTest::newRow("default renames")
            << QStringList() << "convert"
            << "converted" << QStringList({"a.mp4", "a_2.mp4"}) << true;
        QTest::newRow("rename") << QStringList({"--if-exists", "rename"}) << "convert"
                                << "converted" << QStringList({"a.mp4", "a_2.mp4"}) << true;
        QTest::newRow("skip") << QStringList({"--if-exists", "skip"}) << "skip"
                              << "skipped" << QStringList({"a.mp4"}) << true;
        QTest::newRow("overwrite") << QStringList({"--if-exists", "overwrite"}) << "overwrite"
                                   << "converted" << QStringList({"a.mp4"}) << false;
    }
    void existingOutputs()
    {
        QFETCH(QStringList, option);
        QFETCH(QString, action);
        QFETCH(QString, result);
        QFETCH(QStringList, outputs);
        QFETCH(bool, kept);
        const QString w = work(QStringLiteral("exists-%1").arg(QTest::currentDataTag()));
        clip(w + "/a.mp4");
        // Text instead of a clip, so that a conversion written over it is sure to change the
        // bytes.
        const QByteArray before("a file of the user's");
        QVERIFY(test::writeFile(w + "/out/a.mp4", before));
        const auto r =
            runCli(QStringList{"--json", "-o", "out"} + option + QStringList{"a.mp4"}, w);
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 0);
        const QList<QJsonObject> events = test::jsonLines(r.out);
        QCOMPARE(events.first().value("action").toString(), action);
        bool sawFinished = false;
        bool sawProbed = false;
        for (const QJsonObject &e : events) {
            if (e.value("event") == "finished") {
                QCOMPARE(e.value("result").toString(), result);
                sawFinished = true;
            }
            sawProbed = sawProbed || e.value("event") == "probed";
        }
        // The result is compared inside the loop, so without this a run with no finished event
        // would pass unchecked.
        QVERIFY(sawFinished);
        // A file that is skipped needs nothing of its source.
        QCOMPARE(sawProbed, result != "skipped");
        QCOMPARE(filesIn(w + "/out"), outputs);
        QCOMPARE(test::readFile(w + "/out/a.mp4") == before, kept);
        // a_2.mp4 where the output was renamed, a.mp4 itself where it was overwritten.
        const QString fresh = w + "/out/" + outputs.last();
        if (result == "converted")
            QCOMPARE(test::probedCodecs(fresh), QStringList({"h264", "aac"}));
    }

    // An output that would be its own input gets another name, whatever --if-exists says.
    void outputsNeverReplaceTheirInputs_data()
    {
        QTest::addColumn<QStringList>("args");
        // Overwriting is asked for in both rows, since it is the choice under which the input
        // would be lost.
        QTest::newRow("beside the inputs")
            << QStringList{"--same-folder", "--if-exists", "overwrite", "v/a.mp4"};
        QTest::newRow("output folder is the input folder")
            << QStringList{"-o", "v", "--if-exists", "overwrite", "v"};
    }
    void outputsNeverReplaceTheirInputs()
    {
        QFETCH(QStringList, args);
        const QString w = work(QStringLiteral("own-%1").arg(QTest::currentDataTag()));
        clip(w + "/v/a.mp4");
        const QByteArray input = test::readFile(w + "/v/a.mp4");
        const auto r = runCli(args, w);
        QVERIFY2(r.ended && r.exitCode == 0, qPrintable(r.errText()));
        QCOMPARE(test::readFile(w + "/v/a.mp4"), input);
        // The new name ends in _enc here, unlike the _2 given when some other file is in the way.
        QCOMPARE(filesIn(w + "/v"), QStringList({"a.mp4", "a_enc.mp4"}));
        QVERIFY2(r.outText().contains("(a.mp4 대신 a_enc.mp4 (입력 파일과 이름이 같음))"),
                 qPrintable(r.outText()));
    }

    // On a terminal each running file has a line redrawn in place.
    void terminalShowsLiveLines()
    {
        // script runs the command on a pseudo-terminal, which is what switches the program to live
        // lines.
        const QString script = test::findTool("script");
        if (script.isEmpty())
            QSKIP("script (util-linux) is not installed: no terminal to run in");
        const QString w = work("terminal");
        clip(w + "/a.mp4", 3.0);
        QByteArray out;
        const QString command = test::cliExecutable() + " -o out a.mp4";
        // -c takes the command as one string, -e passes on its exit status, so the 0 is the
        // converter's own, and -f flushes the output. The typescript goes to /dev/null, as the
        // text is read from standard output.
        QCOMPARE(test::runTool(script, {"-qfec", command, "/dev/null"}, w, &out), 0);
        const QString text = QString::fromUtf8(out);
        // The escape sequence erases from the cursor to the end of the screen, which redrawing
        // needs; the first test checks that plain output has no such sequences.
        QVERIFY2(text.contains(QLatin1String("\x1b[J")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("% a.mp4")));
        // At 100% the file is not done yet: its live line stays while the output is checked, and
        // the line for the finished file follows.
        QVERIFY2(text.contains(QStringLiteral("100% a.mp4 · 검사 중")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("[완료] a.mp4 → ")));
        QVERIFY(!text.contains(QStringLiteral("[시작]")));
        QVERIFY(QFileInfo::exists(w + "/out/a.mp4"));
    }
};

TOVANA_CORE_TEST_MAIN(ConvertTest)
#include "tst_convert.moc"
