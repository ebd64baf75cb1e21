/*
 * Generates a set of awkward media files, converts each of them with each settings variant, and
 * compares what ffprobe reports with expectations worked out from the input and the variant. Setup
 * writes the files, alters two of them (one gets a rotation, one is cut short) and probes them
 * all, which fills two lists that share their indexes. The main test then builds all commands,
 * runs them, probes all outputs and only then checks them one by one. Its checks choose their
 * branch by the variant's name and the input's flags, so those have to stay in step with the
 * tables.
 */
#include "core/command/ffmpegargs.h"
#include "core/settings/builtinpresets.h"
#include "core/settings/compat.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/parallelrun.h"
#include "support/core/sandbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

using namespace tovana;

using S = ConversionSettings;

namespace {

// One generated input: what real files bring (odd sizes, 10-bit and HDR HEVC, variable frame
// rate, interlaced TS, a phone's rotation, non-square pixels, no sound, 5.1, two languages,
// subtitle tracks, VP9/Opus, ProRes, MJPEG, GIF, a cut-off file, a name full of syntax).
struct Input {
    // Doubles as the file name in the temporary folder, where its extension tells ffmpeg which
    // container to write. Read back as UTF-8, since one name has Korean letters.
    const char *name;
    QStringList make; // ffmpeg arguments that write it (the path follows)
    // The number of sound tracks expected in outputs that carry sound, except MP3, which holds
    // one. Zero also means that the MP3 variant must fail.
    int audioTracks;
    const char *copiedIntoMp4; // the video codec copying into MP4 gives (encoded if refused)
    const char *soundInMp4;    // the audio codec copying into MP4 gives
    // Covers the video only: sound copied into MKV is compared with the codec probed from the
    // source, so it needs no field.
    const char *copiedIntoMkv;
    // Marks the clip that setup gives a rotation, whose outputs must come out upright.
    bool phone = false;
    bool hdr = false;
    // Loosens the length check, because how much of a cut-off file can still be read isn't known
    // beforehand.
    bool truncated = false;
};

// A named change to default settings. The name is more than a label: the checks compare it, look
// for "copy" at its start and for "trimmed" anywhere in it, so renaming a variant can change what
// is expected of it.
struct Variant {
    const char *name;
    std::function<void(S &)> set;
};

// The displayed size of a picture: its pixels times their shape, turned by its rotation.
QSize displayed(const VideoStreamInfo &v)
{
    // Only the width is scaled: 320x240 with 4:3 pixels becomes 320 * 4 / 3 = 426.7, rounded to
    // 427x240. A missing aspect, or one with a zero in it, leaves the width as stored.
    double width = v.width;
    const QStringList sar = v.sampleAspect.split(QLatin1Char(':'));
    if (sar.size() == 2 && sar[0].toInt() > 0 && sar[1].toInt() > 0)
        width = v.width * sar[0].toDouble() / sar[1].toDouble();
    const QSize size(int(std::lround(width)), v.height);
    // A quarter turn swaps the sides, so 320x180 at 270 degrees counts as 180x320. A half turn
    // keeps them.
    return v.rotation == 90 || v.rotation == 270 ? size.transposed() : size;
}

// How bright the leftmost eighth of a frame is, 0 to 255.
double leftEdgeMean(const test::RgbFrame &f)
{
    // A missing frame counts as fully bright, so that a check for a dark edge fails instead of
    // passing on nothing.
    if (f.isNull())
        return 255;
    double sum = 0;
    int n = 0;
    // Reads the green byte of each three-byte pixel as its brightness, with rows packed without
    // padding. A frame 320 wide is read over columns 0 to 39; one narrower than 8 yields no
    // samples and returns 255 like a missing frame.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width / 8; ++x, ++n)
            sum += quint8(f.pixels[(y * f.width + x) * 3 + 1]);
    return n ? sum / n : 255;
}

// The slack is inclusive: 428 and 426 are near with a slack of 2.
bool near(int a, int b, int slack)
{
    return std::abs(a - b) <= slack;
}

// Assembles the arguments up to the output path. The picture is input 0 and the tone, when wanted,
// input 1. The codec list may open with more inputs, which then count on from 2; the -map options
// in the table below depend on this numbering.
QStringList clip(const char *video, const QStringList &codecs, bool sound = true)
{
    QStringList args{"-f", "lavfi", "-i", QLatin1String(video)};
    if (sound)
        args << QStringList{"-f", "lavfi", "-i", "sine=d=0.6:sample_rate=48000"};
    // -shortest ends the file with whichever stream stops first.
    return args << codecs << "-shortest";
}

} // namespace

// Realistic inputs through every built-in preset, copying, trimming and resizing, with the real
// ffmpeg; every output is checked with ffprobe for its codecs, length, displayed size,
// orientation and sound tracks.
class RealWorldTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Filled once by setup. An index means the same file here and in sources.
    QList<Input> inputs;
    QList<SourceFile> sources;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const char *small = "testsrc=s=160x90:r=25:d=0.6";
        const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"};
        const QString srt = dir.filePath(QStringLiteral("t.srt"));
        const QString ass = dir.filePath(QStringLiteral("t.ass"));
        QVERIFY(test::writeSrt(srt, QStringLiteral("자막 Hello"), 5));
        {
            // The inner block closes the file on leaving, which flushes it to disk before ffmpeg
            // reads it as an input.
            QFile f(ass);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n[V4+ "
                    "Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                    "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, "
                    "ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
                    "MarginR, MarginV, Encoding\nStyle: Default,Arial,20,&H00FFFFFF,&H000000FF,"
                    "&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n\n[Events]\n"
                    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
                    "Text\nDialogue: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,English\n");
        }
        // Copies the tone's single channel into all six channels of a 5.1 layout.
        const QStringList surround{"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0"};
        // The checks at the end of setup address entries by position, so a new one belongs at the
        // end. Where the codec for MP4 differs from the one for MKV, as with ProRes and GIF,
        // copying into MP4 is expected to fall back to encoding. The variable-rate clip keeps
        // frames 0, 3, 6, 9 and 12 and then 13 and 14, so its gaps shrink from three frames to
        // one.
        inputs = {
            {"odd 321x181.mkv",
             clip("testsrc=s=321x181:r=25:d=0.6", {"-c:v", "libvpx-vp9", "-c:a", "libopus"}), 1,
             "vp9", "opus", "vp9"},
            {"hevc 10-bit.mkv",
             clip(small, {"-c:v", "libx265", "-pix_fmt", "yuv420p10le", "-c:a", "aac"}), 1, "hevc",
             "aac", "hevc"},
            {"hdr10.mp4",
             clip(small,
                  {"-vf", "format=yuv420p10le", "-c:v", "libx265", "-x265-params",
                   "colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc", "-color_primaries",
                   "bt2020", "-color_trc", "smpte2084", "-colorspace", "bt2020nc", "-c:a", "aac"}),
             1, "hevc", "aac", "hevc", false, true},
            {"vfr.mkv",
             clip(small,
                  QStringList{"-vf", "select='not(mod(n\\,3))+gt(n\\,12)'", "-fps_mode", "vfr"} +
                      h264),
             1, "h264", "aac", "h264"},
            {"interlaced.ts",
             clip("testsrc=s=320x240:r=50:d=0.6,scroll=h=0.05,interlace=scan=tff",
                  {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-flags", "+ildct+ilme", "-top", "1",
                   "-c:a", "mp2"}),
             1, "h264", "aac", "h264"},
            {"phone.mp4", clip("testsrc=s=320x180:r=25:d=0.6", h264), 1, "h264", "aac", "h264",
             true},
            {"anamorphic.mkv", clip("testsrc=s=320x240:r=25:d=0.6,setsar=4/3", h264), 1, "h264",
             "aac", "h264"},
            {"silent.mp4", clip(small, {"-c:v", "libx264"}, false), 0, "h264", "", "h264"},
            {"surround.mkv", clip(small, h264 + surround), 1, "h264", "aac", "h264"},
            {"two languages.mkv",
             clip(small,
                  {"-map", "0:v", "-map", "1:a", "-map", "1:a", "-c:v", "libx264", "-c:a", "aac",
                   "-metadata:s:a:0", "language=kor", "-metadata:s:a:1", "language=eng"}),
             2, "h264", "aac", "h264"},
            {"subtitles.mkv",
             clip(small, {"-i", srt, "-i", ass, "-map", "0:v", "-map", "1:a", "-map", "2", "-map",
                          "3", "-c:v", "libx264", "-c:a", "aac", "-c:s", "copy"}),
             1, "h264", "aac", "h264"},
            {"vp9 opus.webm", clip(small, {"-c:v", "libvpx-vp9", "-c:a", "libopus"}), 1, "vp9",
             "opus", "vp9"},
            {"prores.mov", clip(small, {"-c:v", "prores_ks", "-c:a", "pcm_s16le"}), 1, "h264",
             "aac", "prores"},
            {"mjpeg.avi", clip(small, {"-c:v", "mjpeg", "-c:a", "pcm_s16le"}), 1, "mjpeg", "aac",
             "mjpeg"},
            {"animated.gif", clip("testsrc=s=161x91:r=10:d=0.6", {"-c:v", "gif"}, false), 0, "h264",
             "", "gif"},
            {"truncated.mkv", clip("testsrc=s=160x90:r=25:d=1.2", h264), 1, "h264", "aac", "h264",
             false, false, true},
            {"it's [a], 영상 #1 %d.mkv", clip(small, h264), 1, "h264", "aac", "h264"},
        };
        // The output path has to come last, after the options that apply to it.
        QList<QStringList> makes;
        for (const Input &in : inputs)
            makes << in.make + QStringList{dir.filePath(QString::fromUtf8(in.name))};
        QCOMPARE(test::runFfmpegAll(makes), QString());

        // A phone's portrait clip: landscape pixels shown turned.
        const QString phone = dir.filePath(QStringLiteral("phone.mp4"));
        // ffmpeg can't write to the file it is reading, so the original moves aside and the turned
        // copy takes the name the list expects.
        const QString stored = dir.filePath(QStringLiteral("phone stored.mp4"));
        QVERIFY(QFile::rename(phone, stored));
        // Copying the streams leaves the pixels at 320x180 and changes only the rotation stored
        // with them.
        QCOMPARE(test::runFfmpegAll(
                     {{"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=270", phone}}),
                 QString());
        // Cut off in the middle, as an interrupted download is.
        QFile cut(dir.filePath(QStringLiteral("truncated.mkv")));
        // ReadWrite keeps the content, whereas WriteOnly alone would empty the file before it
        // could be shortened.
        QVERIFY(cut.open(QIODevice::ReadWrite));
        // Keeps the first six tenths. The Matroska header stands at the front, so what remains can
        // still be opened and probed.
        QVERIFY(cut.resize(cut.size() * 6 / 10));
        cut.close();
        // The awkward name's side-car is burned by default.
        QVERIFY(QFile::copy(srt, dir.filePath(QStringLiteral("it's [a], 영상 #1 %d.srt"))));

        QStringList paths;
        for (const Input &in : inputs)
            paths << dir.filePath(QString::fromUtf8(in.name));
        const QList<std::optional<MediaInfo>> probed = test::probeAll(paths);
        for (int i = 0; i < inputs.size(); ++i) {
            // The entry is tested for a value first, as a file that couldn't be probed has no info
            // to look into.
            QVERIFY2(probed.at(i) && probed.at(i)->hasVideo, inputs.at(i).name);
            SourceFile f(paths.at(i));
            f.media = probed.at(i);
            sources << f;
        }
        // These checks make sure that the generated files really have the traits they stand for.
        // Without them an ffmpeg that dropped the rotation or the HDR tags would leave plain
        // clips, and the later checks would be testing something else.
        QCOMPARE(sources.at(5).media->video.rotation, 270);
        QVERIFY(isHdr(sources.at(2).media->video));
        QVERIFY(isInterlaced(sources.at(4).media->video));
        QCOMPARE(sources.at(6).media->video.sampleAspect, QStringLiteral("4:3"));
        QCOMPARE(sources.at(9).media->audio.size(), 2);
        QCOMPARE(sources.at(10).media->subtitles.size(), 2);
    }

    void everyInputThroughEverySetting()
    {
        // Returns a setter that replaces the settings with the preset laid over them, so anything
        // to be combined with a preset has to be set after it.
        const auto preset = [](Preset p) { return [p](S &s) { s = withBuiltInPreset(s, p); }; };
        // Keeps 0.3 s out of the 0.6 s clips, the figure the length checks below work from.
        const auto trimmed = [](S &s) {
            s.trim = TrimMode::Segment;
            s.trimStart = QStringLiteral("0.1");
            s.trimEnd = QStringLiteral("0.4");
        };
        const auto copy = [](Container c) {
            return [c](S &s) {
                s.container = c;
                s.vcodec = VideoCodec::Copy;
                s.acodec = AudioCodec::Copy;
            };
        };
        // 12 variants over 17 inputs make 204 commands.
        const QList<Variant> variants = {
            {"high quality", preset(Preset::HighQuality)},
            {"normal", preset(Preset::Normal)},
            {"H.265", preset(Preset::H265)},
            {"WebM", preset(Preset::WebM)},
            {"GIF", preset(Preset::Gif)},
            {"MP3", preset(Preset::AudioMp3)},
            {"copy into MP4", copy(Container::Mp4)},
            {"copy into MKV", copy(Container::Mkv)},
            {"trimmed", trimmed},
            {"copy trimmed",
             [copy, trimmed](S &s) {
                 // The two setters touch different fields, so neither undoes the other.
                 copy(Container::Mp4)(s);
                 trimmed(s);
             }},
            {"width 240",
             [](S &s) {
                 // The height is left unset and has to follow from the picture's shape, turned or
                 // not.
                 s.resolution = Resolution::Custom;
                 s.resW = QStringLiteral("240");
             }},
            {"320x180 letterboxed",
             [](S &s) {
                 s.resolution = Resolution::Custom;
                 s.resW = QStringLiteral("320");
                 s.resH = QStringLiteral("180");
                 s.aspectMode = AspectMode::Letterbox;
             }},
        };

        // These three lists grow together, one entry per pair of input and variant, and the checks
        // walk them with a single index.
        QList<FfmpegCommand> commands;
        QStringList outputs;
        QList<std::pair<int, int>> which; // input, variant
        for (int i = 0; i < inputs.size(); ++i) {
            for (int v = 0; v < variants.size(); ++v) {
                S s;
                variants.at(v).set(s);
                // Only the input with the awkward name gets a side-car path; the others pass an
                // empty one. No subtitle is picked by hand and none is switched off.
                const RowSubtitle side{
                    {},
                    false,
                    inputs.at(i).name == QStringLiteral("it's [a], 영상 #1 %d.mkv")
                        ? dir.filePath(QStringLiteral("it's [a], 영상 #1 %d.srt"))
                        : QString()};
                // Both indexes go into the name, so the outputs can't collide: input 16 with the
                // GIF variant becomes "out 16-4.gif".
                outputs << dir.filePath(QStringLiteral("out %1-%2.%3")
                                            .arg(i)
                                            .arg(v)
                                            .arg(outputExtension(s, sources.at(i))));
                commands << buildFfmpegCommand(s, side, sources.at(i), outputs.last());
                which << std::pair{i, v};
            }
        }
        // Everything runs before the first check, and failed runs keep their place in the results,
        // so index k still leads to the matching command, output and log.
        const QList<test::ConversionRun> runs = test::runConversions(commands);
        const QList<std::optional<MediaInfo>> probed = test::probeAll(outputs);

        for (int k = 0; k < commands.size(); ++k) {
            const Input &in = inputs.at(which.at(k).first);
            const QString variant = QString::fromUtf8(variants.at(which.at(k).second).name);
            // All three strings go in with one arg() call, which replaces the markers in a single
            // pass. With chained calls, a percent sign followed by a digit in a log or name could
            // be taken for a marker.
            const QString what = QStringLiteral("%1, %2\n%3")
                                     .arg(QString::fromUtf8(in.name), variant, runs.at(k).log);
            const bool gif = variant == QLatin1String("GIF");
            const bool sound = variant == QLatin1String("MP3");
            // A file without sound has nothing to extract: ffmpeg says so, and the file fails.
            if (sound && in.audioTracks == 0) {
                // The message is checked along with the failure, so that a run failing for another
                // reason isn't accepted.
                QVERIFY2(!runs.at(k).ok &&
                             runs.at(k).log.contains(QLatin1String("does not contain any stream")),
                         qPrintable(what));
                continue;
            }
            QVERIFY2(runs.at(k).ok, qPrintable(what));
            // Must pass before the result is dereferenced just below.
            QVERIFY2(probed.at(k), qPrintable(what));
            const MediaInfo &out = *probed.at(k);
            const MediaInfo &src = *sources.at(which.at(k).first).media;

            // Codecs.
            const bool copies = variant.startsWith(QLatin1String("copy"));
            const bool intoMkv = variant == QLatin1String("copy into MKV");
            // Stands for the variants not named below: high quality, normal, trimmed and the two
            // that resize.
            QString video = QStringLiteral("h264");
            if (variant == QLatin1String("H.265"))
                video = QStringLiteral("hevc");
            else if (variant == QLatin1String("WebM"))
                video = QStringLiteral("vp9");
            else if (gif)
                video = QStringLiteral("gif");
            else if (copies)
                video = QLatin1String(intoMkv ? in.copiedIntoMkv : in.copiedIntoMp4);
            if (intoMkv && in.phone)
                video = QStringLiteral("h264"); // MKV would lose the rotation: encoded
            // MP3 outputs must have no picture at all, and the others must have one.
            QVERIFY2(out.hasVideo == !sound, qPrintable(what));
            if (!sound)
                QVERIFY2(out.video.codec == video, qPrintable(out.video.codec + "\n" + what));
            // value(0) gives an empty entry when the source has no sound, where at(0) would be out
            // of range. The codec isn't compared in that case, since no tracks are expected.
            QString audio = QStringLiteral("aac");
            if (variant == QLatin1String("WebM"))
                audio = QStringLiteral("opus");
            else if (sound)
                audio = QStringLiteral("mp3");
            else if (copies)
                audio = intoMkv ? src.audio.value(0).codec : QLatin1String(in.soundInMp4);
            // GIFs and silent inputs come first and give 0, then MP3 gives 1 whatever the source
            // holds. The file with two languages therefore keeps 2 tracks elsewhere but 1 as MP3.
            const int tracks = gif || in.audioTracks == 0 ? 0 : sound ? 1 : in.audioTracks;
            QVERIFY2(out.audio.size() == tracks, qPrintable(what));
            if (tracks > 0)
                QVERIFY2(out.audio.first().codec == audio,
                         qPrintable(out.audio.first().codec + "\n" + what));
            // Checks the order as well as the tags: Korean was mapped first and has to stay first.
            if (tracks == 2 && !sound) {
                QVERIFY2(out.audio.at(0).language == QLatin1String("kor") &&
                             out.audio.at(1).language == QLatin1String("eng"),
                         qPrintable(what));
            }
            // Holds even for the input with two subtitle tracks, and a burned side-car leaves no
            // track behind either.
            QVERIFY2(out.subtitles.isEmpty(), qPrintable(what));

            // Length.
            const bool segment = variant.contains(QLatin1String("trimmed"));
            // The cut-off file is taken out first, so none of the exact lengths apply to it,
            // trimmed or not. A copied segment can begin only at a key frame, so it may run from 0
            // instead of 0.1 and last about 0.4 s instead of 0.3. An encoded one is measured in
            // whole hundredths, and 23 to 37 pass.
            if (in.truncated)
                QVERIFY2(out.duration > 0.1, qPrintable(what));
            else if (segment && copies) // from the key frame before the start at the earliest
                QVERIFY2(out.duration > 0.25 && out.duration < 0.5,
                         qPrintable(QString::number(out.duration) + "\n" + what));
            else if (segment)
                QVERIFY2(near(int(out.duration * 100), 30, 7),
                         qPrintable(QString::number(out.duration) + "\n" + what));
            else // every clip is 0.6 s long (the subtitle tracks run on, the picture not)
                QVERIFY2(std::abs(out.duration - 0.6) < 0.2,
                         qPrintable(QString::number(out.duration) + "\n" + what));
            if (sound)
                continue;

            // Displayed size and orientation.
            const QSize shown = displayed(out.video);
            // Both sides are compared as displayed, so an output may either keep the rotation tag
            // or have its pixels turned.
            const QSize source = displayed(src.video);
            const double aspect = double(source.width()) / source.height();
            const bool boxed = variant == QLatin1String("320x180 letterboxed");
            if (in.phone && !boxed)
                QVERIFY2(shown.height() > shown.width(), qPrintable(what));
            // Upright, the picture shrinks to about 101x180 inside 320x180, leaving bars some 109
            // columns wide. The 40 columns measured lie well inside the left one.
            if (in.phone && boxed) // the upright picture between black bars
                QVERIFY2(leftEdgeMean(test::frameAt(outputs.at(k), 0.5)) < 20, qPrintable(what));
            if (gif) {
                // A 160x90 clip gives 480 * 160 / 90, or 853 wide, and the phone clip 270. The
                // slack of 2 allows for rounding to a usable width.
                QVERIFY2(shown.height() == 480 && near(shown.width(), int(480 * aspect), 2),
                         qPrintable(what));
            } else if (variant == QLatin1String("width 240")) {
                // For the phone clip the shape is 180 / 320 = 0.5625, so a width of 240 asks for a
                // height of 426, give or take 2. Square pixels are required, so the anamorphic
                // clip must have its shape worked into the pixels.
                QVERIFY2(shown.width() == 240 && near(shown.height(), int(240 / aspect), 2) &&
                             out.video.sampleAspect == QLatin1String("1:1"),
                         qPrintable(what));
            } else if (variant == QLatin1String("320x180 letterboxed")) {
                // Compares the stored size, not the displayed one: the frame must be exactly
                // 320x180 even for upright or anamorphic sources.
                QVERIFY2(QSize(out.video.width, out.video.height) == QSize(320, 180) &&
                             out.video.sampleAspect == QLatin1String("1:1"),
                         qPrintable(what));
            } else {
                // The picture as it was, an odd side made even where the encoder needs it.
                QVERIFY2(near(shown.width(), source.width(), 2) &&
                             near(shown.height(), source.height(), 1),
                         qPrintable(QStringLiteral("%1x%2 from %3x%4\n")
                                        .arg(shown.width())
                                        .arg(shown.height())
                                        .arg(source.width())
                                        .arg(source.height()) +
                                    what));
            }

            // HDR: tone-mapped to BT.709 where the output is 8-bit, 10-bit with its tags where
            // it is kept; never an 8-bit picture tagged PQ.
            if (out.video.colorTransfer == QLatin1String("smpte2084"))
                QVERIFY2(out.video.pixelFormat.contains(QLatin1String("10")), qPrintable(what));
            if (in.hdr && !copies && !gif) {
                // H.265 and WebM outputs keep the PQ transfer, while the H.264 ones have to arrive
                // as BT.709. Copies and GIFs were left out by the condition above.
                const bool keeps = video != QLatin1String("h264");
                QVERIFY2(out.video.colorTransfer ==
                             (keeps ? QLatin1String("smpte2084") : QLatin1String("bt709")),
                         qPrintable(out.video.colorTransfer + "\n" + what));
            }
            // Apple's tag for HEVC in MP4.
            if (video == QLatin1String("hevc") && outputs.at(k).endsWith(QLatin1String(".mp4")))
                QVERIFY2(test::probeValues({"-select_streams", "v:0", "-show_entries",
                                            "stream=codec_tag_string", outputs.at(k)}) ==
                             QLatin1String("hvc1"),
                         qPrintable(what));
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here at the end, after the declaration.
TOVANA_CORE_TEST_MAIN(RealWorldTest)
#include "tst_realworld.moc"
