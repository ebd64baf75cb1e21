/*
 * Checks how panel values and a row's subtitle choice become an ffmpeg command line and a working
 * folder. Most cases start from freshPanel(), change a few fields through a Tweak, call
 * buildFfmpegCommand() and compare the complete argument list or parts of it. Smaller tables check
 * the helpers for encoder names, quality options and subtitle alignment by themselves. The last
 * two tests set a real window's controls and expect the same arguments as the direct call. No
 * encoder is started, so the input and output paths need not exist.
 */
#include "app/queuerow.h"
#include "settings/ffmpegargs.h"
#include "settings/freshpanel.h"
#include "support/mainwindowprobe.h"
#include "support/sandbox.h"

#include <QDir>
#include <QTableWidget>
#include <functional>

using namespace tovana;
using tovana::test::freshPanel;

using Tweak = std::function<void(PanelValues &)>;
// QTest passes test data in QVariants, so both column types must be known to Qt's type system. The
// macro has to stand outside a namespace, before the first addColumn() that uses the type.
Q_DECLARE_METATYPE(Tweak)
Q_DECLARE_METATYPE(tovana::RowSubtitle)

namespace {

// Built from the root folder, so the paths are absolute on Windows as well as on Unix, and the
// expected working folders can be written the same way.
const QString IN = QDir::rootPath() + QStringLiteral("in/v.mp4");
const QString OUT = QDir::rootPath() + QStringLiteral("out/v.mp4");

// The style that results from freshPanel(). Its commas are written as "\," because a bare comma
// would end the subtitles filter and start the next one.
const QString defaultStyle = QStringLiteral(
    "force_style=FontName=맑은 고딕\\,FontSize=28\\,PrimaryColour=&H00FFFFFF&\\,"
    "OutlineColour=&H00000000&\\,BorderStyle=1\\,Outline=2\\,Shadow=0\\,Alignment=2\\,"
    "MarginV=36\\,MarginL=0\\,MarginR=0");

// Splits the frames in two: one copy yields a palette, the other is drawn with it.
// stats_mode=single makes a palette for each frame, and new=1 makes paletteuse take each of them
// up.
const QString gifPalette =
    QStringLiteral("split[s0][s1];[s0]palettegen=stats_mode=single[p];[s1][p]paletteuse=new=1");

// The software encoder differs by platform, and so do its quality options. Both lists stand for
// the default quality of 23; Media Foundation counts the other way, so 23 becomes 100 - 2 * 23 =
// 54. Element 1 is the encoder name, which other cases pick out.
QStringList defaultVideoArgs()
{
    if (nativeSoftwareEncoders == SoftwareEncoders::MediaFoundation)
        return {"-c:v", "h264_mf", "-rate_control", "quality", "-quality", "54"};
    return {"-c:v", "libx264", "-crf", "23"};
}

// The ending of each command: progress reports go to standard output, and the output file comes
// last. commandRules() cuts off exactly these four arguments to compare them.
QStringList tail()
{
    return {"-progress", "pipe:1", "-nostats", OUT};
}

// The second worked example: H.265 NVENC, 1280 x 720 letterbox with Lanczos, 30 fps CFR, 5000
// kbit/s, key frames every 60, Opus 128k stereo 48 kHz, trimmed from 00:01:00 to 00:02:00.
QStringList nvencExampleArgs()
{
    // Used twice, by the direct call and by the window test, so both ways have to give this exact
    // list. The trim options stand after the input and before the codec.
    return QStringList{"-y",
                       "-hide_banner",
                       "-i",
                       IN,
                       "-ss",
                       "00:01:00",
                       "-to",
                       "00:02:00",
                       "-c:v",
                       "hevc_nvenc",
                       "-vf",
                       "scale=1280:720:force_original_aspect_ratio=decrease:flags=lanczos,"
                       "pad=1280:720:-1:-1:color=black",
                       "-r",
                       "30",
                       "-fps_mode",
                       "cfr",
                       "-b:v",
                       "5000k",
                       "-g",
                       "60",
                       "-pix_fmt",
                       "yuv420p",
                       "-c:a",
                       "libopus",
                       "-b:a",
                       "128k",
                       "-ac",
                       "2",
                       "-ar",
                       "48000"} +
           tail();
}

// True when `run` appears as neighbouring arguments, so a value is tied to its flag and the order
// counts. An empty run matches at once, which lets a case leave its "present" column empty; a run
// longer than the list gives false.
bool containsRun(const QStringList &args, const QStringList &run)
{
    for (qsizetype i = 0; i + run.size() <= args.size(); ++i) {
        if (args.mid(i, run.size()) == run)
            return true;
    }
    return false;
}

// Returns the argument after -vf, or an empty string when there is no filter; value() also covers
// a -vf at the very end.
QString filterOf(const QStringList &args)
{
    const qsizetype i = args.indexOf(QStringLiteral("-vf"));
    return i >= 0 ? args.value(i + 1) : QString();
}

} // namespace

class FfmpegArgsTest : public QObject {
    Q_OBJECT

private slots:

    // Compares complete argument lists, so an extra, missing or misplaced argument fails here even
    // if the partial checks of commandRules() would let it pass.
    void workedExamples_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<RowSubtitle>("row");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("workDir");

        const QStringList head{"-y", "-hide_banner", "-i", IN};
        QTest::newRow("fresh panel")
            << Tweak([](PanelValues &) {}) << RowSubtitle{} << IN
            << head + defaultVideoArgs() +
                   QStringList{"-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"} + tail()
            << QDir::rootPath() + "in";

        // Covers a video encoder, filters, frame rate, bitrate, sound and trimming in one command,
        // to fix their order among each other. Index and text are set together, as a combo box
        // would give them; the size comes from the text, "1280 x 720" to 1280:720.
        QTest::newRow("H.265 NVENC, letterbox, 30 fps CFR, bitrate, Opus, trimmed")
            << Tweak([](PanelValues &p) {
                   p.vcodec = 1;
                   p.encoder = 1;
                   p.resolutionIndex = 4;
                   p.resolutionText = "1280 x 720";
                   p.aspectMode = 1;
                   p.resizeFilter = 3;
                   p.fpsIndex = 3;
                   p.fpsText = "30";
                   p.cfr = true;
                   p.modeQuality = false;
                   p.vbitrate = "5000";
                   p.keyint = "60";
                   p.acodec = 2;
                   p.abitrateIndex = 3;
                   p.abitrateText = "128 kbps";
                   p.achannels = 2;
                   p.asamplerateIndex = 1;
                   p.asamplerateText = "48000 Hz";
                   p.trimSeg = true;
                   p.trimStart = "00:01:00";
                   p.trimEnd = "00:02:00";
               })
            << RowSubtitle{} << IN << nvencExampleArgs() << QDir::rootPath() + "in";

        // The video part shrinks to -vn, without codec, quality or pixel format. "320 kbps" is
        // written as 320k.
        QTest::newRow("audio only, MP3 320")
            << Tweak([](PanelValues &p) {
                   p.exAudioOnly = true;
                   p.acodec = 3;
                   p.abitrateIndex = 7;
                   p.abitrateText = "320 kbps";
               })
            << RowSubtitle{} << IN
            << head + QStringList{"-vn", "-c:a", "libmp3lame", "-b:a", "320k"} + tail()
            << QDir::rootPath() + "in";

        const QString movie = QDir::rootPath() + "video/movie.mkv";
        // The subtitles filter reads the embedded track from the movie itself, named without its
        // folder, so the working folder must be the movie's. A bitrate of 0 lets libvpx-vp9 work
        // by quality alone.
        QTest::newRow("VP9 quality 30 with embedded track 1")
            << Tweak([](PanelValues &p) {
                   p.vcodec = 2;
                   p.crf = 30;
               })
            << RowSubtitle{1, false, {}} << movie
            << QStringList{"-y",       "-hide_banner",
                           "-i",       movie,
                           "-c:v",     "libvpx-vp9",
                           "-vf",      "subtitles=movie.mkv:si=1:" + defaultStyle,
                           "-crf",     "30",
                           "-b:v",     "0",
                           "-pix_fmt", "yuv420p",
                           "-c:a",     "aac",
                           "-b:a",     "192k"} +
                   tail()
            << QDir::rootPath() + "video";
    }
    void workedExamples()
    {
        QFETCH(Tweak, tweak);
        QFETCH(RowSubtitle, row);
        QFETCH(QString, input);
        QFETCH(QStringList, expected);
        QFETCH(QString, workDir);
        // A new copy for each row, so one row's change cannot carry over to the next.
        PanelValues p = freshPanel();
        tweak(p);
        const FfmpegCommand cmd = buildFfmpegCommand(p, row, input, OUT);
        QCOMPARE(cmd.args, expected);
        QCOMPARE(cmd.workDir, workDir);
    }

    void videoEncoders_data()
    {
        QTest::addColumn<int>("vcodec");
        QTest::addColumn<int>("encoder");
        QTest::addColumn<QString>("libx");
        QTest::addColumn<QString>("mediaFoundation");
        // Software encoding differs between the two name sets; the hardware encoders, VP9, AV1 and
        // copy do not. VP9, AV1 and copy disregard the encoder column. The last four rows use
        // numbers outside the lists: encoder -1 acts as software and 7 as AMF, while codecs 9 and
        // -1 act as H.265.
        const struct {
            int vcodec, encoder;
            const char *libx, *mf;
        } rows[] = {
            {0, 0, "libx264", "h264_mf"},
            {1, 0, "libx265", "hevc_mf"},
            {0, 1, "h264_nvenc", "h264_nvenc"},
            {1, 1, "hevc_nvenc", "hevc_nvenc"},
            {0, 2, "h264_qsv", "h264_qsv"},
            {1, 2, "hevc_qsv", "hevc_qsv"},
            {0, 3, "h264_amf", "h264_amf"},
            {1, 3, "hevc_amf", "hevc_amf"},
            {2, 0, "libvpx-vp9", "libvpx-vp9"},
            {2, 1, "libvpx-vp9", "libvpx-vp9"},
            {3, 2, "libsvtav1", "libsvtav1"},
            {3, 0, "libsvtav1", "libsvtav1"},
            {4, 0, "copy", "copy"},
            {4, 3, "copy", "copy"},
            {0, -1, "libx264", "h264_mf"},
            {0, 7, "h264_amf", "h264_amf"},
            {9, 1, "hevc_nvenc", "hevc_nvenc"},
            {-1, 0, "libx265", "hevc_mf"},
        };
        for (const auto &r : rows)
            QTest::addRow("vcodec %d encoder %d", r.vcodec, r.encoder)
                << r.vcodec << r.encoder << r.libx << r.mf;
    }
    void videoEncoders()
    {
        QFETCH(int, vcodec);
        QFETCH(int, encoder);
        QFETCH(QString, libx);
        QFETCH(QString, mediaFoundation);
        // The encoder set is passed in here, so both platforms' names are checked on whichever
        // platform the test runs.
        QCOMPARE(videoEncoderName(vcodec, encoder, SoftwareEncoders::Libx), libx);
        QCOMPARE(videoEncoderName(vcodec, encoder, SoftwareEncoders::MediaFoundation),
                 mediaFoundation);
    }

    void rateControl_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<int>("q");
        QTest::addColumn<QStringList>("expected");
        // Media Foundation quality runs from 100 for the best down to 1, computed as 100 - 2q: 0
        // gives 100, 25 gives 50, 49 gives 2. For 50 and 51 the sum would be 0 and -2, so the
        // result is held at 1.
        const auto mf = [](const char *n) {
            return QStringList{"-rate_control", "quality", "-quality", n};
        };
        QTest::newRow("mf q0") << "hevc_mf" << 0 << mf("100");
        QTest::newRow("mf q23") << "h264_mf" << 23 << mf("54");
        QTest::newRow("mf q25") << "h264_mf" << 25 << mf("50");
        QTest::newRow("mf q49") << "h264_mf" << 49 << mf("2");
        QTest::newRow("mf q50") << "h264_mf" << 50 << mf("1");
        QTest::newRow("mf q51") << "h264_mf" << 51 << mf("1");
        QTest::newRow("nvenc") << "hevc_nvenc" << 23 << QStringList{"-rc", "vbr", "-cq", "23"};
        QTest::newRow("qsv") << "h264_qsv" << 20 << QStringList{"-global_quality", "20"};
        QTest::newRow("amf") << "h264_amf" << 18
                             << QStringList{"-rc", "cqp", "-qp_i", "18", "-qp_p", "18"};
        // Without the zero bitrate, libvpx-vp9 would treat -crf as a limit beside a target
        // bitrate. The AV1 row below goes without it.
        QTest::newRow("vp9") << "libvpx-vp9" << 31 << QStringList{"-crf", "31", "-b:v", "0"};
        QTest::newRow("av1") << "libsvtav1" << 35 << QStringList{"-crf", "35"};
        QTest::newRow("x264") << "libx264" << 23 << QStringList{"-crf", "23"};
        QTest::newRow("x265") << "libx265" << 28 << QStringList{"-crf", "28"};
    }
    void rateControl()
    {
        QFETCH(QString, encoder);
        QFETCH(int, q);
        QFETCH(QStringList, expected);
        QCOMPARE(qualityArgs(encoder, q), expected);
    }

    // Each case: the panel change, a run of arguments that must appear, flags that must not.
    void commandRules_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // A copied stream is not decoded, so filters, frame rate and quality have nothing to act
        // on, and ffmpeg refuses a filter together with copy. The sound is still encoded as set.
        QTest::newRow("copy drops every video option")
            << Tweak([](PanelValues &p) {
                   p.vcodec = 4;
                   p.resolutionIndex = 3;
                   p.resolutionText = "1920 x 1080";
                   p.tonemap = true;
                   p.fpsIndex = 1;
                   p.fpsText = "60";
                   p.keyint = "60";
                   p.subPath = "/subs/a.srt";
               })
            << QStringList{IN, "-c:v", "copy", "-c:a", "aac", "-b:a", "192k", "-progress"}
            << QStringList{"-vf", "-r", "-crf", "-b:v", "-g", "-pix_fmt"};
        // No NVENC encoder for VP9 is offered here, so the chosen encoder must not leave its -rc
        // option behind either.
        QTest::newRow("VP9 ignores NVENC") << Tweak([](PanelValues &p) {
            p.vcodec = 2;
            p.encoder = 1;
        }) << QStringList{"-c:v", "libvpx-vp9", "-crf", "23", "-b:v", "0", "-pix_fmt"}
                                           << QStringList{"-rc"};
        QTest::newRow("AV1 quality")
            << Tweak([](PanelValues &p) { p.vcodec = 3; })
            << QStringList{"libsvtav1", "-crf", "23", "-pix_fmt"} << QStringList{"-b:v"};
        QTest::newRow("QSV quality")
            << Tweak([](PanelValues &p) { p.encoder = 2; })
            << QStringList{"h264_qsv", "-global_quality", "23"} << QStringList{"-crf"};
        // Width alone gives no scale filter; a custom size needs both fields.
        QTest::newRow("custom size without height") << Tweak([](PanelValues &p) {
            p.resolutionIndex = 6;
            p.resolutionText = "사용자 지정";
            p.resW = "1280";
        }) << QStringList{"-pix_fmt"} << QStringList{"-vf"};
        // Blanks around the typed numbers are dropped. In this aspect mode the picture is
        // stretched, so the size is followed by nothing but the chosen resize filter.
        QTest::newRow("custom size, bicubic stretch") << Tweak([](PanelValues &p) {
            p.resolutionIndex = 6;
            p.resolutionText = "사용자 지정";
            p.resW = " 640 ";
            p.resH = "360";
            p.resizeFilter = 1;
        }) << QStringList{"-vf", "scale=640:360:flags=bicubic"}
                                                      << QStringList{};
        // "increase" makes the picture cover the whole 854x480 area, and crop then cuts off what
        // sticks out. The automatic resize filter adds no flags.
        QTest::newRow("854x480 crop, automatic filter") << Tweak([](PanelValues &p) {
            p.resolutionIndex = 5;
            p.resolutionText = "854 x 480";
            p.aspectMode = 2;
        }) << QStringList{"-vf", "scale=854:480:force_original_aspect_ratio=increase,crop=854:480"}
                                                        << QStringList{};
        // The text has to split into exactly two parts around the "x"; three parts mean no scaling
        // rather than a guess.
        QTest::newRow("size text without two parts") << Tweak([](PanelValues &p) {
            p.resolutionIndex = 2;
            p.resolutionText = "1920 x 1080 x 3";
        }) << QStringList{} << QStringList{"-vf"};
        // The text is burned last, so it is neither scaled with the picture nor changed by the
        // tone mapping.
        QTest::newRow("size, tone mapping and subtitle in that order")
            << Tweak([](PanelValues &p) {
                   p.resolutionIndex = 4;
                   p.resolutionText = "1280 x 720";
                   p.tonemap = true;
                   p.subPath = "/subs/a.srt";
               })
            << QStringList{"-vf", "scale=1280:720,zscale=t=linear:npl=100,tonemap=hable,"
                                  "zscale=t=bt709:m=bt709:r=tv,format=yuv420p,subtitles=a.srt:" +
                                      defaultStyle}
            << QStringList{};
        // The last list entry takes the rate from the edit field; the entry's own text is not a
        // number.
        QTest::newRow("custom fps 29.97 with CFR") << Tweak([](PanelValues &p) {
            p.fpsIndex = 6;
            p.fpsText = "사용자 지정";
            p.fpsEdit = "29.97";
            p.cfr = true;
        }) << QStringList{"-r", "29.97", "-fps_mode", "cfr"}
                                                   << QStringList{};
        // Without a rate, CFR is dropped as well, even though it is switched on.
        QTest::newRow("custom fps empty") << Tweak([](PanelValues &p) {
            p.fpsIndex = 6;
            p.fpsText = "사용자 지정";
            p.cfr = true;
        }) << QStringList{} << QStringList{"-r", "-fps_mode"};
        // Typed rates must begin with a digit, so ".5" is treated like an empty field.
        QTest::newRow("custom fps not starting with a digit") << Tweak([](PanelValues &p) {
            p.fpsIndex = 6;
            p.fpsText = "사용자 지정";
            p.fpsEdit = ".5";
        }) << QStringList{} << QStringList{"-r"};
        // The CFR setting can still be on while the list stands at the original rate; it must have
        // no effect then.
        QTest::newRow("original fps keeps hidden CFR out")
            << Tweak([](PanelValues &p) { p.cfr = true; }) << QStringList{}
            << QStringList{"-r", "-fps_mode"};
        QTest::newRow("fps 24 without CFR") << Tweak([](PanelValues &p) {
            p.fpsIndex = 5;
            p.fpsText = "24";
        }) << QStringList{"-r", "24", "-crf"}
                                            << QStringList{"-fps_mode"};
        // Blanks count as empty. No rate option is written at all, and the quality options do not
        // step in; the pixel format follows the encoder directly.
        QTest::newRow("bitrate mode, empty bitrate") << Tweak([](PanelValues &p) {
            p.modeQuality = false;
            p.vbitrate = "  ";
        }) << QStringList{"-c:v", defaultVideoArgs()[1], "-pix_fmt"}
                                                     << QStringList{"-b:v", "-crf", "-quality"};
        QTest::newRow("bitrate passed as typed") << Tweak([](PanelValues &p) {
            p.modeQuality = false;
            p.vbitrate = "8M";
        }) << QStringList{"-b:v", "8Mk"} << QStringList{};
        // Text that is not a number leaves out -g, so ffmpeg is not handed a value it would
        // reject.
        QTest::newRow("key frames as letters") << Tweak([](PanelValues &p) { p.keyint = "abc"; })
                                               << QStringList{} << QStringList{"-g"};
        QTest::newRow("key frames with blanks")
            << Tweak([](PanelValues &p) { p.keyint = "  120 "; })
            << QStringList{"-g", "120", "-pix_fmt", "yuv420p"} << QStringList{};
        // A start of one blank and an empty end both count as not given, so the codec follows the
        // input at once.
        QTest::newRow("trim segment, both empty") << Tweak([](PanelValues &p) {
            p.trimSeg = true;
            p.trimStart = " ";
        }) << QStringList{"-i", IN, "-c:v"} << QStringList{"-ss", "-to"};
        // The trim texts stay in their fields when trimming is off, so the switch has to be
        // checked before the texts.
        QTest::newRow("whole file ignores trim texts") << Tweak([](PanelValues &p) {
            p.trimStart = "00:00:05";
            p.trimEnd = "00:00:09";
        }) << QStringList{} << QStringList{"-ss", "-to"};
        // Either end may be given alone. Standing after the input, -to applies to the output.
        QTest::newRow("trim end only, after the input") << Tweak([](PanelValues &p) {
            p.trimSeg = true;
            p.trimEnd = " 90 ";
        }) << QStringList{"-i", IN, "-to", "90", "-c:v"} << QStringList{"-ss"};
        // Leaving out the sound wins over the chosen audio codec.
        QTest::newRow("video only") << Tweak([](PanelValues &p) {
            p.exVideoOnly = true;
            p.acodec = 3;
        }) << QStringList{"-pix_fmt", "yuv420p", "-an", "-progress"}
                                    << QStringList{"-c:a", "-b:a"};
        // Trimming still applies, but video settings such as tone mapping are passed over.
        QTest::newRow("audio only after trim") << Tweak([](PanelValues &p) {
            p.exAudioOnly = true;
            p.trimSeg = true;
            p.trimStart = "5";
            p.tonemap = true;
        }) << QStringList{IN, "-ss", "5", "-vn", "-c:a", "aac"}
                                               << QStringList{"-c:v", "-vf", "-pix_fmt"};
        // Without -c:a, ffmpeg picks the encoder that suits the output file; the chosen bitrate is
        // still passed on to it.
        QTest::newRow("automatic audio codec keeps bitrate") << Tweak([](PanelValues &p) {
            p.acodec = 0;
            p.abitrateIndex = 3;
            p.abitrateText = "128 kbps";
        }) << QStringList{"yuv420p", "-b:a", "128k", "-progress"}
                                                             << QStringList{"-c:a"};
        // Copied sound cannot be given another bitrate, channel count or sample rate.
        QTest::newRow("audio copy ignores the rest") << Tweak([](PanelValues &p) {
            p.acodec = 10;
            p.achannels = 1;
            p.asamplerateIndex = 2;
            p.asamplerateText = "44100 Hz";
        }) << QStringList{"-c:a", "copy", "-progress"}
                                                     << QStringList{"-b:a", "-ac", "-ar"};
        QTest::newRow("no audio") << Tweak([](PanelValues &p) {
            p.acodec = 11;
            p.achannels = 2;
        }) << QStringList{"yuv420p", "-an", "-progress"}
                                  << QStringList{"-c:a", "-b:a", "-ac"};
        // The first bitrate entry means no -b:a, even though the text still says 192 kbps here.
        // Channel entry 3 is written as 6 channels, and "44100 Hz" is reduced to its number.
        QTest::newRow("5.1 channels, 44100 Hz, FLAC") << Tweak([](PanelValues &p) {
            p.acodec = 6;
            p.abitrateIndex = 0;
            p.achannels = 3;
            p.asamplerateIndex = 2;
            p.asamplerateText = "44100 Hz";
        }) << QStringList{"-c:a", "flac", "-ac", "6", "-ar", "44100", "-progress"}
                                                      << QStringList{"-b:a"};
        QTest::newRow("mono Vorbis") << Tweak([](PanelValues &p) {
            p.acodec = 9;
            p.achannels = 1;
        }) << QStringList{"-c:a", "libvorbis", "-b:a", "192k", "-ac", "1"}
                                     << QStringList{};
        // A .gif takes only the gif encoder, paletted frames and no sound.
        QTest::newRow("GIF re-encodes with a palette")
            << Tweak([](PanelValues &p) { p.container = 4; })
            << QStringList{IN, "-c:v", "gif", "-vf", gifPalette, "-an", "-progress"}
            << QStringList{"-pix_fmt", "-crf", "-quality", "-c:a", "-b:a"};
        // The palette comes last so that it is made from the scaled picture with the text already
        // in it. The chosen codec, encoder and bitrate mode are disregarded for GIF, while frame
        // rate and key frames are kept.
        QTest::newRow("GIF palette after size and subtitle, with frame rate and key frames")
            << Tweak([](PanelValues &p) {
                   p.container = 4;
                   p.vcodec = 2;
                   p.encoder = 1;
                   p.resolutionIndex = 5;
                   p.resolutionText = "854 x 480";
                   p.subPath = "/subs/a.srt";
                   p.fpsIndex = 6;
                   p.fpsText = "사용자 지정";
                   p.fpsEdit = "15";
                   p.modeQuality = false;
                   p.keyint = "60";
               })
            << QStringList{"-c:v",
                           "gif",
                           "-vf",
                           "scale=854:480,subtitles=a.srt:" + defaultStyle + "," + gifPalette,
                           "-r",
                           "15",
                           "-g",
                           "60",
                           "-an",
                           "-progress"}
            << QStringList{"-b:v", "-pix_fmt", "libvpx-vp9", "-c:a"};
        // Both the GIF container and the video-only setting ask for -an, and the run shows it
        // appearing once before the ending.
        QTest::newRow("GIF in bitrate mode, video only") << Tweak([](PanelValues &p) {
            p.container = 4;
            p.modeQuality = false;
            p.exVideoOnly = true;
        }) << QStringList{"-c:v", "gif", "-vf", gifPalette, "-an", "-progress"}
                                                         << QStringList{"-b:v", "-pix_fmt"};
        // The palette is a filter, which a copied stream cannot have, so copy wins over the GIF
        // encoder. The sound is still left out.
        QTest::newRow("GIF with copy stays copy") << Tweak([](PanelValues &p) {
            p.container = 4;
            p.vcodec = 4;
        }) << QStringList{IN, "-c:v", "copy", "-an", "-progress"}
                                                  << QStringList{"gif", "-vf", "-pix_fmt"};
        // Audio only wins over the GIF rules: the sound is kept, so -an must not appear beside
        // -vn.
        QTest::newRow("GIF container, audio only") << Tweak([](PanelValues &p) {
            p.container = 4;
            p.exAudioOnly = true;
            p.acodec = 3;
        }) << QStringList{IN, "-vn", "-c:a", "libmp3lame", "-b:a", "192k", "-progress"}
                                                   << QStringList{"-c:v", "-an", "-vf"};
        // Containers other than GIF leave the codec choice alone; WebM stands for them here.
        QTest::newRow("WebM container changes nothing") << Tweak([](PanelValues &p) {
            p.container = 2;
            p.vcodec = 2;
        }) << QStringList{"libvpx-vp9", "-crf", "23", "-b:v", "0", "-pix_fmt", "yuv420p", "-c:a"}
                                                        << QStringList{"-an", "-vf"};
    }
    void commandRules()
    {
        QFETCH(Tweak, tweak);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        PanelValues p = freshPanel();
        tweak(p);
        const QStringList args = buildFfmpegCommand(p, {}, IN, OUT).args;
        // The first and last four arguments are compared in each case, so no setting can slip in
        // before the input or after the output file.
        QCOMPARE(args.mid(0, 4), (QStringList{"-y", "-hide_banner", "-i", IN}));
        QCOMPARE(args.mid(args.size() - 4), tail());
        QVERIFY2(containsRun(args, present), qPrintable(args.join(' ')));
        for (const QString &flag : absent)
            QVERIFY2(!args.contains(flag), qPrintable(flag + " in " + args.join(' ')));
    }

    void subtitleChoice_data()
    {
        QTest::addColumn<Tweak>("tweak");
        // The three fields are the embedded track, the refusal and the row's subtitle file. The
        // track comes first when set, then the refusal, then the path typed in the panel, and the
        // row's own file last.
        QTest::addColumn<RowSubtitle>("row");
        QTest::addColumn<QString>("filter"); // start of the -vf value, empty for none
        // The folder of whichever file the filter names, or the input's folder when nothing is
        // burned.
        QTest::addColumn<QString>("workDir");

        const QString root = QDir::rootPath();
        const QString side = root + "in/v.srt";
        const auto none = [](PanelValues &) {};
        QTest::newRow("detected file burned") << Tweak(none) << RowSubtitle{{}, false, side}
                                              << "subtitles=v.srt:" + defaultStyle << root + "in";
        QTest::newRow("detected file, burning off")
            << Tweak([](PanelValues &p) { p.subBurn = false; }) << RowSubtitle{{}, false, side}
            << "" << root + "in";
        // Switching off burning stops detected files, but not a track chosen for the row.
        QTest::newRow("embedded track, burning off")
            << Tweak([](PanelValues &p) { p.subBurn = false; }) << RowSubtitle{0, false, side}
            << "subtitles=v.mp4:si=0:" + defaultStyle << root + "in";
        // Sets the track against the other three sources at once; the working folder stays with
        // the input because the track is read from there.
        QTest::newRow("track wins over refusal and typed path")
            << Tweak([](PanelValues &p) { p.subPath = "/subs/typed.srt"; })
            << RowSubtitle{2, true, side} << "subtitles=v.mp4:si=2:" << root + "in";
        // With the refusal in force the typed file is not used, so its folder must not become the
        // working folder either.
        QTest::newRow("refused row ignores typed path")
            << Tweak([root](PanelValues &p) { p.subPath = root + "subs/typed.srt"; })
            << RowSubtitle{{}, true, side} << "" << root + "in";
        // The blanks around the typed path are dropped before it is split into folder and name.
        QTest::newRow("typed path wins over the row's file")
            << Tweak([root](PanelValues &p) { p.subPath = "  " + root + "subs/typed.srt "; })
            << RowSubtitle{{}, false, side} << "subtitles=typed.srt:" << root + "subs";
        QTest::newRow("typed path on a row without a file")
            << Tweak([root](PanelValues &p) { p.subPath = root + "subs/a.srt"; }) << RowSubtitle{}
            << "subtitles=a.srt:" << root + "subs";
        // Counts like an unset track; it must not reach the filter as si=-1.
        QTest::newRow("negative track counts as none")
            << Tweak(none) << RowSubtitle{-1, false, {}} << "" << root + "in";
        QTest::newRow("copy burns nothing") << Tweak([](PanelValues &p) { p.vcodec = 4; })
                                            << RowSubtitle{1, false, side} << "" << root + "in";
        // An emptied bottom margin falls back to 36, and " 12 " loses its blanks. Alignment 7, top
        // left on the keypad, becomes 5 in the style, and an outline switched off is written as
        // width 0.
        QTest::newRow("outline off, margin emptied, top left")
            << Tweak([](PanelValues &p) {
                   p.subOutline = false;
                   p.subMarginV = "";
                   p.subMarginL = " 12 ";
                   p.subAlign = "7";
                   p.subFont = "Noto Sans";
                   p.subSize = "40";
               })
            << RowSubtitle{{}, false, side}
            << "subtitles=v.srt:force_style=FontName=Noto Sans\\,FontSize=40\\,"
               "PrimaryColour=&H00FFFFFF&\\,OutlineColour=&H00000000&\\,BorderStyle=1\\,"
               "Outline=0\\,Shadow=0\\,Alignment=5\\,MarginV=36\\,MarginL=12\\,MarginR=0"
            << root + "in";
    }
    void subtitleChoice()
    {
        QFETCH(Tweak, tweak);
        QFETCH(RowSubtitle, row);
        QFETCH(QString, filter);
        QFETCH(QString, workDir);
        PanelValues p = freshPanel();
        tweak(p);
        const FfmpegCommand cmd = buildFfmpegCommand(p, row, IN, OUT);
        const QString vf = filterOf(cmd.args);
        // Needs its own branch: every string starts with an empty one, so the prefix check would
        // pass even when a filter was present.
        if (filter.isEmpty())
            QVERIFY2(vf.isEmpty(), qPrintable(vf));
        else
            QVERIFY2(vf.startsWith(filter), qPrintable(vf));
        QCOMPARE(cmd.workDir, workDir);
    }

    void alignment_data()
    {
        QTest::addColumn<QString>("subAlign");
        QTest::addColumn<int>("ssa");
        // Turns number-pad positions into the older SSA numbering: the bottom row keeps 1 to 3,
        // the middle row adds 8 to its column and the top row adds 4. So 4 becomes 1 + 8 = 9, and
        // 8 becomes 2 + 4 = 6.
        const int table[] = {1, 2, 3, 9, 10, 11, 5, 6, 7};
        for (int n = 1; n <= 9; ++n)
            QTest::addRow("%d", n) << QString::number(n) << table[n - 1];
        // An empty field falls back to bottom centre, while text that is not a number gives 0
        // instead.
        QTest::newRow("empty is bottom centre") << "" << 2;
        QTest::newRow("blanks are bottom centre") << "  " << 2;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("beyond the keypad") << "12" << 11;
    }
    void alignment()
    {
        QFETCH(QString, subAlign);
        QFETCH(int, ssa);
        QCOMPARE(ssaAlignment(subAlign), ssa);
    }

    // Names without characters the filter syntax treats specially go in as they are; names with
    // them are proven against the real ffmpeg in the subtitle burn test.
    void plainNamesUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ascii") << "a.srt";
        QTest::newRow("inner blanks") << "my movie (2020).srt";
        QTest::newRow("korean") << "영화 자막.ko.smi";
    }
    void plainNamesUnchanged()
    {
        QFETCH(QString, name);
        QCOMPARE(escapeFilterFileName(name), name);
    }

    void percentInNameIsNotAPlaceholder()
    {
        // Filling a QString template with arg() step by step would also replace a "%2" that came
        // in with the file name. The name must therefore come out unchanged.
        const QString input = QDir::rootPath() + "in/%2 %3.mkv";
        const FfmpegCommand cmd = buildFfmpegCommand(freshPanel(), {4, false, {}}, input, OUT);
        QVERIFY2(filterOf(cmd.args).startsWith("subtitles=%2 %3.mkv:si=4:force_style="),
                 qPrintable(filterOf(cmd.args)));
    }

    // The window reads its controls and the row's subtitle cell into the same decision.
    void buildArgsReadsPanelAndRow()
    {
        // The first comparison expects the panel's defaults, which saved settings would replace.
        test::clearSettings();
        MainWindow w;
        MainWindowProbe probe(w);
        QString workDir;
        // The queue is still empty, so row 0 has no cell; this must read as no subtitle instead of
        // failing.
        QCOMPARE(w.buildArgs(IN, OUT, 0, &workDir),
                 buildFfmpegCommand(freshPanel(), {}, IN, OUT).args);
        QCOMPARE(workDir, QDir::rootPath() + "in");

        // Combo boxes are set by index here, while the direct call was given index and text by
        // hand. Equal results show that the window reads the matching texts from its lists.
        w.applySettings({{"vcodec", 1},
                         {"encoder", 1},
                         {"resolution", 4},
                         {"aspectMode", 1},
                         {"resizeFilter", 3},
                         {"fps", 3},
                         {"cfr", true},
                         {"modeBitrate", true},
                         {"vbitrate", "5000"},
                         {"keyint", "60"},
                         {"acodec", 2},
                         {"abitrate", 3},
                         {"achannels", 2},
                         {"asamplerate", 1},
                         {"trimSeg", true},
                         {"trimStart", "00:01:00"},
                         {"trimEnd", "00:02:00"}});
        // The working folder is optional; a null pointer means that the caller does not need it.
        QCOMPARE(w.buildArgs(IN, OUT, 0, nullptr), nvencExampleArgs());

        // Applied on top of the previous settings, so whatever is not named here, such as the CFR
        // switch and the trim texts, stays. The trim texts must lose their effect through
        // trimWhole alone.
        w.applySettings({{"vcodec", 0},
                         {"encoder", 0},
                         {"aspectMode", 0},
                         {"resizeFilter", 0},
                         {"resolution", 6},
                         {"resW", "320"},
                         {"resH", "180"},
                         {"fps", 6},
                         {"fpsEdit", "12.5"},
                         {"crf", 30},
                         {"modeQuality", true},
                         {"subAlign", "8"},
                         {"subSize", 0},
                         {"exVideoOnly", true},
                         {"trimWhole", true}});
        QTableWidget *table = probe.queueTable();
        // The rows are made directly in the table without queueing files. Row 1 gets a subtitle
        // cell and row 0 stays empty, for the check at the end of this test.
        table->setRowCount(2);
        auto *cell = new QTableWidgetItem;
        cell->setData(SubtitleStreamRole, 3);
        // The table now owns the item; the pointer stays valid and is used below to change the
        // row's choice.
        table->setItem(1, SubtitleColumn, cell);
        const QStringList args = w.buildArgs(IN, OUT, 1, &workDir);
        QVERIFY2(containsRun(args, {"-c:v", defaultVideoArgs()[1], "-vf"}),
                 qPrintable(args.join(' ')));
        // The 0 for subSize is a list position, not a size: the first entry gives FontSize=20.
        QVERIFY2(filterOf(args).startsWith("scale=320:180,subtitles=v.mp4:si=3:force_style="
                                           "FontName=맑은 고딕\\,FontSize=20\\,"),
                 qPrintable(filterOf(args)));
        // Position 8, top centre, is 6 in the older SSA numbering.
        QVERIFY(filterOf(args).contains("Alignment=6\\,"));
        QVERIFY(containsRun(args, {"-r", "12.5"}));
        QVERIFY(containsRun(args, {"-pix_fmt", "yuv420p", "-an", "-progress"}));
        QVERIFY(!args.contains("-ss"));

        // An invalid QVariant removes the track. While it was set, it would win over the path
        // stored next.
        cell->setData(SubtitleStreamRole, QVariant());
        cell->setData(SubtitlePathRole, QDir::rootPath() + "subs/own.srt");
        // The arguments are not needed here; the working folder alone shows that the row's own
        // file was taken.
        w.buildArgs(IN, OUT, 1, &workDir);
        QCOMPARE(workDir, QDir::rootPath() + "subs");
        // The path stays in the cell, but the refusal outranks it, so the working folder goes back
        // to that of the input.
        cell->setData(SubtitleOffRole, true);
        QVERIFY(!filterOf(w.buildArgs(IN, OUT, 1, &workDir)).contains("subtitles="));
        QCOMPARE(workDir, QDir::rootPath() + "in");
        // A row without a subtitle cell reads as no choice at all.
        QVERIFY(!filterOf(w.buildArgs(IN, OUT, 0, nullptr)).contains("subtitles="));
    }

    // The fresh panel plus the container index must explain the whole command, so the window may
    // not change other values when GIF is set.
    void buildArgsReadsContainer()
    {
        test::clearSettings();
        MainWindow w;
        w.applySettings({{"container", 4}});
        PanelValues gif = freshPanel();
        gif.container = 4;
        QCOMPARE(w.buildArgs(IN, OUT, 0, nullptr), buildFfmpegCommand(gif, {}, IN, OUT).args);
    }
};

TOVANA_TEST_MAIN(FfmpegArgsTest)
#include "tst_ffmpegargs.moc"
