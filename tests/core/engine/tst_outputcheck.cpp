/*
 * Tests the check made on an encoded file before it may take its final name. Settings and probe
 * give an expectation, the written file gives findings, and comparing them yields an empty string
 * for a pass or a reason, which becomes the last line of the job's log. The first tests feed
 * hand-made values to those functions; later ones run whole jobs with real or scripted tools, and
 * the last drives the checker alone. The job tests share one generated clip and one temporary
 * directory, so output names and the order of the tests matter.
 */
#include "core/engine/jobprocess.h"
#include "core/engine/outputcheck.h"
#include "core/engine/outputchecker.h"
#include "core/engine/outputfiles.h"
#include "core/engine/postencode.h"
#include "core/media/tools.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tovana;

Q_DECLARE_METATYPE(OutputExpectation)
Q_DECLARE_METATYPE(OutputFindings)
Q_DECLARE_METATYPE(ConversionSettings)
Q_DECLARE_METATYPE(MediaInfo)

namespace {

// The tools with ffprobe, or with the probe helper, looking at the written file.
Tools probingWith(bool helper)
{
    Tools tools = Tools::located();
    // An empty probe path selects ffprobe, so the field is set in both cases and does not depend
    // on what was located.
    tools.probe = helper ? QStringLiteral(TOVANA_PROBE_EXECUTABLE) : QString();
    return tools;
}

// A duration of 0 means the length is unknown and is not compared. Setting longer lifts the upper
// limit on the length but keeps the lower one.
OutputExpectation expecting(bool video, bool audio, double duration, bool longer = false)
{
    OutputExpectation e;
    e.video = video;
    e.audio = audio;
    e.duration = duration;
    e.mayRunLonger = longer;
    return e;
}

// The defaults describe a readable, non-empty file, so a row can spoil one thing at a time. A
// position of 0 means none was measured; otherwise the rows that leave it out would fail as too
// short.
OutputFindings found(bool video, bool audio, double duration, double position = 0,
                     qint64 size = 1000)
{
    OutputFindings f;
    f.size = size;
    f.readable = true;
    f.video = video;
    f.audio = audio;
    f.duration = duration;
    f.lastPosition = position;
    return f;
}

// A negative videoLength means no picture, while 0 means a picture whose length is unknown. Each
// track is a pair of start and length in seconds.
MediaInfo sourceWith(double duration, double videoStart, double videoLength,
                     QList<std::pair<double, double>> tracks)
{
    MediaInfo m;
    m.duration = duration;
    m.hasVideo = videoLength >= 0;
    m.video.codec = "h264";
    m.video.startTime = videoStart;
    m.video.duration = videoLength;
    // Index 0 is left to the picture, so the sound tracks count from 1.
    int index = 1;
    for (const auto &[start, length] : tracks) {
        AudioStreamInfo a;
        a.codec = "aac";
        a.channels = 2;
        a.streamIndex = index++;
        a.startTime = start;
        a.duration = length;
        m.audio << a;
    }
    return m;
}

} // namespace

class OutputCheckTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString clip; // 3 s with picture and sound

    // A job that writes `args` (then the partial path) into a partial file for out.mkv.
    EncodeJob job(const QStringList &args, const OutputExpectation &expected,
                  const QString &name = "out.mkv")
    {
        EncodeJob j;
        j.id = 7;
        j.name = "clip.mkv";
        j.input = clip;
        j.output = dir.filePath(name);
        // Calling job() already reserves the partial output on disk. The hold is moved into the
        // job so that it lasts as long as the job does and does not end with this function.
        PartialOutput partial = createPartialOutput(j.output);
        j.partial = partial.path;
        j.partialHold = std::move(partial.hold);
        // With -y ffmpeg writes over a file already at the partial path instead of asking. The
        // path must stay the last argument, because the scripted ffmpeg further down finds its
        // output there.
        j.args = QStringList{"-y", "-v", "error", "-i", clip} + args + QStringList{j.partial};
        j.duration = expected.duration;
        j.expected = expected;
        return j;
    }

    struct Ended {
        bool ok = false;
        QString log;
    };
    // Runs the job to its end in a local event loop. The spy is attached before start() so that no
    // signal is missed, and a job that gives none within 60 seconds counts as failed with its own
    // log text.
    Ended run(const EncodeJob &j, const Tools &tools = Tools::located())
    {
        JobProcess process(j, nullptr, defaultStallTimeoutMs, tools);
        QSignalSpy finished(&process, &JobProcess::finished);
        process.start();
        if (!finished.wait(60000))
            return {false, "no end"};
        return {finished.first().at(0).toBool(), finished.first().at(1).toString()};
    }

private slots:
    // If the clip cannot be made, the failure here makes Qt Test skip the tests that would read
    // it.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        clip = dir.filePath("clip.mkv");
        QVERIFY(test::makeClip(clip, 3.0));
    }

    void verdict_data()
    {
        QTest::addColumn<OutputExpectation>("expected");
        QTest::addColumn<OutputFindings>("found");
        QTest::addColumn<QString>("failure");
        const QString p = "출력 검사 실패: ";
        QTest::newRow("as asked") << expecting(true, true, 5) << found(true, true, 5.3, 5.0) << "";
        QTest::newRow("empty") << expecting(true, true, 5) << found(true, true, 5, 5, 0)
                               << p + "파일이 비어 있습니다";
        // This file also lacks both streams, yet the expected reason is that it could not be read,
        // so readability has to be judged before the streams.
        OutputFindings unreadable = found(false, false, 0);
        unreadable.readable = false;
        QTest::newRow("unreadable")
            << expecting(true, true, 5) << unreadable << p + "ffprobe가 파일을 읽지 못했습니다";
        QTest::newRow("picture missing")
            << expecting(true, true, 5) << found(false, true, 5) << p + "영상 스트림이 없습니다";
        QTest::newRow("sound missing")
            << expecting(true, true, 5) << found(true, false, 5) << p + "소리 스트림이 없습니다";
        QTest::newRow("sound alone needs no picture")
            << expecting(false, true, 5) << found(false, true, 5) << "";
        QTest::newRow("short") << expecting(true, true, 5) << found(true, true, 2.1, 2.1)
                               << p + "길이 2.1초, 예상 5.0초";
        // The reason rounds to one decimal, so 2.07 appears as 2.1 and 5.04 as 5.0. The gap of
        // 2.97 s is far over the half second allowed.
        QTest::newRow("long") << expecting(true, true, 2.07) << found(true, true, 5.04)
                              << p + "길이 5.0초, 예상 2.1초";
        // max(0.5 s, 2 %): 0.5 s of 5 s, 2 s of 100 s.
        QTest::newRow("within half a second")
            << expecting(true, true, 5) << found(true, true, 4.55) << "";
        // 4.45 is 0.55 s short of 5 and fails, where 4.55 in the row above is 0.45 s short and
        // passes. Rounding shows it as 4.5 in the reason.
        QTest::newRow("past half a second")
            << expecting(true, true, 5) << found(true, true, 4.45) << p + "길이 4.5초, 예상 5.0초";
        // For 100 s the 2 % share is the larger allowance, 2 s: 98.1 is 1.9 s short and passes,
        // 97.9 is 2.1 s short and fails.
        QTest::newRow("within 2 %") << expecting(true, true, 100) << found(true, true, 98.1) << "";
        QTest::newRow("past 2 %") << expecting(true, true, 100) << found(true, true, 97.9)
                                  << p + "길이 97.9초, 예상 100.0초";
        // The header says 30 s, ffmpeg got no further than 15.7 s: the source shrank.
        QTest::newRow("ffmpeg stopped early")
            << expecting(true, true, 30) << found(true, true, 30, 15.7)
            << p + "길이 15.7초, 예상 30.0초";
        QTest::newRow("copied segment from the key frame before")
            << expecting(true, true, 2, true) << found(true, true, 5.1, 5.1) << "";
        // mayRunLonger let 5.1 s pass for 2 s in the row above, but 1.0 s is still a full second
        // short, beyond the half second allowed.
        QTest::newRow("copied segment still not short")
            << expecting(true, true, 2, true) << found(true, true, 1.0)
            << p + "길이 1.0초, 예상 2.0초";
        QTest::newRow("length unknown") << expecting(true, true, 0) << found(true, true, 1) << "";
        // Streams and length are as asked here, so the decode error alone causes the failure, and
        // its text is carried into the reason.
        OutputFindings damaged = found(true, true, 5);
        damaged.decodeError = "[h264] error while decoding MB 3 2";
        QTest::newRow("decode error") << expecting(true, true, 5) << damaged
                                      << p + "디코딩 오류: [h264] error while decoding MB 3 2";
    }
    void verdict()
    {
        QFETCH(OutputExpectation, expected);
        QFETCH(OutputFindings, found);
        QFETCH(QString, failure);
        QCOMPARE(outputCheckFailure(expected, found), failure);
        // The comparison above has shown that failure equals the check's own answer, so this tests
        // the two functions as a chain: an empty reason commits, any other fails and is passed on
        // unchanged.
        const PostEncodeDecision decision = postEncodeDecision(failure);
        QCOMPARE(decision.action,
                 failure.isEmpty() ? PostEncodeAction::Commit : PostEncodeAction::Fail);
        QCOMPARE(decision.reason, failure);
    }

    // What the command maps and how long the output must be, from the settings and the probe.
    void expectation_data()
    {
        QTest::addColumn<ConversionSettings>("settings");
        QTest::addColumn<MediaInfo>("media");
        QTest::addColumn<OutputExpectation>("expected");
        const ConversionSettings plain;
        // Picture and sound have a length of 0, meaning unknown, so the container's 10 s is what
        // remains to go by.
        const MediaInfo both = sourceWith(10.0, 0, 0, {{0, 0}});
        QTest::newRow("container's length") << plain << both << expecting(true, true, 10);
        ConversionSettings videoOnly;
        videoOnly.extract = ExtractMode::VideoOnly;
        QTest::newRow("picture alone, its own span")
            << videoOnly << sourceWith(10.0, 0, 8.0, {{0, 10.0}}) << expecting(true, false, 8);
        ConversionSettings audioOnly;
        audioOnly.extract = ExtractMode::AudioOnly;
        // The first track decides with its own length of 4 s: neither its start at 0.5, the longer
        // second track nor the container's 10 s counts.
        QTest::newRow("sound alone, the first track's span")
            << audioOnly << sourceWith(10.0, 0, 10.0, {{0.5, 4.0}, {0, 9.0}})
            << expecting(false, true, 4);
        // An hour between picture and sound: both start at zero, the output is as long as the
        // longer stream.
        QTest::newRow("picture starting an hour late")
            << plain << sourceWith(3603, 3600, 3.0, {{0, 3.04}}) << expecting(true, true, 3.04);
        // The container's 3603 s includes the hour of gap and would be wrong for the output. With
        // no stream lengths to use instead, the expectation is 0 and the length goes unchecked.
        QTest::newRow("picture starting late, lengths unknown")
            << plain << sourceWith(3603, 3600, 0, {{0, 0}}) << expecting(true, true, 0);
        ConversionSettings trimmed;
        trimmed.trim = TrimMode::Segment;
        trimmed.trimStart = "1";
        trimmed.trimEnd = "3.5";
        QTest::newRow("segment") << trimmed << both << expecting(true, true, 2.5);
        // Each variant is copied from the one before, so the 1 to 3.5 range, 2.5 s long, carries
        // through to both copied rows. Changing trimmed changes all three.
        ConversionSettings copied = trimmed;
        copied.vcodec = VideoCodec::Copy;
        copied.container = Container::Mkv;
        QTest::newRow("copied segment") << copied << both << expecting(true, true, 2.5, true);
        // A copied segment has to begin at a key frame, which may lie before the requested start.
        // An MP4 edit list can hide that lead-in, so here the exact 2.5 s is expected and
        // mayRunLonger stays off.
        ConversionSettings copiedToMp4 = copied;
        copiedToMp4.container = Container::Mp4;
        QTest::newRow("copied segment behind an edit list")
            << copiedToMp4 << both << expecting(true, true, 2.5);
        QTest::newRow("no sound in the source")
            << plain << sourceWith(10.0, 0, 0, {}) << expecting(true, false, 10);
    }
    void expectation()
    {
        QFETCH(ConversionSettings, settings);
        QFETCH(MediaInfo, media);
        QFETCH(OutputExpectation, expected);
        SourceFile source("/videos/a.mkv");
        source.media = media;
        const OutputExpectation e = expectedOutput(settings, source);
        QCOMPARE(e.video, expected.video);
        QCOMPARE(e.audio, expected.audio);
        // An absolute tolerance also suits the row that expects 0, and it absorbs rounding from
        // subtracting times.
        QVERIFY2(qAbs(e.duration - expected.duration) < 1e-9,
                 qPrintable(QString::number(e.duration)));
        QCOMPARE(e.mayRunLonger, expected.mayRunLonger);
        // Without the probe nothing is known to be asked for.
        const OutputExpectation unknown = expectedOutput(settings, SourceFile("/videos/a.mkv"));
        QVERIFY(!unknown.video && !unknown.audio && unknown.duration == 0);
    }

    // The real ffmpeg exits 0 with outputs that are not what was asked: none takes its name, the
    // log ends with why, and the partial file goes.
    void wrongOutputsFailWithTheReason_data()
    {
        QTest::addColumn<bool>("helper");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<OutputExpectation>("expected");
        QTest::addColumn<QString>("lastLine");
        // Each case runs once per prober, and the prober's name goes into the row name to keep the
        // rows distinct. The expectation asks for both streams and 3 s, so the extra arguments are
        // what makes the output wrong.
        for (const bool helper : {false, true}) {
            const char *prober = helper ? "probe helper" : "ffprobe";
            QTest::addRow("%s: picture dropped", prober)
                << helper << QStringList{"-vn", "-c:a", "flac"} << expecting(true, true, 3)
                << "출력 검사 실패: 영상 스트림이 없습니다";
            QTest::addRow("%s: sound dropped", prober)
                << helper << QStringList{"-an", "-c:v", "ffv1"} << expecting(true, true, 3)
                << "출력 검사 실패: 소리 스트림이 없습니다";
            QTest::addRow("%s: too short", prober)
                << helper << QStringList{"-t", "1", "-c:v", "ffv1", "-c:a", "flac"}
                << expecting(true, true, 3) << "출력 검사 실패: 길이 1.0초, 예상 3.0초";
        }
    }
    void wrongOutputsFailWithTheReason()
    {
        QFETCH(bool, helper);
        QFETCH(QStringList, args);
        QFETCH(OutputExpectation, expected);
        QFETCH(QString, lastLine);
        const EncodeJob j = job(args, expected);
        const Ended end = run(j, probingWith(helper));
        QVERIFY(!end.ok);
        // Section -1 is the text after the last newline, so the reason must end the log with
        // nothing following it.
        QCOMPARE(end.log.section('\n', -1), lastLine);
        // out.mkv is the default name in job(), and rightOutputTakesItsName() leaves a file there
        // in the shared directory. Qt Test runs slots in the order they are declared, so this test
        // has to stay ahead of that one.
        QVERIFY(!QFileInfo::exists(j.output));
        QVERIFY(!QFileInfo::exists(j.partial));
    }

    void rightOutputTakesItsName_data()
    {
        QTest::addColumn<bool>("helper");
        QTest::newRow("ffprobe") << false;
        QTest::newRow("probe helper") << true;
    }
    void rightOutputTakesItsName()
    {
        QFETCH(bool, helper);
        const EncodeJob j = job({"-c:v", "ffv1", "-c:a", "flac"}, expecting(true, true, 3));
        const Ended end = run(j, probingWith(helper));
        QVERIFY2(end.ok, qPrintable(end.log));
        QVERIFY(QFileInfo(j.output).size() > 0);
        QVERIFY(!QFileInfo::exists(j.partial));
    }

    // ffmpeg cannot be made to exit 0 with an empty file, nor to write a damaged one that ffprobe
    // still reads: a stand-in does, and the real ffprobe and decode look at what it left.
    void emptyAndDamagedOutputsFail()
    {
        QTemporaryDir tools;
        // The last argument is where the output goes; a cue file says what to put there. The
        // check's decode runs the real one.
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        // Arguments containing -f null belong to the decode check and go to the real ffmpeg.
        // Otherwise the empty loop leaves the last argument in out, the file named in the cue is
        // copied there, and exit 0 reports success whatever was written.
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg",
                                    "case \"$*\" in *'-f null'*) exec '" + ffmpeg.toUtf8() +
                                        "' \"$@\";; esac\n"
                                        "for out; do :; done\n"
                                        "cp \"$(cat '" +
                                        tools.filePath("put").toUtf8() +
                                        "')\" \"$out\"\n"
                                        "exit 0"));
        // Opening for writing truncates the old cue, so it can be changed between runs. The file
        // closes when the lambda returns, which flushes the name before the next job reads it.
        const auto put = [&](const QString &file) {
            QFile cue(tools.filePath("put"));
            return cue.open(QIODevice::WriteOnly) && cue.write(file.toUtf8()) > 0;
        };
        const QString empty = dir.filePath("empty.mkv");
        QVERIFY(test::writeFileOfSize(empty, 0));
        // Damaged pictures in a sound container: the header and the index read well.
        const QString damaged = dir.filePath("damaged.mkv");
        // The noise filter alters packets after they are encoded, so the damage sits in the
        // picture data while the muxer still writes a regular file around it.
        QVERIFY(test::makeClip(damaged, 3.0,
                               {"-c:v", "mpeg4", "-bsf:v", "noise=amount=20", "-c:a", "flac"}));
        const Tools fake = Tools::located(tools.path());

        QVERIFY(put(empty));
        Ended end = run(job({}, expecting(true, true, 3), "a.mkv"), fake);
        QVERIFY2(!end.ok, qPrintable(end.log));
        QCOMPARE(end.log.section('\n', -1), "출력 검사 실패: 파일이 비어 있습니다");

        QVERIFY(put(damaged));
        // The quick check reads only the header: it passes.
        end = run(job({}, expecting(true, true, 3), "b.mkv"), fake);
        QVERIFY2(end.ok, qPrintable(end.log));
        // The same damaged file passed as b.mkv; turning on the full decode is the one setting
        // that makes it fail. It gets a new name because b.mkv has been taken by that successful
        // run.
        EncodeJob full = job({}, expecting(true, true, 3), "c.mkv");
        full.fullDecodeCheck = true;
        end = run(full, fake);
        QVERIFY(!end.ok);
        // Just the start of the line is compared, since the rest is ffmpeg's own wording.
        QVERIFY2(end.log.section('\n', -1).startsWith("출력 검사 실패: 디코딩 오류: "),
                 qPrintable(end.log));
        QVERIFY(!QFileInfo::exists(full.output));
        QVERIFY(!QFileInfo::exists(full.partial));
    }

    // A cancel while the written file is looked at ends the file as canceled, with nothing left.
    void cancelDuringTheCheck()
    {
        QTemporaryDir tools;
        const QString looking = tools.filePath("looking");
        // The script creates the file first, which tells the test that the probe has begun, and
        // then hangs. With exec the sleep takes over the shell's process, so ending that process
        // leaves no child behind.
        QVERIFY(test::writeFakeTool(tools.path(), "ffprobe",
                                    "echo $$ > '" + looking.toUtf8() + "'\nexec sleep 30"));
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        QVERIFY(
            test::writeFakeTool(tools.path(), "ffmpeg", "exec '" + ffmpeg.toUtf8() + "' \"$@\""));
        const EncodeJob j =
            job({"-c:v", "ffv1", "-c:a", "flac"}, expecting(true, true, 3), "d.mkv");
        JobProcess process(j, nullptr, defaultStallTimeoutMs, Tools::located(tools.path()));
        QSignalSpy finished(&process, &JobProcess::finished);
        process.start();
        // ffmpeg is done and the probe of its file hangs.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(looking), 30000);
        // ffmpeg has finished but the job has not reported an end, so the cancel below lands
        // during the check and not during the encode.
        QVERIFY(finished.isEmpty());
        process.kill();
        // No event loop runs between kill() and this line, so the job must emit finished from
        // within kill(), and exactly once.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString().section('\n', -1),
                 "인코딩을 취소해 ffmpeg를 중단했습니다");
        QVERIFY(!QFileInfo::exists(j.partial));
        QVERIFY(!QFileInfo::exists(j.output));
    }

    // The probe helpers serve the whole program, so a paused check holds its own look, asked
    // before or answered during the pause, until it is resumed.
    void pausedCheckWithTheHelperWaits_data()
    {
        QTest::addColumn<bool>("pausedFirst");
        QTest::newRow("paused before it starts") << true;
        QTest::newRow("paused while the file is read") << false;
    }
    void pausedCheckWithTheHelperWaits()
    {
        QFETCH(bool, pausedFirst);
        OutputChecker checker(probingWith(true));
        QSignalSpy finished(&checker, &OutputChecker::finished);
        // A pause made before start() has to be remembered by the checker; the other row pauses
        // once the question has been sent.
        if (pausedFirst)
            checker.pause();
        checker.start(clip, expecting(true, true, 3), 3.0, false);
        if (!pausedFirst)
            checker.pause();
        // The helpers answer in turn: once a later file is answered, the check's was too.
        bool later = false;
        sharedProbeHelpers(QStringLiteral(TOVANA_PROBE_EXECUTABLE))
            .ask(clip, 20000, [&later](const ProbeAnswer &) { later = true; });
        QTRY_VERIFY_WITH_TIMEOUT(later, 20000);
        // The helper has answered by now, so an empty spy shows that the checker is holding the
        // result back and not still waiting for it.
        QVERIFY(finished.isEmpty());
        checker.resume();
        // After resume() the held or delayed look must give one result, and the empty string
        // compared next means that the clip passed.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first().at(0).toString(), QString());
    }
};

TOVANA_CORE_TEST_MAIN(OutputCheckTest)
#include "tst_outputcheck.moc"
