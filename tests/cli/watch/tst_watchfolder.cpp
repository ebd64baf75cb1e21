/*
 * Starts tovana-cli --watch on temporary folders, changes files under it and judges it by the
 * lines it writes and the files it leaves. WatchProcess owns the run: waitFor calls pump until a
 * condition holds, pump turns complete lines into text and JSON events, and the tests count those
 * through of and ended. Output is taken in only while something pumps, so a test that expects
 * silence has to keep listening for a while before it counts. stop signals the run and collects
 * its last lines. The watching tests use folders of their own, because what was converted is
 * remembered from one run to the next.
 */
#include "core/watch/watchstate.h"
#include "support/cli/clirun.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

using namespace tovana;

namespace {

// Given to --settle and also the unit of the listening times below, so int(settleSeconds * 3000)
// is 3 s, three settle times. The watch.conf written in putAwayAndOneLinePerFile spells its 1 out
// and has to follow a change here.
constexpr double settleSeconds = 1;

// A running tovana-cli --watch and the events it wrote so far.
class WatchProcess {
public:
    // The outcome of the start is not kept: if it failed, the process is not running and waitFor
    // gives up at once.
    explicit WatchProcess(const QStringList &args,
                          const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(env);
        process.start(test::cliExecutable(), args);
        process.waitForStarted();
    }
    // A failed QVERIFY returns from the test in the middle, so a run still going is killed here
    // and does not outlive the test that started it.
    ~WatchProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    // Reads what came, for up to `ms`.
    void pump(int ms = 50)
    {
        // The result is ignored: on a timeout or after the end of the run, the read below simply
        // takes what there is, perhaps nothing. It also returns as soon as output comes, so `ms`
        // is an upper limit and not a fixed pause.
        process.waitForReadyRead(ms);
        buffer += process.readAllStandardOutput();
        qsizetype end;
        // Only text up to a newline is taken; the rest waits in `buffer` for the next call. With
        // `{"a":1}\n{"b"` read, one event is added and `{"b"` stays. Decoding whole lines also
        // keeps a Korean character from being cut between two reads.
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            lines << QString::fromUtf8(line);
            // A plain line is not JSON and gives an empty object, so `events` and `lines` stay
            // equally long in both kinds of output.
            events << QJsonDocument::fromJson(line).object();
        }
    }
    // The condition is tested before anything is read, so one that holds already costs no time.
    // The limit can be passed by about one pump of 50 ms. A condition that is always false turns
    // this into listening for a set time, which the tests use to show that nothing more comes.
    bool waitFor(const std::function<bool()> &done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs || process.state() != QProcess::Running)
                return done();
            pump();
        }
        return true;
    }
    // Signals the run and waits for its end; its exit code, or -1.
    int stop(int signal)
    {
        ::kill(pid_t(process.processId()), signal);
        // A process that the signal itself killed did not exit normally and gives -1, so an exit
        // code of 0 or 130 shows that the program handled the signal and ended on its own.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        // The lines written after the signal, the summary among them, are read only now; without
        // this the last event would be an older one.
        pump(0);
        return process.exitCode();
    }

    // An empty `input` stands for every file. Otherwise the path must equal the event's text
    // exactly, so callers build it from the same folder string they gave to --watch.
    QList<QJsonObject> of(const char *event, const QString &input = {}) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &e : events) {
            if (e.value("event") == QLatin1String(event) &&
                (input.isEmpty() || e.value("input") == input))
                found << e;
        }
        return found;
    }
    int ended(const char *result, const QString &input = {}) const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const QJsonObject &e : of("finished", input))
            n += e.value("result") == QLatin1String(result);
        return n;
    }

    QProcess process;
    // The unfinished last line, empty when the output read so far ends in a newline.
    QByteArray buffer;
    QStringList lines;
    // One entry per line in the order written, so once stop has returned, last() is the summary.
    QList<QJsonObject> events;
};

// Up to eight conversions at a time keep the tests with many files short. `more` comes last, after
// the options common to the tests.
QStringList watchArgs(const QString &folder, const QStringList &more = {})
{
    return QStringList{"--watch", folder, "--settle", QString::number(settleSeconds), "-j", "8"} +
           more;
}

// Writes `bytes` into `path` in `pieces` over `seconds`, pausing `heldSeconds` more (with the
// file open) half-way.
void writeSlowly(const QString &path, const QByteArray &bytes, int pieces, double seconds,
                 double heldSeconds = 0)
{
    // This runs on threads of its own, where the test macros do not belong. A file that cannot be
    // opened is therefore just not written, and the test notices that its events are missing.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Rounded up, so that the pieces cover all the bytes: 1001 bytes in 20 pieces make (1001 + 19)
    // / 20 = 51 each, 19 full ones and a last one of 32. Past the end mid() gives nothing, which
    // does no harm.
    const qsizetype piece = (bytes.size() + pieces - 1) / pieces;
    const auto pause = std::chrono::milliseconds(qint64(seconds * 1000 / pieces));
    for (int i = 0; i < pieces; ++i) {
        file.write(bytes.mid(i * piece, piece));
        // Without the flush small pieces would gather in the buffer of QFile, and the file on disk
        // would not grow at every step.
        file.flush();
        std::this_thread::sleep_for(pause);
        if (i == pieces / 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(qint64(heldSeconds * 1000)));
    }
}

// Every file below `folder`, relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    // The iterator promises no order, so the list is sorted to be comparable.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty; callers have to tell that from their own
    // checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class WatchFolderTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // 0.2 s and 0.6 s long: replacing one by the other changes the contents, and the length of an
    // output tells which of the two it was made from.
    QString clip, longer;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        clip = dir.filePath("clip.mp4");
        longer = dir.filePath("longer.mp4");
        QVERIFY(test::makeClip(clip, 0.2));
        QVERIFY(test::makeClip(longer, 0.6));
    }

    // Files land in bursts, slowly, renamed in from temporary names, and some go again before
    // they settle; one cannot be converted and one changes after its conversion. Each complete
    // file is converted exactly once (by the events and by the outputs, which are written
    // beside the sources and never taken themselves), and none was read half-written.
    void everyCompleteFileOnce()
    {
        const QString in = dir.filePath("busy");
        QVERIFY(QDir().mkpath(in));
        QVERIFY(QFile::copy(clip, in + "/existing.mp4"));
        // With --same-folder the outputs appear in the watched folder itself, which puts to the
        // test that they are not taken as sources.
        WatchProcess watch(watchArgs(in, {"--same-folder", "--json"}));
        // The first event shows that the watch is at work; files written from here on arrive under
        // its eyes instead of being found at the start.
        QVERIFY2(watch.waitFor([&] { return !watch.of("queued", in + "/existing.mp4").isEmpty(); },
                               30000),
                 watch.process.readAllStandardError().constData());

        const QByteArray bytes = readAll(clip);
        // How many conversions each source must get. The broken file and the removed ones are kept
        // apart, as they must get none.
        QHash<QString, int> expected{{in + "/existing.mp4", 1}};
        std::vector<std::thread> writers;
        for (int i = 0; i < 5; ++i) {
            const QString path = in + QStringLiteral("/slow%1.mp4").arg(i);
            // A piece every 10 s / 20 = 0.5 s stays under the settle time of 1 s. The first file
            // pauses 2.5 s more after its eleventh piece, about 3 s of quiet while the file is
            // still open, so quiet alone must not count as complete.
            expected.insert(path, 1);
            // One stays open and quiet for longer than the settle time.
            writers.emplace_back(writeSlowly, path, bytes, 20, 10.0, i == 0 ? 2.5 : 0.0);
        }
        QStringList gone;
        for (int burst = 0; burst < 4; ++burst) {
            for (int i = 0; i < 45; ++i) {
                const QString path = in + QStringLiteral("/burst%1-%2.mp4").arg(burst).arg(i);
                QVERIFY(QFile::copy(clip, path));
                expected.insert(path, 1);
            }
            // Two ways a download can look before it is done, one hidden and one visible. Only the
            // final name is expected, so an event for a temporary name fails the check of the
            // queued inputs below.
            for (const QString &temporary :
                 {QStringLiteral("/.r%1.mp4.part"), QStringLiteral("/d%1.mp4.crdownload")}) {
                const QString from = in + temporary.arg(burst);
                const QString to = in + QStringLiteral("/renamed-%1-%2.mp4")
                                            .arg(burst)
                                            .arg(temporary.contains("part") ? "r" : "d");
                QVERIFY(QFile::copy(clip, from));
                QVERIFY(QFile::rename(from, to));
                expected.insert(to, 1);
            }
            const QString removed = in + QStringLiteral("/removed%1.mp4").arg(burst);
            QVERIFY(QFile::copy(clip, removed));
            gone << removed;
            // At most 300 ms pass before the file is removed, well inside the settle time of 1 s,
            // so it must not be queued.
            watch.pump(int(settleSeconds * 300));
            QVERIFY(QFile::remove(removed));
            watch.pump(700);
        }
        const QString broken = in + "/broken.mp4";
        // It has the name of a video but not the contents, so it must be queued once and fail
        // once.
        QVERIFY(test::writeFileOfSize(broken, 4096));
        const QString changed = in + "/changed.mp4";
        QVERIFY(QFile::copy(clip, changed));
        expected.insert(changed, 2);

        // The change waits for the first conversion to end; made earlier, it could merge with the
        // first version into a single conversion and the count of 2 would not be reached.
        QVERIFY(watch.waitFor([&] { return watch.ended("converted", changed) == 1; }, 120000));
        // QFile::copy does not overwrite, so the old file has to go first.
        QVERIFY(QFile::remove(changed));
        QVERIFY(QFile::copy(longer, changed));
        for (std::thread &writer : writers)
            writer.join();

        // Asks for at least the expected number. Too many conversions are caught by the exact
        // counts further down, after a spell of listening.
        const auto allDone = [&] {
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                if (watch.ended("converted", it.key()) < it.value())
                    return false;
            }
            return watch.ended("failed", broken) == 1;
        };
        QVERIFY2(watch.waitFor(allDone, 180000), qPrintable(watch.process.readAllStandardError()));
        // Nothing more comes: no output is taken as an input, no file twice.
        watch.waitFor([] { return false; }, int(settleSeconds * 3000));
        // SIGTERM, which a service manager sends, is an orderly end with code 0; SIGINT gives 130
        // in restartSeesOnlyNewFiles.
        QCOMPARE(watch.stop(SIGTERM), 0);

        QSet<QString> outputs;
        // Whatever was queued has to be a known source, which rules out outputs, temporary names
        // and removed files together.
        for (const QJsonObject &queued : watch.of("queued")) {
            const QString input = queued.value("input").toString();
            QVERIFY2(expected.contains(input) || input == broken, qPrintable(input));
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(watch.of("queued", it.key()).size(), it.value());
            QCOMPARE(watch.ended("converted", it.key()), it.value());
            for (const QJsonObject &finished : watch.of("finished", it.key())) {
                const QString output = finished.value("output").toString();
                QVERIFY2(QFileInfo(output).isFile(), qPrintable(output));
                // No two conversions may name the same output, not even the two of changed.mp4.
                QVERIFY(!outputs.contains(output));
                outputs.insert(output);
            }
        }
        QCOMPARE(watch.of("queued", broken).size(), 1);
        for (const QString &path : gone)
            QVERIFY2(watch.of("queued", path).isEmpty(), qPrintable(path));
        // The folder holds the sources, their outputs and nothing half-done.
        QCOMPARE(QDir(in).entryList(QDir::Files | QDir::Hidden).size(),
                 expected.size() + 1 + outputs.size());
        // The sources are 1 existing, 5 slow, 4 × 45 = 180 in bursts, 4 × 2 = 8 renamed and 1
        // changed, 195 in all. The changed one counts twice, so 196 conversions are reported, and
        // the folder holds 195 + 1 broken + 196 outputs = 392 files.
        const QJsonObject summary = watch.events.last();
        QCOMPARE(summary.value("event").toString(), "summary");
        QCOMPARE(summary.value("converted").toInt(), outputs.size());
        QCOMPARE(summary.value("failed").toInt(), 1);
        QCOMPARE(summary.value("interrupted").toBool(), false);
        // Complete sources give complete outputs.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Only the 5 slow and 8 renamed files are probed, those that existed unfinished or
            // under another name first.
            if (!it.key().contains("slow") && !it.key().contains("renamed"))
                continue;
            const QString output =
                watch.of("finished", it.key()).first().value("output").toString();
            QVERIFY2(qAbs(test::probeDuration(output) - 0.2) < 0.05, qPrintable(output));
        }
        // Events keep their order, so the last one belongs to the second conversion. A length of
        // 0.6 s shows that the new contents were read and not the old.
        const QString second = watch.of("finished", changed).last().value("output").toString();
        QVERIFY(qAbs(test::probeDuration(second) - 0.6) < 0.05);
    }

    // The service's command line (its ExecStart, reading watch.conf) and the plain output it
    // writes to the journal: one line per file. Converted sources are put away only once
    // converted: moved keeping their names, or into the trash.
    void putAwayAndOneLinePerFile_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("moved, through the service's command line") << false;
        QTest::newRow("into the trash") << true;
    }
    void putAwayAndOneLinePerFile()
    {
        QFETCH(bool, trash);
        // The folder names hold Korean letters and a space, and so does one file, to try them on
        // the command line, in the options file and in the printed lines.
        const QString root = dir.filePath(trash ? "trash" : "service");
        const QString in = root + "/받은 영상";
        const QString out = root + "/변환";
        const QString done = root + "/끝난 원본";
        QVERIFY(QDir().mkpath(in));
        QVERIFY(QFile::copy(clip, in + "/a.mp4"));
        QVERIFY(QFile::copy(clip, in + "/b c.mp4"));
        QVERIFY(test::writeFileOfSize(in + "/broken.mp4", 2048));
        QStringList args;
        if (trash) {
            args = watchArgs(in, {"-o", out, "--trash-source"});
        } else {
            const QString home = QDir::homePath();
            QVERIFY(QDir().mkpath(home + "/.config/Tovana"));
            QFile conf(home + "/.config/Tovana/watch.conf");
            QVERIFY(conf.open(QIODevice::WriteOnly));
            // One option to a line with its value unquoted after it, so a path with a space has to
            // be taken up to the end of the line.
            conf.write(
                QStringLiteral("# 감시 폴더\n--watch %1\n--settle 1\n-o %2\n--move-done %3\n")
                    .arg(in, out, done)
                    .toUtf8());
            conf.close();
            QFile unit(QStringLiteral(TOVANA_PACKAGING_DIR) + "/tovana-watch.service.in");
            QVERIFY(unit.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(unit.readAll());
            // The arguments come from the packaged unit itself, so a change to its command line is
            // tried here too. The multiline option lets ^ and $ match at each line of the text.
            const QRegularExpressionMatch exec =
                QRegularExpression("^ExecStart=@TOVANA_CLI@ (.*)$",
                                   QRegularExpression::MultilineOption)
                    .match(text);
            QVERIFY(exec.hasMatch());
            // systemd replaces %h by the home directory; here it is done by hand. Splitting at
            // single spaces holds as long as neither the unit's arguments nor the home path
            // contain a space of their own.
            args = exec.captured(1).replace("%h", home).split(' ');
        }
        WatchProcess watch(args);
        QVERIFY2(watch.waitFor([&] { return watch.lines.size() == 3; }, 60000),
                 watch.process.readAllStandardError().constData());
        // Two more seconds of listening: a second line for some file, or a source taken again,
        // would break the count of four below.
        watch.waitFor([] { return false; }, int(settleSeconds * 2000));
        QCOMPARE(watch.stop(SIGTERM), 0);
        QCOMPARE(watch.lines.size(), 4);
        QStringList lines = watch.lines.mid(0, 3);
        // The files end in no fixed order. Sorted, 실 comes before 완, so the failure is first, and
        // the two finished files follow by name.
        lines.sort();
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("[실패] %1/broken.mp4: ").arg(in)),
                 qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), QStringLiteral("[완료] %1/a.mp4 → %2/a.mp4").arg(in, out));
        QCOMPARE(lines.at(2), QStringLiteral("[완료] %1/b c.mp4 → %2/b c.mp4").arg(in, out));
        QVERIFY(watch.lines.last().startsWith("[요약]"));
        // The failed source stays; the converted ones went.
        QCOMPARE(QDir(in).entryList(QDir::Files | QDir::Hidden), QStringList{"broken.mp4"});
        // The desktop trash keeps its files in Trash/files below the user's data directory.
        const QString kept = trash ? qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files" : done;
        // The size is compared with the clip's, to show that the source was put away and not
        // something else under its name.
        for (const char *name : {"a.mp4", "b c.mp4"})
            QVERIFY2(QFileInfo(kept + "/" + name).size() == QFileInfo(clip).size(), name);
        QCOMPARE(test::probedCodecs(out + "/a.mp4"), QStringList({"h264", "aac"}));
    }

    // Without -r only the folder's own files are taken; with it those below it too, in folders
    // made while it is watched as well, written flat into the output folder or, with
    // --keep-tree, in their places below it.
    void subfolders_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("without -r") << QStringList{} << QStringList{"top.mp4"};
        QTest::newRow("-r") << QStringList{"-r"} << QStringList{"top.mp4", "x.mp4", "y.mp4"};
        QTest::newRow("-r --keep-tree")
            << QStringList{"-r", "--keep-tree"} << QStringList{"a/b/x.mp4", "a/c/y.mp4", "top.mp4"};
    }
    void subfolders()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, outputs);
        // The arguments are part of the folder name, so each row watches a fresh folder and finds
        // nothing remembered from another.
        const QString root = dir.filePath(QStringLiteral("tree-%1").arg(args.join("")));
        const QString in = root + "/in";
        const QString out = root + "/out";
        QVERIFY(QDir().mkpath(in + "/a/b"));
        QVERIFY(QFile::copy(clip, in + "/top.mp4"));
        QVERIFY(QFile::copy(clip, in + "/a/b/x.mp4"));
        WatchProcess watch(watchArgs(in, QStringList{"-o", out, "--json"} + args));
        // Once top.mp4 is converted the watch is surely running, so the folder made next is one
        // that appears during it.
        QVERIFY2(
            watch.waitFor([&] { return watch.ended("converted", in + "/top.mp4") == 1; }, 60000),
            watch.process.readAllStandardError().constData());
        QVERIFY(QDir().mkpath(in + "/a/c"));
        QVERIFY(QFile::copy(clip, in + "/a/c/y.mp4"));
        QVERIFY(watch.waitFor([&] { return watch.ended("converted") == outputs.size(); }, 60000));
        // Without -r the expected count is reached before this point, so only this wait gives a
        // file wrongly taken from a subfolder time to show up.
        watch.waitFor([] { return false; }, int(settleSeconds * 3000));
        QCOMPARE(watch.stop(SIGTERM), 0);
        QCOMPARE(watch.of("queued").size(), outputs.size());
        // filesBelow sorts, so the rows have to list their outputs in sorted order: "a/c/y.mp4"
        // before "top.mp4".
        QCOMPARE(filesBelow(out), outputs);
        QCOMPARE(test::probedCodecs(out + "/" + outputs.first()), QStringList({"h264", "aac"}));
    }

    // --stall-timeout acts as in other runs: a stalled encode is reported ("응답 없음"), one
    // that moves again is reported as moving, and one that stays still is given up as failed,
    // and not taken again until it changes.
    void stalledEncodes_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("events") << true;
        QTest::newRow("the journal's lines") << false;
    }
    void stalledEncodes()
    {
        QFETCH(bool, json);
        const QString root = dir.filePath(json ? "stall-json" : "stall-plain");
        const QString in = root + "/in";
        QVERIFY(QDir().mkpath(in) && QDir().mkpath(root + "/bin"));
        QVERIFY(test::writeFakeTool(root + "/bin", "ffmpeg",
                                    test::stallingFfmpeg(test::findTool("ffmpeg"))));
        QVERIFY(test::makeClip(in + "/late.mp4", 1.0));
        QVERIFY(QFile::copy(clip, in + "/stuck.mp4"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The folder goes in front of PATH for the watch only. The path of the real ffmpeg was
        // looked up with the test's own PATH, so the script does not find itself.
        env.insert("PATH", root + "/bin:" + env.value("PATH"));
        // Ten seconds to give up, with the report at half of that. late.mp4 stands still for 7 s,
        // between the two, so it is reported at 5 s and still converts; stuck.mp4 is reported at 5
        // s and given up at 10 s.
        QStringList args = watchArgs(in, {"-o", root + "/out", "--stall-timeout", "10"});
        if (json)
            args << "--json";
        WatchProcess watch(args, env);
        const QString stuck = in + "/stuck.mp4";
        const QString late = in + "/late.mp4";
        const QString givenUp = "응답 없음: 10초 동안 진행이 없어 멈췄습니다 (--stall-timeout)";
        if (!json) {
            const QStringList want{"[응답 없음] late.mp4: 5초 동안 진행이 없습니다",
                                   "[응답 없음] stuck.mp4: 5초 동안 진행이 없습니다",
                                   "[재개] late.mp4: 다시 진행합니다",
                                   QStringLiteral("[실패] %1: %2").arg(stuck, givenUp),
                                   QStringLiteral("[완료] %1 → %2/out/late.mp4").arg(late, root)};
            // The two files run side by side, so the lines may come in any order and only their
            // presence is asked for.
            const auto allThere = [&] {
                return std::all_of(want.cbegin(), want.cend(),
                                   [&](const QString &line) { return watch.lines.contains(line); });
            };
            QVERIFY2(watch.waitFor(allThere, 60000), qPrintable(watch.lines.join('\n')));
            QCOMPARE(watch.stop(SIGTERM), 0);
            return;
        }
        QVERIFY2(watch.waitFor(
                     [&] {
                         return watch.ended("failed", stuck) == 1 &&
                                watch.ended("converted", late) == 1;
                     },
                     60000),
                 qPrintable(watch.lines.join('\n')));
        // The events are matched to files by id: "queued" gives the name for an id, and the later
        // ones are looked up by it.
        QHash<quint64, QString> names;
        QHash<QString, QStringList> events;
        for (const QJsonObject &e : watch.events) {
            const quint64 id = quint64(e.value("id").toDouble());
            const QString event = e.value("event").toString();
            if (event == "queued")
                names.insert(id, QFileInfo(e.value("input").toString()).fileName());
            if (event == "stalled" || event == "resumed")
                events[names.value(id)] << event;
            if (event == "finished")
                events[names.value(id)] << e.value("result").toString();
        }
        QCOMPARE(events.value("late.mp4"), QStringList({"stalled", "resumed", "converted"}));
        QCOMPARE(events.value("stuck.mp4"), QStringList({"stalled", "failed"}));
        QVERIFY2(watch.of("finished", stuck).first().value("log").toString().endsWith(givenUp),
                 qPrintable(watch.of("finished", stuck).first().value("log").toString()));

        // Left alone while it stays as it was; taken again once it changes.
        watch.waitFor([] { return false; }, int(settleSeconds * 3000));
        QCOMPARE(watch.of("queued", stuck).size(), 1);
        QVERIFY(QFile::remove(stuck));
        QVERIFY(QFile::copy(longer, stuck));
        // Being queued again is enough. The new file has the same name, so its encode would stand
        // still too, and the stop below ends it.
        QVERIFY(watch.waitFor([&] { return watch.of("queued", stuck).size() == 2; }, 30000));
        QCOMPARE(watch.stop(SIGTERM), 0);
        QCOMPARE(watch.of("queued", late).size(), 1);
    }

    // What cannot be watched is a usage error before anything runs.
    void refusedBeforeStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such folder")
            << QStringList{"--watch", "nowhere", "-o", "out"} << "감시할 폴더가 없습니다";
        QTest::newRow("a file, not a folder")
            << QStringList{"--watch", "clip.mp4", "-o", "out"} << "감시할 폴더가 없습니다";
        QTest::newRow("sources moved into the watched folder")
            << QStringList{"--watch", ".", "-o", "out", "--move-done", "."}
            << "--move-done 폴더가 감시 폴더와 같습니다";
        // No --watch is given here: the options file could have held it, so the unreadable file
        // has to be what is reported.
        QTest::newRow("options file missing") << QStringList{"--options-file", "none.conf"}
                                              << "옵션 파일을 읽을 수 없습니다: none.conf";
    }
    void refusedBeforeStart()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // A refusal ends on its own well within 30 s, while a watch that started after all would
        // run on and fail the check of r.ended.
        const test::CliResult r =
            test::runCli(args, dir.path(), QProcessEnvironment::systemEnvironment(), 30000);
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.errText().contains(message), qPrintable(r.errText()));
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath("out"))); // nothing made
    }

    // A restart converts what came or changed while the watch was stopped, and nothing else;
    // a file whose encode the stop ended is converted then too.
    void restartSeesOnlyNewFiles()
    {
        const QString in = dir.filePath("restart");
        const QString out = dir.filePath("restart-out");
        QVERIFY(QDir().mkpath(in));
        for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
            QVERIFY(QFile::copy(clip, in + "/" + name));
        {
            WatchProcess watch(watchArgs(in, {"-o", out, "--json"}));
            QVERIFY(watch.waitFor([&] { return watch.ended("converted") == 3; }, 60000));
            // 130 is 128 + 2, the shell's number for an end by SIGINT. The summary says
            // interrupted here, but not after SIGTERM.
            QCOMPARE(watch.stop(SIGINT), 130);
            QCOMPARE(watch.events.last().value("interrupted").toBool(), true);
        }
        // While nothing watches, d.mp4 is new and a.mp4 gets other contents; b.mp4 and c.mp4 stay
        // as they were and must not be queued again.
        QVERIFY(QFile::copy(clip, in + "/d.mp4"));
        QVERIFY(QFile::remove(in + "/a.mp4"));
        QVERIFY(QFile::copy(longer, in + "/a.mp4"));
        {
            // Up-scaled to 2160p, so that an encode lasts long enough to be stopped.
            WatchProcess watch(watchArgs(in, {"-o", out, "--json", "--set", "resolution=1"}));
            QVERIFY(watch.waitFor([&] { return watch.ended("converted") == 2; }, 60000));
            // Time for b.mp4 and c.mp4 to be queued if the first run had not been remembered.
            watch.waitFor([] { return false; }, int(settleSeconds * 3000));
            QStringList converted;
            for (const QJsonObject &e : watch.of("queued"))
                converted << QFileInfo(e.value("input").toString()).fileName();
            converted.sort();
            QCOMPARE(converted, QStringList({"a.mp4", "d.mp4"}));

            // Stopped while it encodes: ended, not remembered.
            QVERIFY(test::makeClip(in + "/.e.mp4", 20));
            // The clip is made under a hidden name and renamed when whole, so the watch meets
            // e.mp4 complete.
            QVERIFY(QFile::rename(in + "/.e.mp4", in + "/e.mp4"));
            // Waits for "started" and not just "queued", so that the signal meets an encode under
            // way.
            QVERIFY(watch.waitFor([&] { return !watch.of("started", in + "/e.mp4").isEmpty(); },
                                  60000));
            QCOMPARE(watch.stop(SIGTERM), 0);
            QCOMPARE(watch.ended("canceled", in + "/e.mp4"), 1);
            QCOMPARE(watch.events.last().value("interrupted").toBool(), false);
            QVERIFY(!QFileInfo::exists(out + "/e.mp4"));
        }
        {
            WatchProcess watch(watchArgs(in, {"-o", out, "--json"}));
            // No up-scaling this time, so the 20 s clip gets done within the limit.
            QVERIFY(watch.waitFor([&] { return watch.ended("converted") == 1; }, 120000));
            watch.waitFor([] { return false; }, int(settleSeconds * 3000));
            // Only the canceled file comes back. The four others were remembered by the runs
            // before, across two restarts.
            QCOMPARE(watch.of("queued").size(), 1);
            QCOMPARE(watch.of("queued").first().value("input").toString(), in + "/e.mp4");
            QCOMPARE(watch.stop(SIGTERM), 0);
        }
        // The state is read with the program's own parser, after the run has ended and can no
        // longer write it.
        const std::optional<WatchState> state = parseWatchState(readAll(watchStatePath(in)));
        QVERIFY(state);
        // a to e, one entry each: a.mp4 was converted twice but is kept once. The keys are names
        // relative to the watched folder, while the output is a full path.
        QCOMPARE(state->files.size(), 5);
        QCOMPARE(state->files.value("e.mp4").output, out + "/e.mp4");
    }
};

TOVANA_CORE_TEST_MAIN(WatchFolderTest)
#include "tst_watchfolder.moc"
