/*
 * Converts files that are hard to handle, such as late pictures, unusual containers, rotated clips
 * and sound-only files, and checks what comes out. initTestCase makes the sources once with
 * ffmpeg, some of them from earlier ones. The data-driven tests then queue one source in a batch
 * harness, take their settings from settingsFor, run to the end, and compare the row's state, the
 * files in the output folder and what ffprobe reads from them. streamsEnd and decodeComplaints
 * give a second opinion on the written file, apart from the length its header claims.
 */
#include "core/common/ffmpegtime.h"
#include "core/engine/outputcheck.h"
#include "support/core/batchharness.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// The settings each case converts with.
enum class Setup {
    Default,
    CopyToMp4,
    CopyToMkv,
    OpusInMkv,
    SubtitledCopyToMp4,
    TrimmedCopyToMp4,
    Gif,
    VideoOnly
};

// Starts from the default settings and changes what the case is about, so whatever a case leaves
// out follows the defaults.
ConversionSettings settingsFor(Setup setup)
{
    ConversionSettings s;
    switch (setup) {
    case Setup::Default:
        break;
    case Setup::CopyToMp4:
        s.vcodec = VideoCodec::Copy;
        s.acodec = AudioCodec::Copy;
        break;
    case Setup::CopyToMkv:
        s.container = Container::Mkv;
        s.vcodec = VideoCodec::Copy;
        s.acodec = AudioCodec::Copy;
        break;
    case Setup::OpusInMkv:
        s.container = Container::Mkv;
        s.acodec = AudioCodec::Opus;
        break;
    case Setup::SubtitledCopyToMp4:
        s.vcodec = VideoCodec::Copy;
        s.acodec = AudioCodec::Copy;
        s.subEmbed = SubtitleEmbed::Embedded;
        break;
    case Setup::TrimmedCopyToMp4:
        s.vcodec = VideoCodec::Copy;
        s.acodec = AudioCodec::Copy;
        s.subEmbed = SubtitleEmbed::Embedded;
        // The segment runs from 3 s to 5 s, so it is 2 s long when cut exactly. The fixtures' cues
        // are placed around these two times; changing them changes which cues are expected.
        s.trim = TrimMode::Segment;
        s.trimStart = "3";
        s.trimEnd = "5";
        break;
    case Setup::Gif:
        s.container = Container::Gif;
        s.fps = FrameRate::Custom;
        s.fpsEdit = "15";
        break;
    case Setup::VideoOnly:
        s.extract = ExtractMode::VideoOnly;
        break;
    }
    return s;
}

// Generated inputs, so no media files are needed: 3 s at 25 frames a second make 75 frames. In
// picture + sound the picture is input 0 and the sound input 1.
const QStringList picture = {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=3"};
const QStringList sound = {"-f", "lavfi", "-i", "sine=duration=3"};

// Where the picture and sound of a written file end, as their own lengths say (the header's may
// say more).
double streamsEnd(const QString &path)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,duration:stream_tags",
                        "-of", "json", path});
    // A probe that does not finish gives 0, as does a file without stream lengths. The caller's
    // demand for more than 1.5 s turns both into a failure.
    if (!p.waitForFinished(60000))
        return 0;
    double end = 0;
    for (const QJsonValue &v :
         QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("streams").toArray()) {
        const QJsonObject stream = v.toObject();
        // A cue may be written to end after the picture. Counting it would raise the result to the
        // header's length and hide the very difference the caller looks for.
        if (stream.value("codec_type") == "subtitle")
            continue;
        // MP4 gives the length, Matroska a tag.
        const QString own = stream.value("duration").toString();
        const QString tag = stream.value("tags").toObject().value("DURATION").toString();
        // The longest stream wins. The stream's own length is plain seconds, such as "5.000000",
        // while the tag is a clock time, such as "00:00:05.000000000", and so needs parsing. A tag
        // that cannot be parsed counts as 0.
        end = std::max(end, own.isEmpty() ? parseFfmpegTime(tag).value_or(0) : own.toDouble());
    }
    return end;
}

// Whether every frame decodes without a complaint.
QString decodeComplaints(const QString &path)
{
    QProcess p;
    // The null output decodes the streams and throws the result away. With -v error the error
    // channel stays empty for a file that decodes well, so an empty return value means success.
    p.start("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-f", "null", "-"});
    if (!p.waitForFinished(60000))
        return "no end";
    // The exit code is added as well, so that a failure without a message still gives a text that
    // is not empty.
    return QString::fromUtf8(p.readAllStandardError()).trimmed() +
           (p.exitCode() ? QStringLiteral("exit %1").arg(p.exitCode()) : QString());
}

} // namespace

// QTest carries column values in a QVariant, which needs these types declared. The macro has to
// stand outside any namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(tovana::Container)

class AwkwardSourcesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Runs ffmpeg steps in the fixture folder; each is the arguments before its output name.
    bool make(const QList<QPair<QStringList, QString>> &steps)
    {
        // Runs the steps in list order and stops at the first failure, since a later step may read
        // the file an earlier one wrote.
        for (const auto &[args, name] : steps) {
            QString error;
            if (!test::runFfmpeg(args + QStringList{dir.filePath(name)}, &error, 60000)) {
                qWarning("%s: %s", qPrintable(name), qPrintable(error));
                return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        const QString plain = dir.filePath("plain.mp4");
        // The order counts: late.mkv and phone.mp4 are made from plain.mp4, and side51.mkv from
        // side.flac. In late.mkv the offset applies to the input that follows it, so the picture
        // starts at 3600 s and the sound at 0. In tracks.mkv, -g 100 at 25 frames a second allows
        // up to 4 s between key frames, so a copy cut at 3 s may have to begin earlier.
        QVERIFY(make({
            {picture + sound + QStringList{"-c:v", "libx264", "-c:a", "aac"}, "plain.mp4"},
            // The picture an hour after the sound, as a recorder's clock leaves it.
            {{"-itsoffset", "3600", "-i", plain, "-i", plain, "-map", "0:v", "-map", "1:a", "-c",
              "copy"},
             "late.mkv"},
            {picture + sound + QStringList{"-c:v", "libtheora", "-c:a", "libvorbis"}, "theora.ogg"},
            {picture + sound + QStringList{"-c:v", "libvpx", "-c:a", "libvorbis", "-f", "ogg"},
             "vp8.oga"},
            // MPEG-4 Part 2 with B-frames in AVI, which stores no presentation times.
            {picture + sound + QStringList{"-c:v", "mpeg4", "-bf", "2", "-c:a", "mp3"},
             "bframes.avi"},
            {sound + QStringList{"-af", "pan=5.1(side)|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a",
                                 "flac"},
             "side.flac"},
            {picture +
                 QStringList{"-i", dir.filePath("side.flac"), "-c:v", "libx264", "-c:a", "ac3"},
             "side51.mkv"},
            // Two sound tracks and a subtitle cue that lasts past the segment.
            {{"-f",   "lavfi", "-i",   "testsrc=size=160x90:rate=25:duration=8",
              "-f",   "lavfi", "-i",   "sine=duration=8",
              "-f",   "lavfi", "-i",   "sine=f=880:duration=8",
              "-map", "0",     "-map", "1",
              "-map", "2",     "-c:v", "libx264",
              "-g",   "100",   "-c:a", "aac"},
             "tracks.mkv"},
            {{"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90"}, "phone.mp4"},
            {picture + sound + QStringList{"-c:v", "mpeg2video", "-c:a", "mp2"}, "broadcast.ts"},
            {{"-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:duration=3", "-c:v", "libx264"},
             "ten.mp4"},
            {sound + QStringList{"-c:a", "libopus"}, "sound.webm"},
            {picture + QStringList{"-c:v", "libx264", "-f", "h264"}, "raw.264"},
        }));
        QFile srt(dir.filePath("cue.srt"));
        QVERIFY(srt.open(QIODevice::WriteOnly));
        // The cue ends at 7.5 s: inside the 8 s file, but 2.5 s after the segment's end.
        srt.write("1\n00:00:00,000 --> 00:00:07,500\nHello\n");
        srt.close();
        QVERIFY(test::runFfmpeg({"-i", dir.filePath("tracks.mkv"), "-i", srt.fileName(), "-map",
                                 "0", "-map", "1", "-c", "copy", dir.filePath("subtitled.mkv")}));
        // A cue that runs on long after the file's picture and sound.
        QVERIFY(test::writeSrt(dir.filePath("long.srt"), "Hello", 20));
        // Here the cue lasts 20 s against 8 s of picture and sound; both numbers return in the
        // failure text expected for this file.
        QVERIFY(test::runFfmpeg({"-i", dir.filePath("tracks.mkv"), "-i", dir.filePath("long.srt"),
                                 "-map", "0", "-map", "1", "-c", "copy",
                                 dir.filePath("overlong.mkv")}));
        // Cues on every side of the segment from 3 s to 5 s, on a tagged default track.
        QVERIFY(test::writeFile(dir.filePath("cues.srt"),
                                "1\n00:00:01,000 --> 00:00:02,000\nbefore\n\n"
                                "2\n00:00:02,500 --> 00:00:03,500\nacross the start\n\n"
                                "3\n00:00:03,500 --> 00:00:04,000\ninside\n\n"
                                "4\n00:00:04,500 --> 00:00:07,000\npast the end\n\n"
                                "5\n00:00:05,500 --> 00:00:06,000\nafter\n\n"));
        // Language and default flag are set here so that segmentKeepsItsCues can ask for them
        // again in the output.
        QVERIFY(test::runFfmpeg({"-i", dir.filePath("tracks.mkv"), "-i", dir.filePath("cues.srt"),
                                 "-map", "0", "-map", "1", "-c", "copy", "-metadata:s:s:0",
                                 "language=kor", "-disposition:s:0", "default",
                                 dir.filePath("cued.mkv")}));
    }

    // Each source converts into a file that is what was asked, or fails saying why; `probe` is
    // ffprobe's answer for `entries` of the output.
    void convertsWhatOthersWrote_data()
    {
        // A row that succeeds fills output, entries and probe and leaves lastLogLine empty. A row
        // that fails does the reverse. The test chooses between the two by output alone.
        QTest::addColumn<QString>("source");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("output"); // empty: none is written
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("lastLogLine"); // of a failure
        const QStringList kinds = {"-show_entries", "stream=codec_type"};
        // An hour of a still picture, or none at all, before: the picture starts at zero.
        QTest::newRow("picture an hour after the sound")
            << "late.mkv" << Setup::Default << "late.mp4"
            << QStringList{"-show_entries", "stream=codec_type,start_time"}
            << "video\n0.000000\naudio\n0.000000"
            << "";
        // An .ogg file may well hold sound alone, so the ending must not decide. The expected h264
        // line shows that the picture was found and encoded.
        QTest::newRow("Theora in .ogg is a video")
            << "theora.ogg" << Setup::Default << "theora.mp4"
            << QStringList{"-show_entries", "stream=codec_name"} << "h264\naac"
            << "";
        QTest::newRow("VP8 in .oga is a video")
            << "vp8.oga" << Setup::Default << "vp8.mp4"
            << QStringList{"-show_entries", "stream=codec_name"} << "h264\naac"
            << "";
        // The codec names tell a copy from an encode: mpeg4 and mp3 are the source's own, where
        // encoding with the defaults gives h264 and aac, as in the rows above.
        QTest::newRow("MPEG-4 B-frames copied from AVI into MP4")
            << "bframes.avi" << Setup::CopyToMp4 << "bframes.mp4"
            << QStringList{"-show_entries", "stream=codec_name"} << "mpeg4\nmp3"
            << "";
        QTest::newRow("MPEG-4 B-frames copied from AVI into MKV")
            << "bframes.avi" << Setup::CopyToMkv << "bframes.mkv"
            << QStringList{"-show_entries", "stream=codec_name"} << "mpeg4\nmp3"
            << "";
        // The count of 6 shows that the side layout was not mixed down to fewer channels on its
        // way to Opus.
        QTest::newRow("5.1(side) to Opus")
            << "side51.mkv" << Setup::OpusInMkv << "side51.mkv"
            << QStringList{"-select_streams", "a", "-show_entries", "stream=codec_name,channels"}
            << "opus\n6"
            << "";
        // The cue runs on past the copied segment: cut to it, the header stays the segment's.
        QTest::newRow("copied segment with a cue past its end")
            << "subtitled.mkv" << Setup::TrimmedCopyToMp4 << "subtitled.mp4"
            << QStringList{"-show_entries", "stream=codec_type"} << "video\naudio\naudio\nsubtitle"
            << "";
        // A cue past the file's own end makes the MP4 header as long: said, not kept.
        QTest::newRow("copy whose header runs long")
            << "overlong.mkv" << Setup::SubtitledCopyToMp4 << "" << QStringList() << ""
            << "출력 검사 실패: 길이 20.0초, 예상 8.0초";
        // Both sound tracks must survive the cut. The settings ask for embedded subtitles too, but
        // this source has none, so no subtitle line is expected.
        QTest::newRow("copied segment of many tracks")
            << "tracks.mkv" << Setup::TrimmedCopyToMp4 << "tracks.mp4"
            << QStringList{"-show_entries", "stream=codec_type"} << "video\naudio\naudio"
            << "";
        // MKV here keeps no display rotation: the picture is turned upright instead.
        QTest::newRow("phone clip into MKV stands upright")
            << "phone.mp4" << Setup::CopyToMkv << "phone.mkv"
            << QStringList{"-select_streams", "v", "-show_entries", "stream=width,height"}
            << "90\n160"
            << "";
        // The first 90 is the height and the second the rotation. The stored picture stays 160x90
        // with the turn noted beside it, whereas the MKV row above expects the pixels themselves
        // turned to 90x160.
        QTest::newRow("phone clip copied into MP4 keeps its rotation")
            << "phone.mp4" << Setup::CopyToMp4 << "phone.mp4"
            << QStringList{"-select_streams", "v", "-show_entries",
                           "stream=codec_name,width,height:stream_side_data=rotation"}
            << "h264\n160\n90\n90"
            << "";
        QTest::newRow("MPEG-2 from a transport stream copied into MP4")
            << "broadcast.ts" << Setup::CopyToMp4 << "broadcast.mp4"
            << QStringList{"-select_streams", "v", "-show_entries", "stream=codec_name"}
            << "mpeg2video"
            << "";
        // The 15 frames a second asked for act as an upper limit: this source has 10 and stays at
        // 10, while the 25 of plain.mp4 in the next row come down to 15.
        QTest::newRow("GIF at most the source's rate")
            << "ten.mp4" << Setup::Gif << "ten.gif"
            << QStringList{"-show_entries", "stream=r_frame_rate"} << "10/1"
            << "";
        QTest::newRow("GIF of a faster source at the asked rate")
            << "plain.mp4" << Setup::Gif << "plain.gif"
            << QStringList{"-show_entries", "stream=r_frame_rate"} << "15/1"
            << "";
        // Without a picture there is nothing to make, so the row has to fail with a reason and
        // leave the output folder empty.
        QTest::newRow("picture alone from a sound-only WebM")
            << "sound.webm" << Setup::VideoOnly << "" << QStringList() << ""
            << "소리만 있는 파일이라 '영상만' 설정으로 만들 것이 없습니다.";
        QTest::newRow("GIF from a sound-only WebM")
            << "sound.webm" << Setup::Gif << "" << QStringList() << ""
            << "소리만 있는 파일로는 GIF를 만들 수 없습니다.";
        QTest::newRow("raw H.264") << "raw.264" << Setup::Default << "raw.mp4" << kinds << "video"
                                   << "";
    }
    void convertsWhatOthersWrote()
    {
        QFETCH(QString, source);
        QFETCH(Setup, setup);
        QFETCH(QString, output);
        QFETCH(QStringList, entries);
        QFETCH(QString, probe);
        QFETCH(QString, lastLogLine);
        test::BatchHarness h;
        QCOMPARE(h.add({dir.filePath(source)}).size(), 1);
        h.settings = settingsFor(setup);
        // A folder for each data row, emptied first, so that the listing below shows what this
        // conversion wrote and nothing else.
        const QString out = dir.filePath(QStringLiteral("out-%1").arg(QTest::currentDataTag()));
        QDir(out).removeRecursively();
        h.output.folder = out;
        // Started at once: the plan may be made before the probe is in.
        QVERIFY(h.start());
        QVERIFY(h.waitForEnd(120000));
        // Hidden files are listed too, so a leftover working file fails the test even if its name
        // starts with a dot.
        const QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden);
        if (output.isEmpty()) {
            QCOMPARE(h.state(0), QString("Failed"));
            // Section -1 is the text after the last line break, so whatever the log holds before
            // the reason does not matter.
            QCOMPARE(h.failureLog(0).section('\n', -1), lastLogLine);
            QCOMPARE(written, QStringList());
            return;
        }
        // The log is passed along because the state alone would not say why a conversion failed.
        QVERIFY2(h.state(0) == QString("Done"), qPrintable(h.failureLog(0)));
        QCOMPARE(written, QStringList{output});
        const QString file = out + "/" + output;
        // The answer is compared as a whole, so the order of the streams counts as well as their
        // values.
        QCOMPARE(test::probeValues(entries + QStringList{file}), probe);
        QCOMPARE(decodeComplaints(file), QString());
        // The 3 s sources and a segment that ends at 5 s stay under 5.5 s. A header that still
        // counted the hour before the late picture, or the full 8 s of tracks.mkv, would not.
        QVERIFY2(test::probeDuration(file) < 5.5,
                 qPrintable(QString::number(test::probeDuration(file))));
    }

    // A segment keeps what it shows of the subtitle, copied or encoded, in MP4 or MKV: the
    // header is as long as the picture and sound, and the track keeps its language.
    void segmentKeepsItsCues_data()
    {
        QTest::addColumn<Container>("container");
        QTest::addColumn<bool>("copy");
        // Both containers are needed, since they store stream lengths differently and streamsEnd
        // reads each in its own way.
        QTest::newRow("copied into MP4") << Container::Mp4 << true;
        QTest::newRow("copied into MKV") << Container::Mkv << true;
        QTest::newRow("encoded into MP4") << Container::Mp4 << false;
        QTest::newRow("encoded into MKV") << Container::Mkv << false;
    }
    void segmentKeepsItsCues()
    {
        QFETCH(Container, container);
        QFETCH(bool, copy);
        test::BatchHarness h;
        QCOMPARE(h.add({dir.filePath("cued.mkv")}).size(), 1);
        // The trimmed copy gives the segment and the embedded subtitle. The container, and for
        // encoded rows the two codecs, are then replaced, so the four rows differ in nothing else.
        h.settings = settingsFor(Setup::TrimmedCopyToMp4);
        h.settings.container = container;
        if (!copy) {
            h.settings.vcodec = VideoCodec::H264;
            h.settings.acodec = AudioCodec::Aac;
        }
        const QString out = dir.filePath(QStringLiteral("cues-%1").arg(QTest::currentDataTag()));
        QDir(out).removeRecursively();
        h.output.folder = out;
        QVERIFY(h.start());
        QVERIFY(h.waitForEnd(120000));
        QVERIFY2(h.state(0) == QString("Done"), qPrintable(h.failureLog(0)));
        const QString name = container == Container::Mp4 ? "cued.mp4" : "cued.mkv";
        // Nothing of the cut is left beside it.
        QCOMPARE(
            QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{name});
        const QString file = out + "/" + name;
        const double header = test::probeDuration(file);
        const double end = streamsEnd(file);
        // A lower bound of 1.5 s rules out an empty or unread file, for which two lengths of 0
        // would agree. The allowed difference comes from lengthTolerance and so follows the length
        // of the streams.
        QVERIFY2(end > 1.5 && qAbs(header - end) <= lengthTolerance(end),
                 qPrintable(QStringLiteral("header %1, streams %2").arg(header).arg(end)));
        const QString cues = test::subtitleCues(file);
        QStringList texts;
        // A block is a number, a line of times and then the text, so section 2 onwards is the
        // text: "3", its times and "inside" give "inside".
        for (const QString &block : cues.split("\n\n", Qt::SkipEmptyParts))
            texts << block.section('\n', 2);
        // Three of the five cues touch 3 s to 5 s: 2.5 to 3.5, 3.5 to 4 and 4.5 to 7. Those at 1
        // to 2 and 5.5 to 6 lie wholly outside and must be gone.
        QCOMPARE(texts, (QStringList{"across the start", "inside", "past the end"}));
        // The last cue ends with the segment, where the picture does.
        const QString last = cues.split("\n\n", Qt::SkipEmptyParts).last().section('\n', 1, 1);
        // Takes the end time after the arrow and changes SRT's decimal comma to a point before
        // parsing, so "00:00:02,000" is read as 2 s.
        const double lastEnd =
            parseFfmpegTime(last.section(" --> ", 1).replace(',', '.')).value_or(0);
        // The cue may pass the header's end by 0.05 s at most, but may stop short of it by the
        // usual length tolerance.
        QVERIFY2(lastEnd <= header + 0.05 && lastEnd >= header - lengthTolerance(header),
                 qPrintable(last));
        // The 1 is the default flag, printed ahead of the language tag; both were set on the track
        // in cued.mkv.
        QCOMPARE(test::probeValues({"-select_streams", "s", "-show_entries",
                                    "stream_tags=language:stream_disposition=default", file}),
                 QString("1\nkor"));
    }
};

TOVANA_CORE_TEST_MAIN(AwkwardSourcesTest)
#include "tst_awkwardsources.moc"
