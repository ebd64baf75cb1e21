/*
 * Runs tovana-cli on small sources and judges it by exit code, messages and the files it leaves.
 * initTestCase builds the sources once in a temporary folder that the tests share: a plain clip, a
 * Matroska file whose cue outlasts its pictures, and a clip with a rotation tag. Each test writes
 * into output folders of its own there, so the tests need only initTestCase before them and can
 * run in any order. Relative names in the arguments are looked up in that folder, which is handed
 * to runCli as well.
 */
#include "support/cli/clirun.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace tovana;
using test::runCli;

// What tovana-cli says about the check of its outputs, and what it says before a copy it cannot
// make.
class VerifyTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(test::makeClip(dir.filePath("clip.mp4"), 2.0));
        // Eight seconds with a key frame only at the start, and a cue that lasts to 20 s.
        const QString tracks = dir.filePath("tracks.mkv");
        // An interval of 400 frames is no shorter than the clip up to 50 frames a second (8 × 50 =
        // 400), so the interval itself brings no second key frame.
        QVERIFY(test::makeClip(tracks, 8.0, {"-c:v", "libx264", "-g", "400"}));
        QFile srt(dir.filePath("cue.srt"));
        QVERIFY(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:20,000\nHello\n");
        // Closed before ffmpeg opens it: until then the cue may still sit in the buffer of QFile.
        srt.close();
        // Both inputs are copied as they are, which keeps the 8 s of pictures beside a cue that
        // ends at 20 s. The failing check below lives on that difference.
        QVERIFY(test::runFfmpeg({"-i", tracks, "-i", srt.fileName(), "-map", "0", "-map", "1", "-c",
                                 "copy", dir.filePath("subtitled.mkv")}));
        QVERIFY(test::runFfmpeg({"-i", dir.filePath("clip.mp4"), "-c", "copy", "-metadata:s:v:0",
                                 "rotate=90", dir.filePath("phone.mp4")}));
    }

    void fullDecodeCheckConverts()
    {
        const auto r = runCli({"--verify", "full", "-o", "full", "clip.mp4"}, dir.path());
        QVERIFY2(r.ended && r.exitCode == 0, qPrintable(r.errText() + r.outText()));
        QVERIFY(QFileInfo(dir.filePath("full/clip.mp4")).size() > 0);
        // An unknown value is a usage error with code 2, unlike the 1 of a conversion that failed,
        // and the message repeats the value given.
        const auto bad = runCli({"--verify", "slow", "-o", "x", "clip.mp4"}, dir.path());
        QCOMPARE(bad.exitCode, 2);
        QVERIFY2(bad.errText().contains("--verify에는 quick, full 가운데 하나가 필요합니다: slow"),
                 qPrintable(bad.errText()));
    }

    // A copy whose MP4 header claims the cue's 20 s fails, in plain and JSON
    // output alike, with the same reason, and leaves no file.
    void failedCheckIsReported_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("plain") << false;
        QTest::newRow("json") << true;
    }
    void failedCheckIsReported()
    {
        QFETCH(bool, json);
        const QString out = json ? "json" : "plain";
        QStringList args{"-o",        out,     "--set",      "vcodec=4",     "--set",
                         "acodec=10", "--set", "subEmbed=1", "subtitled.mkv"};
        if (json)
            args.prepend("--json");
        const auto r = runCli(args, dir.path());
        QVERIFY(r.ended);
        QCOMPARE(r.exitCode, 1);
        // 20.0 is the end of the cue and 8.0 the length of the tracks, both set in initTestCase; a
        // change there has to be repeated here.
        const QString reason = "출력 검사 실패: 길이 20.0초, 예상 8.0초";
        if (json) {
            // Without this flag a run that wrote no "finished" event would pass, since the loop
            // would compare nothing.
            bool seen = false;
            for (const QJsonObject &o : test::jsonLines(r.out)) {
                if (o.value("event") != "finished")
                    continue;
                seen = true;
                QCOMPARE(o.value("result").toString(), QString("failed"));
                // Only the last line of the log is compared, so whatever stands before the reason
                // may vary.
                QCOMPARE(o.value("log").toString().section('\n', -1), reason);
            }
            QVERIFY(seen);
        } else {
            QVERIFY2(r.outText().contains("[실패] subtitled.mkv") && r.outText().contains(reason),
                     qPrintable(r.outText()));
        }
        // Hidden files count too, so a temporary file left behind fails this as well as a finished
        // output would.
        QCOMPARE(QDir(dir.filePath(out)).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Cut to a segment, the same copy converts with its subtitle, and so does its printed line,
    // which leaves nothing of the cut behind either.
    void copiedSegmentKeepsItsSubtitle()
    {
        // The segment from 3 s to 5 s lies inside the cue, which runs from 0 to 20 s, so a
        // subtitle is due in the result.
        const QStringList settings{"--set", "vcodec=4",    "--set", "acodec=10",
                                   "--set", "subEmbed=1",  "--set", "trimSeg=true",
                                   "--set", "trimStart=3", "--set", "trimEnd=5"};
        const auto r = runCli(
            QStringList{"-o", "segment"} + settings + QStringList{"subtitled.mkv"}, dir.path());
        QVERIFY2(r.ended && r.exitCode == 0, qPrintable(r.errText() + r.outText()));
        const auto printed = runCli(QStringList{"--print-commands", "-o", "printed"} + settings +
                                        QStringList{"subtitled.mkv"},
                                    dir.path());
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.errText()));
        // The printed text is run as a script from the same working directory, because the names
        // given to the command line were relative to it.
        QVERIFY(test::writeFile(dir.filePath("segment.sh"), printed.out));
        QByteArray log;
        QVERIFY2(test::runTool("sh", {"segment.sh"}, dir.path(), &log) == 0, log.constData());
        for (const char *folder : {"segment", "printed"}) {
            const QString out = dir.filePath(folder);
            // Folders are listed too, so a temporary folder left beside the output is noticed.
            QCOMPARE(
                QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                QStringList{"subtitled.mp4"});
            const QString file = out + "/subtitled.mp4";
            // The segment is 5 − 3 = 2 s long, with 0.6 s allowed on top. A header that took its
            // length from the cue's end would be far over that.
            QVERIFY2(test::probeDuration(file) < 2.6,
                     qPrintable(QString::number(test::probeDuration(file))));
            QCOMPARE(test::probeValues({"-show_entries", "stream=codec_type", file}),
                     QString("video\naudio\nsubtitle"));
        }
    }

    // A copy that becomes an encode is said before the file starts.
    void copyThatCannotBeMadeIsSaid()
    {
        const auto r = runCli(
            {"-o", "phone", "--set", "vcodec=4", "--set", "container=1", "phone.mp4"}, dir.path());
        QVERIFY2(r.ended && r.exitCode == 0, qPrintable(r.errText() + r.outText()));
        QVERIFY2(r.errText().contains("phone.mp4: 영상 복사 불가: MKV에는 회전 정보를 담을 수 "
                                      "없어"),
                 qPrintable(r.errText()));
        // The counterpart: the same copy setting on a clip without the rotation tag says nothing,
        // so the notice is tied to the obstacle and not to copying.
        const auto plain = runCli({"-o", "plaincopy", "--set", "vcodec=4", "clip.mp4"}, dir.path());
        QVERIFY(plain.ended && plain.exitCode == 0);
        QVERIFY2(!plain.errText().contains("영상 복사 불가"), qPrintable(plain.errText()));
    }
};

TOVANA_CORE_TEST_MAIN(VerifyTest)
#include "tst_verify.moc"
