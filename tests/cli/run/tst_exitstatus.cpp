/*
 * Checks the exit status of runs that convert nothing: 2 for a command that cannot run as given, 1
 * when a file had to be left out of the printed list, 3 when ffmpeg or ffprobe is missing, 0 for
 * help and version. One folder is filled before the first test and shared by them, so a test must
 * leave it as it was. Most of this is enforced by taking a picture of the folder's whole contents
 * before the run and comparing it with one taken afterwards.
 */
#include "support/cli/clirun.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace tovana;
using test::runCli;

namespace {

// Every file under `folder` with its bytes: what "nothing lost, nothing made" compares.
QMap<QString, QByteArray> everything(const QString &folder)
{
    QMap<QString, QByteArray> all;
    // Hidden entries count, so a leftover under a dot name is noticed, and the walk goes into
    // subfolders.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A folder cannot be opened for reading and gets a marker instead of bytes, so a new empty
        // folder, such as an output folder made too early, also shows as a difference.
        all.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<folder>"));
    }
    return all;
}

} // namespace

class ExitStatusTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Holds the FIFO, apart from the folder whose files are read in full.
    QTemporaryDir special;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(test::makeClip(dir.filePath("clip.mp4"), 0.5));
        // A line break is a legal character in a file name here; unprintableNameLeftOut uses this
        // copy.
        QVERIFY(QFile::copy(dir.filePath("clip.mp4"), dir.filePath("line\nbreak.mp4")));
        // A folder without any video: it serves the rows on folders, wrong file types and bad
        // settings files.
        QDir().mkpath(dir.filePath("docs"));
        QFile notes(dir.filePath("docs/a.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("notes");
        // A snapshot past the size a settings file may have: an object, padded.
        QFile big(dir.filePath("docs/big.json"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Valid JSON of 2 MiB and two bytes against a limit of 1 MB, so its size is the one thing
        // to refuse it for. Both files are closed, and their buffered bytes written, when this
        // function returns.
        big.write("{}" + QByteArray(2 * 1024 * 1024, ' '));
        // Outside `dir`: comparing its contents would open the FIFO and wait on it.
        QVERIFY(special.isValid());
        QCOMPARE(::mkfifo(QFile::encodeName(special.filePath("fifo")).constData(), 0600), 0);
    }

    // A command that cannot run as given says what is wrong, ends with 2 and changes nothing.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Turns the UTF-8 literal into a QString. The row with the FIFO is added directly because
        // its message holds a path known only at run time.
        const auto row = [](const char *tag, const QStringList &args, const char *message) {
            QTest::newRow(tag) << args << QString::fromUtf8(message);
        };
        // clip.mp4 is there and could be converted, yet one missing input refuses the whole
        // command.
        row("missing file", {"-o", "out", "clip.mp4", "nothere.mp4"},
            "파일이나 폴더가 없습니다: nothere.mp4");
        row("folder without videos", {"-o", "out", "docs"}, "폴더에 영상 파일이 없습니다: docs");
        row("not a video", {"-o", "out", "docs/a.txt"},
            "영상 파일이 아닙니다 (확장자로 판단): docs/a.txt");
        row("unknown preset", {"--preset", "ultra", "-o", "out", "clip.mp4"},
            "프리셋 'ultra'이(가) 없습니다");
        row("--set on an unknown key", {"--set", "quality=3", "-o", "out", "clip.mp4"},
            "--set quality=3: 알 수 없는 설정입니다");
        // Five names stand for the numbers 0 to 4, so 7 is neither a name nor a number in range.
        row("--set outside the list", {"--set", "container=7", "-o", "out", "clip.mp4"},
            "--set container=7: mp4, mkv, webm, mov, gif 가운데 하나여야 합니다 (또는 0부터 "
            "4까지의 "
            "번호)");
        row("settings file missing", {"--settings", "none.json", "-o", "out", "clip.mp4"},
            "설정 파일을 읽을 수 없습니다: none.json");
        // Read to no end, blocking, or too large for a snapshot: refused before reading it.
        const QString fifo = special.filePath("fifo");
        QTest::newRow("settings file endless")
            << QStringList{"--settings", "/dev/zero", "-o", "out", "clip.mp4"}
            << "설정 파일이 일반 파일이 아닙니다: /dev/zero";
        QTest::newRow("settings file a FIFO")
            << QStringList{"--settings", fifo, "-o", "out", "clip.mp4"}
            << "설정 파일이 일반 파일이 아닙니다: " + fifo;
        row("settings file too large", {"--settings", "docs/big.json", "-o", "out", "clip.mp4"},
            "설정 파일이 너무 큽니다(1 MB까지 읽습니다): docs/big.json");
        row("settings file not a snapshot", {"--settings", "docs/a.txt", "-o", "out", "clip.mp4"},
            "설정 파일이 JSON 객체가 아닙니다: docs/a.txt");
        // docs/a.txt is a file, so no folder can be made below it.
        row("output folder that cannot be made", {"-o", "docs/a.txt/out", "clip.mp4"},
            "출력 폴더를 만들 수 없습니다.");
        row("burned subtitle file missing",
            {"--set", "subBurn=true", "--set", "subPath=none.srt", "-o", "out", "clip.mp4"},
            "입힐 자막 파일이 없습니다: none.srt");
        row("trim start beyond ffmpeg's range",
            {"--set", "trimSeg=true", "--set", "trimStart=9999999999999", "-o", "out", "clip.mp4"},
            "자르기 시작 시간 '9999999999999': ffmpeg가 다룰 수 있는 시간을 넘습니다");
        row("trim end no time",
            {"--set", "trimSeg=true", "--set", "trimEnd=1:75", "-o", "out", "clip.mp4"},
            "자르기 끝 시간 '1:75': ffmpeg의 시간 형식이 아닙니다");
        // The two times are written differently but compared as times: the end is at 2 seconds,
        // the start at 5.
        row("trim end before its start",
            {"--set", "trimSeg=true", "--set", "trimStart=5", "--set", "trimEnd=00:00:02", "-o",
             "out", "clip.mp4"},
            "자르기 끝 시간 '00:00:02'이(가) 시작 시간 '5'보다 앞서거나 같습니다");
        row("trim checked before printing too",
            {"--print-commands", "--set", "trimSeg=true", "--set", "trimStart=-3", "-o", "out",
             "clip.mp4"},
            "자르기 시작 시간 '-3': 0보다 앞설 수 없습니다");
        row("unknown option", {"--fast", "-o", "out", "clip.mp4"}, "알 수 없는 옵션입니다: --fast");
        row("no output place", {"clip.mp4"}, "출력 위치를 정하세요: -o DIR 또는 --same-folder");
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const auto before = everything(dir.path());
        const auto r = runCli(args, dir.path());
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 2);
        // The message must come first on standard error, straight after the program's name; the
        // pointer to --help may follow anywhere.
        QVERIFY2(r.errText().startsWith("tovana-cli: " + message), qPrintable(r.errText()));
        QVERIFY(r.errText().contains("--help"));
        // Standard output stays empty, so whatever reads it does not take an error for a result.
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(everything(dir.path()), before);
    }

    // A name that cannot stand in a printed line is named and left out; the others print, and
    // the status says that not every file is there.
    void unprintableNameLeftOut_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("commands") << "--print-commands";
        QTest::newRow("table") << "--print-table";
    }
    void unprintableNameLeftOut()
    {
        QFETCH(QString, option);
        const auto before = everything(dir.path());
        // The name that cannot be printed comes first, so the line for clip.mp4 shows that the run
        // went on after it.
        const auto r = runCli({option, "-o", "out", "line\nbreak.mp4", "clip.mp4"}, dir.path());
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.outText().split('\n', Qt::SkipEmptyParts);
        // One line for one file: no heading, even for the table, and no stray half of the broken
        // name.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("clip.mp4"), qPrintable(lines.first()));
        // The message shows the line break as a backslash and an n, which keeps it on one line
        // itself.
        QVERIFY2(r.errText().contains(" 명령 줄로 쓸 수 없어 뺍니다: " + dir.path() +
                                      "/line\\nbreak.mp4\n"),
                 qPrintable(r.errText()));
        QCOMPARE(everything(dir.path()), before);
    }

    // Without ffmpeg or ffprobe nothing is converted: 3.
    void toolsMissing_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("missing");
        // With both tools gone, ffmpeg has to be among those named.
        QTest::newRow("neither") << QStringList() << "ffmpeg";
        QTest::newRow("no ffprobe") << QStringList({"ffmpeg"}) << "ffprobe";
        QTest::newRow("no ffmpeg") << QStringList({"ffprobe"}) << "ffmpeg";
    }
    void toolsMissing()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, missing);
        QTemporaryDir bin;
        for (const QString &tool : present)
            QVERIFY(QFile::link(test::findTool(tool), bin.filePath(tool)));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // PATH is replaced, not extended, so tools installed on the system are not found through
        // it. The folder holds links to just the tools the row lists.
        env.insert("PATH", bin.path());
        const QString out = dir.filePath("tools-" + QString(QTest::currentDataTag()));
        const auto r = runCli({"-o", out, "clip.mp4"}, dir.path(), env);
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.errText().contains(missing + "을(를) 찾을 수 없습니다"),
                 qPrintable(r.errText()));
        // The missing tool ends the run without leaving even an output folder behind.
        QVERIFY(!QFileInfo::exists(out));
    }

    void helpAndVersion()
    {
        for (const char *flag : {"--help", "-h", "--version"}) {
            const auto r = runCli({flag}, dir.path());
            QVERIFY(r.ended);
            QCOMPARE(r.exitCode, 0);
            QVERIFY(!r.out.isEmpty());
            // Help and version were asked for, so they go to standard output with status 0, and
            // standard error stays empty.
            QCOMPARE(r.err, QByteArray());
        }
    }
};

TOVANA_CORE_TEST_MAIN(ExitStatusTest)
#include "tst_exitstatus.moc"
