/*
 * Checks which ffmpeg arguments follow from the conversion settings, a row's subtitle state and
 * the facts known about the source file. The table-driven slots start from default settings, apply
 * a small change, hand the result to buildFfmpegCommand and look for an adjacent run of arguments,
 * for flags that must be absent, or for the working directory. Some groups pass a bare path, so
 * the command is built without probe facts; others pass a source with invented streams, size,
 * colour and container format. The later tests follow one topic through several builds, such as
 * soft subtitles, the subtitle cut of a segment, or a stored snapshot. The slots share only
 * constants and free helpers, so their order does not matter.
 */
#include "core/command/cuecut.h"
#include "core/command/ffmpegargs.h"
#include "core/engine/batchplan.h"
#include "core/settings/snapshot.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

using namespace tovana;

using S = ConversionSettings;
using Tweak = std::function<void(S &)>;
// QTest's addColumn and QFETCH move values through QVariant, so a type used as a table column must
// be declared as a metatype. The macro specialises a template and has to stand at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Tweak)
Q_DECLARE_METATYPE(tovana::RowSubtitle)

namespace {

// Built on QDir::rootPath() so that the path is absolute on Windows as well, where the root is a
// drive. The tests that pass IN as plain text do not create this file.
const QString IN = QDir::rootPath() + QStringLiteral("in/v.mp4");
// Deliberately in another folder than IN: a working directory of "in" can then only have come from
// the input, not from the output.
const QString OUT = QDir::rootPath() + QStringLiteral("out/v.mp4");

// The dialog's margin of 36 reference pixels is 10 units of the 384x288 script.
const QString defaultStyle =
    QStringLiteral("force_style=FontName=") + QString::fromUtf8(defaultSubtitleFont) +
    QStringLiteral("\\,FontSize=28\\,PrimaryColour=&H00FFFFFF&\\,"
                   "OutlineColour=&H00000000&\\,BorderStyle=1\\,Outline=2\\,Shadow=0\\,"
                   "Alignment=2\\,MarginV=10\\,MarginL=0\\,MarginR=0");

// The GIF filter ends by computing a palette from the very frames it paints. split makes two
// copies: the first yields a palette for each frame (stats_mode=single), the second is drawn with
// it, and new=1 makes paletteuse take the new palette for each frame. Size, subtitle and frame
// rate filters therefore have to stand before this text.
const QString gifPalette =
    QStringLiteral("split[s0][s1];[s0]palettegen=stats_mode=single[p];[s1][p]paletteuse=new=1");

// The encoder and quality arguments that default settings lead to, which depend on the software
// encoder family of the platform. Other tests read element 1 as the encoder name, so the name must
// stay second. The Media Foundation value is the default quality 23 turned round: 100 - 2 * 23 =
// 54.
QStringList defaultVideoArgs()
{
    // nativeSoftwareEncoders picks the family; videoEncoders and rateControl check both families
    // by passing the family or the encoder name themselves, so those two tables do not depend on
    // the platform.
    if (nativeSoftwareEncoders == SoftwareEncoders::MediaFoundation)
        return {"-c:v", "h264_mf", "-rate_control", "quality", "-quality", "54"};
    return {"-c:v", "libx264", "-crf", "23"};
}

// What the commands in commandRules must end with. The output path comes last because ffmpeg
// applies options to the file that follows them. -progress pipe:1 writes machine-readable progress
// to standard output, and -nostats turns off the usual status line.
QStringList tail()
{
    return {"-progress", "pipe:1", "-nostats", OUT};
}

// The second worked example: H.265 NVENC, 1280 x 720 letterbox with Lanczos, 30 fps CFR, 5000
// kbit/s, key frames every 60, Opus 128k stereo 48 kHz, trimmed from 00:01:00 to 00:02:00.
void nvencExample(S &s)
{
    // Must stay in step with nvencSnapshot and nvencExampleArgs:
    // snapshotAndSubtitleStateGiveTheCommand compares the settings built here with the ones read
    // from the snapshot, and the command with the argument list.
    s.vcodec = VideoCodec::H265;
    s.encoder = VideoEncoder::Nvenc;
    s.resolution = Resolution::R720;
    s.aspectMode = AspectMode::Letterbox;
    s.resizeFilter = ResizeFilter::Lanczos;
    s.fps = FrameRate::F30;
    s.cfr = true;
    s.rateMode = RateMode::Bitrate;
    s.vbitrate = "5000";
    s.keyint = "60";
    s.acodec = AudioCodec::Opus;
    s.abitrate = AudioBitrate::K128;
    s.achannels = AudioChannels::Stereo;
    s.asamplerate = SampleRate::Hz48000;
    // The two times below count only in this mode. With the whole file chosen the texts stay in
    // the settings, but no -ss or -to is written.
    s.trim = TrimMode::Segment;
    s.trimStart = "00:01:00";
    s.trimEnd = "00:02:00";
}

// The same example as a stored snapshot holds it.
const QVariantMap nvencSnapshot{
    {"vcodec", 1},          {"encoder", 1},     {"resolution", 4}, {"aspectMode", 1},
    {"resizeFilter", 3},    {"fps", 3},         {"cfr", true},     {"modeBitrate", true},
    {"vbitrate", "5000"},   {"keyint", "60"},   {"acodec", 2},     {"abitrate", 3},
    {"achannels", 2},       {"asamplerate", 1}, {"trimSeg", true}, {"trimStart", "00:01:00"},
    {"trimEnd", "00:02:00"}};

// The complete expected command of nvencExample, compared element by element, so order counts. In
// the letterbox filter a 4:3 picture gets a width of min(1280, 720 * 4/3) = 960 and a height of
// min(720, 1280 / (4/3)) = 720, and pad then centres it with (1280 - 960) / 2 = 160 black columns
// at each side. The trunc(.../2)*2 keeps both sides even, as yuv420p needs.
QStringList nvencExampleArgs()
{
    // An encode seeks its output: -ss and -to come after -i, so ffmpeg decodes from the start and
    // drops what lies before 00:01:00. A copied segment places them before -i instead, as a row of
    // probedSource shows.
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
                       "scale=w='trunc(min(1280,720*dar)/2)*2':h='trunc(min(720,1280/dar)/2)*2'"
                       ":flags=lanczos,setsar=1,pad=1280:720:(ow-iw)/2:(oh-ih)/2:color=black",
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
                       "-tag:v",
                       "hvc1",
                       "-c:a",
                       "libopus",
                       "-b:a",
                       "128k",
                       "-vbr",
                       "constrained",
                       "-ac",
                       "2",
                       "-ar",
                       "48000"} +
           tail();
}

// True when run occurs in args as neighbours in the same order. A match therefore also proves that
// nothing stands between the listed arguments: finding {IN, "-c:v"} rules out a -map or a -ss in
// that place.
bool containsRun(const QStringList &args, const QStringList &run)
{
    // The bound is written as a sum, so a run longer than args gives no pass through the loop and
    // the answer is false. An empty run matches at i = 0, which is why table rows with an empty
    // present list rest on their absent list alone.
    for (qsizetype i = 0; i + run.size() <= args.size(); ++i) {
        if (args.mid(i, run.size()) == run)
            return true;
    }
    // No start position matched, or run is longer than args.
    return false;
}

// Returns the value after the first -vf, or an empty string when there is none, so callers use
// isEmpty() for "no filter".
QString filterOf(const QStringList &args)
{
    const qsizetype i = args.indexOf(QStringLiteral("-vf"));
    // value(i + 1) gives an empty string when -vf is the last argument, where at(i + 1) would run
    // past the end.
    return i >= 0 ? args.value(i + 1) : QString();
}

// Builds the command for IN as a bare path, which carries no probe facts. Rules that need the
// streams, size or colour of the source cannot show here; they are tested through sourceOf. The
// default row has no subtitle track, no refusal and no file.
QStringList argsOf(const S &s, const RowSubtitle &row = {})
{
    return buildFfmpegCommand(s, row, IN, OUT).args;
}

// A probed source: a picture stream and sound streams with their codecs and channels.
struct Probed {
    // An empty string means a source without a picture: sourceOf derives hasVideo from the first
    // character.
    const char *video = "h264";
    int width = 1920;
    int height = 1080;
    QStringList audio{"aac"}; // codec:channels, two channels when not given
    const char *transfer = "";
    // Stream number of the picture within the file. sourceOf numbers the sound tracks upwards from
    // the next one, so a value of 1 puts the first sound at 2 and leaves 0 free for something
    // else, such as a cover image.
    int videoIndex = 0;
    const char *format = "matroska,webm";
    int sampleRate = 48000;
    const char *layout = ""; // of every sound track
    double videoStart = 0;   // the sound starts at 0
};

} // namespace

// The declaration has to be at global scope and after the complete type, which is why the
// anonymous namespace is closed above it and opened again below.
Q_DECLARE_METATYPE(Probed)

namespace {

// Turns the short description into the SourceFile that a probe would have filled in. Subtitle
// streams are left out, so tests that need them append them to the result's media afterwards.
SourceFile sourceOf(const Probed &p, const QString &path = IN)
{
    // Until media is assigned at the end, this is a source known only by its path, the same state
    // that soundFile uses for its unprobed case.
    SourceFile f(path);
    MediaInfo m;
    // Compares the first character with zero, so "" gives false without building a string.
    m.hasVideo = *p.video != 0;
    m.video.codec = QLatin1String(p.video);
    m.video.width = p.width;
    m.video.height = p.height;
    m.video.colorTransfer = QLatin1String(p.transfer);
    m.video.streamIndex = p.videoIndex;
    // Sound streams follow the picture directly. With videoIndex 0 and two tracks they become 1
    // and 2, which the tests expect as -map 0:1 and -map 0:2.
    int index = p.videoIndex + 1;
    // An entry is split at its colon: "ac3:6" gives the codec ac3 and 6 channels, while "aac" has
    // no second section and gets 2. index++ runs once for each entry, so the stream numbers follow
    // the order of the list.
    for (const QString &track : p.audio)
        m.audio.append({track.section(':', 0, 0),
                        track.section(':', 1).isEmpty() ? 2 : track.section(':', 1).toInt(),
                        p.sampleRate,
                        {},
                        index++,
                        QLatin1String(p.layout)});
    m.video.startTime = p.videoStart;
    // The format name takes part in the decisions: the tests expect a copied AVI to get
    // presentation times and a segment of an mpegts source to be encoded rather than copied.
    m.formatName = QLatin1String(p.format);
    m.duration = 10;
    f.media = m;
    return f;
}

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row. The names and types in addColumn must
// agree with the QFETCH lines, since a mismatch shows only at run time. Q_OBJECT in a source file
// is why the .moc file is included at the end.
class FfmpegArgsTest : public QObject {
    Q_OBJECT

private slots:

    // These rows fix whole commands, where commandRules looks at parts of them. A change in the
    // order or number of arguments shows here first.
    void workedExamples_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<RowSubtitle>("row");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("workDir");

        const QStringList head{"-y", "-hide_banner", "-i", IN};
        // With an unprobed source and default settings there is no -map and no -vf: ffmpeg picks
        // the streams itself. The working directory is the input's folder even though no filter
        // needs it.
        QTest::newRow("default settings")
            << Tweak([](S &) {}) << RowSubtitle{} << IN
            << head + defaultVideoArgs() +
                   QStringList{"-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"} + tail()
            << QDir::rootPath() + "in";

        QTest::newRow("H.265 NVENC, letterbox, 30 fps CFR, bitrate, Opus, trimmed")
            << Tweak(nvencExample) << RowSubtitle{} << IN << nvencExampleArgs()
            << QDir::rootPath() + "in";

        // Sound alone drops the video encoder, the quality and -pix_fmt together and puts -vn in
        // their place. For libmp3lame, -abr 1 makes the bitrate an average instead of a constant
        // one.
        QTest::newRow("audio only, MP3 320")
            << Tweak([](S &s) {
                   s.extract = ExtractMode::AudioOnly;
                   s.acodec = AudioCodec::Mp3;
                   s.abitrate = AudioBitrate::K320;
               })
            << RowSubtitle{} << IN
            << head + QStringList{"-vn", "-c:a", "libmp3lame", "-abr", "1", "-b:a", "320k"} + tail()
            << QDir::rootPath() + "in";

        // The filter names only movie.mkv, and the command runs in that file's folder, so the
        // folder's path needs no filter escaping. The two belong together: with another working
        // directory ffmpeg would not find the file. si=1 counts subtitle streams from 0, so it
        // means the second one.
        const QString movie = QDir::rootPath() + "video/movie.mkv";
        QTest::newRow("VP9 quality 30 with embedded track 1")
            << Tweak([](S &s) {
                   s.vcodec = VideoCodec::Vp9;
                   // For libvpx-vp9 a quality value is a constant quality only together with -b:v
                   // 0, so the expected list holds both.
                   s.crf = 30;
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
    // Compares the argument list and the working directory with QCOMPARE, which reports the first
    // element that differs.
    void workedExamples()
    {
        QFETCH(Tweak, tweak);
        QFETCH(RowSubtitle, row);
        QFETCH(QString, input);
        QFETCH(QStringList, expected);
        QFETCH(QString, workDir);
        S s;
        tweak(s);
        const FfmpegCommand cmd = buildFfmpegCommand(s, row, input, OUT);
        QCOMPARE(cmd.args, expected);
        QCOMPARE(cmd.workDir, workDir);
    }

    // The numbers are list positions as a snapshot stores them. A hardware encoder counts for
    // H.264 and H.265 only: VP9 with encoder 1 is still libvpx-vp9 and AV1 with encoder 2 is still
    // libsvtav1. Positions outside the lists must give an encoder too: encoder -1 falls back to
    // software, encoder 7 to the last one (AMF), and codec 9 or -1 is treated as H.265.
    void videoEncoders_data()
    {
        QTest::addColumn<int>("vcodec");
        QTest::addColumn<int>("encoder");
        QTest::addColumn<QString>("libx");
        QTest::addColumn<QString>("mediaFoundation");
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
        // The two names are plain C strings here; QTest turns them into QString as they enter the
        // row, which is what the columns were declared with.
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
        const auto codec = VideoCodec(vcodec);
        const auto item = VideoEncoder(encoder);
        // The family is passed explicitly, so both columns are checked on any platform. The rows
        // for hardware encoders, VP9, AV1 and copy hold the same name twice because the family
        // does not affect them.
        QCOMPARE(videoEncoderName(codec, item, SoftwareEncoders::Libx), libx);
        QCOMPARE(videoEncoderName(codec, item, SoftwareEncoders::MediaFoundation), mediaFoundation);
        // The command line uses the same encoder.
        S s;
        s.vcodec = codec;
        s.encoder = item;
        QVERIFY(containsRun(argsOf(s), {"-c:v", videoEncoderName(codec, item)}));
    }

    // Feeds qualityArgs with an encoder name and a quality number, without any settings. Each
    // encoder has its own options for constant quality, and the ones for VP9 and AMF need more
    // than one value.
    void rateControl_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<int>("q");
        QTest::addColumn<QStringList>("expected");
        // Media Foundation counts quality upwards, the other way round from CRF. The rows fit 100
        // - 2 * q with a floor of 1: q 23 gives 54, q 49 gives 2, q 50 would give 0 and q 51 would
        // give -2, and both of these become 1.
        const auto mf = [](const char *n) {
            return QStringList{"-rate_control", "quality", "-quality", n};
        };
        QTest::newRow("mf q0") << "hevc_mf" << 0 << mf("100");
        QTest::newRow("mf q23") << "h264_mf" << 23 << mf("54");
        QTest::newRow("mf q25") << "h264_mf" << 25 << mf("50");
        QTest::newRow("mf q49") << "h264_mf" << 49 << mf("2");
        QTest::newRow("mf q50") << "h264_mf" << 50 << mf("1");
        QTest::newRow("mf q51") << "h264_mf" << 51 << mf("1");
        // NVENC takes its quality through -cq, and the expected list pairs it with variable
        // bitrate mode.
        QTest::newRow("nvenc") << "hevc_nvenc" << 23 << QStringList{"-rc", "vbr", "-cq", "23"};
        QTest::newRow("qsv") << "h264_qsv" << 20 << QStringList{"-global_quality", "20"};
        QTest::newRow("amf") << "h264_amf" << 18
                             << QStringList{"-rc", "cqp", "-qp_i", "18", "-qp_p", "18"};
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

    // Each case: the settings change, a run of arguments that must appear, flags that must not.
    void commandRules_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // The run goes from the input straight to "-c:v copy" and on to the audio options, so none
        // of the settings below may leave an argument between them. The texts stay in the
        // settings; they are just not used.
        QTest::newRow("copy drops every video option")
            << Tweak([](S &s) {
                   s.vcodec = VideoCodec::Copy;
                   s.resolution = Resolution::R1080;
                   s.tonemap = true;
                   s.fps = FrameRate::F60;
                   s.keyint = "60";
                   s.subPath = "/subs/a.srt";
               })
            << QStringList{IN, "-c:v", "copy", "-c:a", "aac", "-b:a", "192k", "-progress"}
            << QStringList{"-vf", "-r", "-crf", "-b:v", "-g", "-pix_fmt"};
        QTest::newRow("VP9 ignores NVENC") << Tweak([](S &s) {
            s.vcodec = VideoCodec::Vp9;
            s.encoder = VideoEncoder::Nvenc;
        }) << QStringList{"-c:v", "libvpx-vp9", "-crf", "23", "-b:v", "0", "-pix_fmt"}
                                           << QStringList{"-rc"};
        QTest::newRow("AV1 quality")
            << Tweak([](S &s) { s.vcodec = VideoCodec::Av1; })
            << QStringList{"libsvtav1", "-crf", "23", "-pix_fmt"} << QStringList{"-b:v"};
        QTest::newRow("QSV quality")
            << Tweak([](S &s) { s.encoder = VideoEncoder::Qsv; })
            << QStringList{"h264_qsv", "-global_quality", "23"} << QStringList{"-crf"};
        // One side typed: the other follows the picture's displayed shape, rounded to even.
        QTest::newRow("custom width alone keeps the shape") << Tweak([](S &s) {
            s.resolution = Resolution::Custom;
            s.resW = "1280";
        }) << QStringList{"-vf", "scale=1280:'trunc(1280/dar/2)*2',setsar=1"}
                                                            << QStringList{};
        // "wide" is not a number, so the height leads. 721 is first rounded down to 720, and the
        // width follows from 720, not from the typed value.
        QTest::newRow("custom height alone, width not a number") << Tweak([](S &s) {
            s.resolution = Resolution::Custom;
            s.resW = "wide";
            s.resH = "721";
        }) << QStringList{"-vf", "scale='trunc(720*dar/2)*2':720,setsar=1"}
                                                                 << QStringList{};
        // A height of 1 rounds down to the even number 0, which leaves no usable side, just as the
        // text does. The result is no scale filter rather than a broken one.
        QTest::newRow("custom size, neither side a number") << Tweak([](S &s) {
            s.resolution = Resolution::Custom;
            s.resW = "wide";
            s.resH = "1";
        }) << QStringList{"-pix_fmt"} << QStringList{"-vf"};
        // Blanks around a typed number are dropped. With both sides given and no aspect mode set,
        // the picture is stretched to exactly that size.
        QTest::newRow("custom size, bicubic stretch") << Tweak([](S &s) {
            s.resolution = Resolution::Custom;
            s.resW = " 640 ";
            s.resH = "360";
            s.resizeFilter = ResizeFilter::Bicubic;
        }) << QStringList{"-vf", "scale=640:360:flags=bicubic,setsar=1"}
                                                      << QStringList{};
        // The crop scales until both sides are covered and then cuts. For a 4:3 picture the width
        // is max(854, 640) = 854, the height is max(480, 854 / (4/3) = 640.5), made even as 640,
        // and crop keeps the middle 480 lines. With the automatic filter no flags= is written.
        QTest::newRow("854x480 crop, automatic filter")
            << Tweak([](S &s) {
                   s.resolution = Resolution::R480;
                   s.aspectMode = AspectMode::Crop;
               })
            << QStringList{"-vf", "scale=w='trunc(max(854,480*dar)/2)*2':"
                                  "h='trunc(max(480,854/dar)/2)*2',setsar=1,crop=854:480"}
            << QStringList{};
        QTest::newRow("odd custom size rounds down to even") << Tweak([](S &s) {
            s.resolution = Resolution::Custom;
            s.resW = "853";
            s.resH = "481";
        }) << QStringList{"-vf", "scale=852:480,setsar=1"} << QStringList{};
        // A stored snapshot may hold an item number the list no longer has.
        QTest::newRow("size with no item") << Tweak([](S &s) { s.resolution = Resolution(-1); })
                                           << QStringList{"-pix_fmt"} << QStringList{"-vf"};
        QTest::newRow("size past the list") << Tweak([](S &s) { s.resolution = Resolution(9); })
                                            << QStringList{"-pix_fmt"} << QStringList{"-vf"};
        // Tone mapping waits for a source the probe finds HDR.
        QTest::newRow("size and subtitle in that order, no tone mapping unprobed")
            << Tweak([](S &s) {
                   s.resolution = Resolution::R720;
                   s.tonemap = true;
                   s.subPath = "/subs/a.srt";
               })
            << QStringList{"-vf", "scale=1280:720,setsar=1,subtitles=a.srt:" + defaultStyle}
            << QStringList{"-color_trc"};
        // -fps_mode is written only beside -r. The rows below show that constant frame rate alone,
        // or with an empty or invalid rate, leaves both out.
        QTest::newRow("custom fps 29.97 with CFR") << Tweak([](S &s) {
            s.fps = FrameRate::Custom;
            s.fpsEdit = "29.97";
            s.cfr = true;
        }) << QStringList{"-r", "29.97", "-fps_mode", "cfr"}
                                                   << QStringList{};
        QTest::newRow("custom fps empty") << Tweak([](S &s) {
            s.fps = FrameRate::Custom;
            s.cfr = true;
        }) << QStringList{} << QStringList{"-r", "-fps_mode"};
        QTest::newRow("custom fps not starting with a digit") << Tweak([](S &s) {
            s.fps = FrameRate::Custom;
            s.fpsEdit = ".5";
        }) << QStringList{} << QStringList{"-r"};
        QTest::newRow("original fps keeps hidden CFR out")
            << Tweak([](S &s) { s.cfr = true; }) << QStringList{} << QStringList{"-r", "-fps_mode"};
        QTest::newRow("fps with no item") << Tweak([](S &s) {
            s.fps = FrameRate(-1);
            s.cfr = true;
        }) << QStringList{} << QStringList{"-r", "-fps_mode"};
        QTest::newRow("fps 24 without CFR")
            << Tweak([](S &s) { s.fps = FrameRate::F24; }) << QStringList{"-r", "24", "-crf"}
            << QStringList{"-fps_mode"};
        // Blanks count as empty. Bitrate mode without a bitrate does not fall back to the quality
        // options: the run shows -pix_fmt directly after the encoder, which leaves the rate to the
        // encoder.
        QTest::newRow("bitrate mode, empty bitrate") << Tweak([](S &s) {
            s.rateMode = RateMode::Bitrate;
            s.vbitrate = "  ";
        }) << QStringList{"-c:v", defaultVideoArgs()[1], "-pix_fmt"}
                                                     << QStringList{"-b:v", "-crf", "-quality"};
        QTest::newRow("bitrate passed as typed") << Tweak([](S &s) {
            s.rateMode = RateMode::Bitrate;
            s.vbitrate = "8M";
        }) << QStringList{"-b:v", "8Mk"} << QStringList{};
        QTest::newRow("key frames as letters")
            << Tweak([](S &s) { s.keyint = "abc"; }) << QStringList{} << QStringList{"-g"};
        QTest::newRow("key frames with blanks")
            << Tweak([](S &s) { s.keyint = "  120 "; })
            << QStringList{"-g", "120", "-pix_fmt", "yuv420p"} << QStringList{};
        // A start of one blank is trimmed to nothing, so a segment with two empty ends is the same
        // as the whole file.
        QTest::newRow("trim segment, both empty") << Tweak([](S &s) {
            s.trim = TrimMode::Segment;
            s.trimStart = " ";
        }) << QStringList{"-i", IN, "-c:v"} << QStringList{"-ss", "-to"};
        QTest::newRow("whole file ignores trim texts") << Tweak([](S &s) {
            s.trimStart = "00:00:05";
            s.trimEnd = "00:00:09";
        }) << QStringList{} << QStringList{"-ss", "-to"};
        // Either end may stand alone. The value is trimmed to "90" and stands after the input, so
        // it limits the output.
        QTest::newRow("trim end only, after the input") << Tweak([](S &s) {
            s.trim = TrimMode::Segment;
            s.trimEnd = " 90 ";
        }) << QStringList{"-i", IN, "-to", "90", "-c:v"} << QStringList{"-ss"};
        QTest::newRow("video only") << Tweak([](S &s) {
            s.extract = ExtractMode::VideoOnly;
            s.acodec = AudioCodec::Mp3;
        }) << QStringList{"-pix_fmt", "yuv420p", "-an", "-progress"}
                                    << QStringList{"-c:a", "-b:a"};
        QTest::newRow("audio only after trim") << Tweak([](S &s) {
            s.extract = ExtractMode::AudioOnly;
            s.trim = TrimMode::Segment;
            s.trimStart = "5";
            s.tonemap = true;
        }) << QStringList{IN, "-ss", "5", "-vn", "-c:a", "aac"}
                                               << QStringList{"-c:v", "-vf", "-pix_fmt"};
        // Without -c:a ffmpeg picks the codec that suits the container. The bitrate is still
        // passed, as it applies to whichever codec is picked.
        QTest::newRow("automatic audio codec keeps bitrate") << Tweak([](S &s) {
            s.acodec = AudioCodec::Auto;
            s.abitrate = AudioBitrate::K128;
        }) << QStringList{"yuv420p", "-b:a", "128k", "-progress"}
                                                             << QStringList{"-c:a"};
        QTest::newRow("audio copy ignores the rest") << Tweak([](S &s) {
            s.acodec = AudioCodec::Copy;
            s.achannels = AudioChannels::Mono;
            s.asamplerate = SampleRate::Hz44100;
        }) << QStringList{"-c:a", "copy", "-progress"}
                                                     << QStringList{"-b:a", "-ac", "-ar"};
        QTest::newRow("no audio") << Tweak([](S &s) {
            s.acodec = AudioCodec::None;
            s.achannels = AudioChannels::Stereo;
        }) << QStringList{"yuv420p", "-an", "-progress"}
                                  << QStringList{"-c:a", "-b:a", "-ac"};
        // A position of -1 must not turn into -an, since that would silence the file. Nothing is
        // written at all, and ffmpeg's own choice applies.
        QTest::newRow("audio codec, bitrate and layout with no item")
            << Tweak([](S &s) {
                   s.acodec = AudioCodec(-1);
                   s.abitrate = AudioBitrate(-1);
                   s.achannels = AudioChannels(-1);
                   s.asamplerate = SampleRate(-1);
               })
            << QStringList{"yuv420p", "-progress"}
            << QStringList{"-an", "-c:a", "-b:a", "-ac", "-ar"};
        // The layout 5.1 becomes a count of six channels. The automatic bitrate writes no -b:a,
        // which a lossless codec has no use for.
        QTest::newRow("5.1 channels, 44100 Hz, FLAC in MKV") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Flac;
            s.abitrate = AudioBitrate::Auto;
            s.achannels = AudioChannels::Surround51;
            s.asamplerate = SampleRate::Hz44100;
        }) << QStringList{"-c:a", "flac", "-ac", "6", "-ar", "44100", "-progress"}
                                                             << QStringList{"-b:a"};
        // Vorbis's bit rate picks its quality: its managed bit rate refuses many mixes.
        QTest::newRow("mono Vorbis in MKV") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Vorbis;
            s.achannels = AudioChannels::Mono;
        }) << QStringList{"-c:a", "libvorbis", "-q:a", "6", "-ac", "1"}
                                            << QStringList{"-b:a"};
        // A .gif takes only the gif encoder, paletted frames and no sound.
        QTest::newRow("GIF re-encodes with a palette")
            << Tweak([](S &s) { s.container = Container::Gif; })
            << QStringList{IN, "-c:v", "gif", "-vf", gifPalette, "-an", "-progress"}
            << QStringList{"-pix_fmt", "-crf", "-quality", "-c:a", "-b:a"};
        // The frame rate comes before the palette; a GIF has no key frames.
        QTest::newRow("GIF palette after size, subtitle and frame rate") << Tweak([](S &s) {
            s.container = Container::Gif;
            s.vcodec = VideoCodec::Vp9;
            s.encoder = VideoEncoder::Nvenc;
            s.resolution = Resolution::R480;
            s.subPath = "/subs/a.srt";
            s.fps = FrameRate::Custom;
            s.fpsEdit = "15";
            s.rateMode = RateMode::Bitrate;
            s.keyint = "60";
        }) << QStringList{"-c:v",
                          "gif",
                          "-vf",
                          "scale=854:480,setsar=1,subtitles=a.srt:" + defaultStyle + ",fps=15," + gifPalette,
                          "-an",
                          "-progress"} << QStringList{"-b:v", "-pix_fmt", "libvpx-vp9",
                                                      "-c:a", "-r",       "-g"};
        QTest::newRow("GIF in bitrate mode, video only") << Tweak([](S &s) {
            s.container = Container::Gif;
            s.rateMode = RateMode::Bitrate;
            s.extract = ExtractMode::VideoOnly;
        }) << QStringList{"-c:v", "gif", "-vf", gifPalette, "-an", "-progress"}
                                                         << QStringList{"-b:v", "-pix_fmt"};
        // A copied stream is no GIF: the GIF encoder makes it whatever the codec choice says.
        QTest::newRow("GIF ignores copy") << Tweak([](S &s) {
            s.container = Container::Gif;
            s.vcodec = VideoCodec::Copy;
        }) << QStringList{IN, "-c:v", "gif", "-vf", gifPalette, "-an", "-progress"}
                                          << QStringList{"copy", "-pix_fmt"};
        // Extracting the sound wins over the container: no GIF encoder and no palette, just the
        // chosen MP3.
        QTest::newRow("GIF container, audio only") << Tweak([](S &s) {
            s.container = Container::Gif;
            s.extract = ExtractMode::AudioOnly;
            s.acodec = AudioCodec::Mp3;
        }) << QStringList{IN, "-vn", "-c:a", "libmp3lame", "-abr", "1", "-b:a", "192k", "-progress"}
                                                   << QStringList{"-c:v", "-an", "-vf"};
        // WebM refuses AAC: its own sound (Opus) is what ffmpeg picks.
        QTest::newRow("WebM takes its own sound") << Tweak([](S &s) {
            s.container = Container::WebM;
            s.vcodec = VideoCodec::Vp9;
        }) << QStringList{"libvpx-vp9", "-crf", "23",   "-b:v", "0",          "-pix_fmt",
                          "yuv420p",    "-b:a", "192k", "-vbr", "constrained"}
                                                  << QStringList{"-an", "-vf", "-c:a"};
        QTest::newRow("WebM with H.264 chosen gets VP9")
            << Tweak([](S &s) { s.container = Container::WebM; })
            << QStringList{"-c:v", "libvpx-vp9"} << QStringList{"libx264", "aac"};
        // A container with no item writes the first one's extension, so it gets no GIF encoder.
        QTest::newRow("container with no item")
            << Tweak([](S &s) { s.container = Container(-1); })
            << QStringList{"-c:v", defaultVideoArgs()[1]} << QStringList{"gif", "-an"};
        // A position beyond the list behaves like the one below it: an ordinary video encoder and
        // sound, no GIF rules.
        QTest::newRow("container past the list")
            << Tweak([](S &s) { s.container = Container(9); })
            << QStringList{"-c:v", defaultVideoArgs()[1]} << QStringList{"gif", "-an"};
    }
    // Besides the row's own run, the head and tail of the command are checked for each row. A row
    // whose options go before -i, such as a copied segment, would fail the head check and belongs
    // in probedSource.
    void commandRules()
    {
        QFETCH(Tweak, tweak);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        S s;
        tweak(s);
        const QStringList args = argsOf(s);
        // The list in braces needs its own parentheses: the preprocessor would otherwise take its
        // commas as separators between macro arguments.
        QCOMPARE(args.mid(0, 4), (QStringList{"-y", "-hide_banner", "-i", IN}));
        QCOMPARE(args.mid(args.size() - 4), tail());
        QVERIFY2(containsRun(args, present), qPrintable(args.join(' ')));
        // contains() compares whole arguments. "-r" in an absent list does not match "-rc", and
        // "gif" does not match a filter text that merely contains it.
        for (const QString &flag : absent)
            QVERIFY2(!args.contains(flag), qPrintable(flag + " in " + args.join(' ')));
    }

    // RowSubtitle holds an embedded track (or none), a refusal flag and a file, in that order. The
    // rows fix the priority: a track wins over everything typed or refused, a refusal then beats
    // the typed path, and the typed path beats the row's own file. Copying the picture or taking
    // the sound alone burns nothing in any case.
    void subtitleChoice_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<RowSubtitle>("row");
        QTest::addColumn<QString>("filter"); // start of the -vf value, empty for none
        QTest::addColumn<QString>("workDir");

        const QString root = QDir::rootPath();
        const QString side = root + "in/v.srt";
        const auto none = [](S &) {};
        QTest::newRow("detected file burned") << Tweak(none) << RowSubtitle{{}, false, side}
                                              << "subtitles=v.srt:" + defaultStyle << root + "in";
        // Turning burning off holds back the detected file only. The next row keeps the same
        // setting, and a track chosen for the row is burned all the same.
        QTest::newRow("detected file, burning off")
            << Tweak([](S &s) { s.subBurn = false; }) << RowSubtitle{{}, false, side} << ""
            << root + "in";
        QTest::newRow("embedded track, burning off")
            << Tweak([](S &s) { s.subBurn = false; }) << RowSubtitle{0, false, side}
            << "subtitles=v.mp4:si=0:" + defaultStyle << root + "in";
        QTest::newRow("track wins over refusal and typed path")
            << Tweak([](S &s) { s.subPath = "/subs/typed.srt"; }) << RowSubtitle{2, true, side}
            << "subtitles=v.mp4:si=2:" << root + "in";
        // With the subtitle refused, the typed file does not affect the working directory either:
        // it stays the input's folder instead of becoming "subs".
        QTest::newRow("refused row ignores typed path")
            << Tweak([root](S &s) { s.subPath = root + "subs/typed.srt"; })
            << RowSubtitle{{}, true, side} << "" << root + "in";
        // The working directory follows the file that is burned, because the filter names it
        // without its folder. The blanks around the typed path are dropped.
        QTest::newRow("typed path wins over the row's file")
            << Tweak([root](S &s) { s.subPath = "  " + root + "subs/typed.srt "; })
            << RowSubtitle{{}, false, side} << "subtitles=typed.srt:" << root + "subs";
        QTest::newRow("typed path on a row without a file")
            << Tweak([root](S &s) { s.subPath = root + "subs/a.srt"; }) << RowSubtitle{}
            << "subtitles=a.srt:" << root + "subs";
        QTest::newRow("negative track counts as none")
            << Tweak(none) << RowSubtitle{-1, false, {}} << "" << root + "in";
        QTest::newRow("copy burns nothing") << Tweak([](S &s) { s.vcodec = VideoCodec::Copy; })
                                            << RowSubtitle{1, false, side} << "" << root + "in";
        QTest::newRow("audio only burns nothing")
            << Tweak([](S &s) { s.extract = ExtractMode::AudioOnly; })
            << RowSubtitle{1, false, side} << "" << root + "in";
        // Placement as a stored snapshot gives it: an emptied margin is the default one.
        QTest::newRow("outline off, margin emptied, top left")
            << Tweak([](S &s) {
                   s = applySnapshot(s, {{"subOutline", false},
                                         {"subMarginV", ""},
                                         {"subMarginL", " 12 "},
                                         {"subAlign", "7"},
                                         {"subFont", 3},
                                         {"subSize", 4}});
               })
            << RowSubtitle{{}, false, side}
            << "subtitles=v.srt:force_style=FontName=Noto Sans\\,FontSize=40\\,"
               "PrimaryColour=&H00FFFFFF&\\,OutlineColour=&H00000000&\\,BorderStyle=1\\,"
               "Outline=0\\,Shadow=0\\,Alignment=5\\,MarginV=10\\,MarginL=2\\,MarginR=0"
            << root + "in";
    }
    void subtitleChoice()
    {
        QFETCH(Tweak, tweak);
        QFETCH(RowSubtitle, row);
        QFETCH(QString, filter);
        QFETCH(QString, workDir);
        S s;
        tweak(s);
        const FfmpegCommand cmd = buildFfmpegCommand(s, row, IN, OUT);
        const QString vf = filterOf(cmd.args);
        // An empty expectation needs a branch of its own: startsWith("") is true for any text, so
        // it would also pass when a filter is present.
        if (filter.isEmpty())
            QVERIFY2(vf.isEmpty(), qPrintable(vf));
        else
            QVERIFY2(vf.startsWith(filter), qPrintable(vf));
        QCOMPARE(cmd.workDir, workDir);
    }

    // The placement as stored (text) through the value (a number) to the SSA number.
    void alignment_data()
    {
        QTest::addColumn<QString>("subAlign");
        QTest::addColumn<int>("ssa");
        // Maps the numeric keypad to the numbers of the old SSA format, where 1 to 3 are the
        // bottom row, 5 to 7 the top and 9 to 11 the middle. Keypad 4 (middle left) is thus 9, and
        // 8 (top centre) is 6.
        const int table[] = {1, 2, 3, 9, 10, 11, 5, 6, 7};
        for (int n = 1; n <= 9; ++n)
            QTest::addRow("%d", n) << QString::number(n) << table[n - 1];
        QTest::newRow("empty is bottom centre") << "" << 2;
        QTest::newRow("blanks are bottom centre") << "  " << 2;
        QTest::newRow("not a number") << "abc" << 0;
        // A number above 9 is treated as 9, which is top right in keypad terms and ends as
        // table[8] on other inputs; here the expected value is that of keypad 6.
        QTest::newRow("beyond the keypad") << "12" << 11;
    }
    void alignment()
    {
        QFETCH(QString, subAlign);
        QFETCH(int, ssa);
        const S s = applySnapshot(S(), {{"subAlign", subAlign}});
        // Checks the conversion on its own first, then that the style text carries the same
        // number.
        QCOMPARE(ssaAlignment(s.subAlign), ssa);
        // The separators on both sides are part of the search text. Without the closing one,
        // Alignment=1 would also be found in Alignment=10 and Alignment=11.
        QVERIFY2(subtitleStyle(s).contains(QStringLiteral("\\,Alignment=%1\\,").arg(ssa)),
                 qPrintable(subtitleStyle(s)));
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

    // What the probe says of the source shapes the command: its streams, its size, its colour,
    // what the container can copy of it.
    void probedSource_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<Probed>("source");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const auto none = [](S &) {};
        // Stream 0 is the picture, 1 is stereo AAC and 2 is AC-3 with six channels. The run from
        // the input to -c:v shows that these three are mapped and nothing else.
        Probed two;
        two.audio = {"aac", "ac3:6"};
        QTest::newRow("every sound track")
            << Tweak(none) << two
            << QStringList{"-i", IN, "-map", "0:0", "-map", "0:1", "-map", "0:2", "-c:v"}
            << QStringList{"-sn"};
        // With the picture at stream 1 the sound becomes stream 2. Mapping by number keeps ffmpeg
        // from taking the cover for the picture.
        Probed cover;
        cover.videoIndex = 1;
        QTest::newRow("the picture after a cover")
            << Tweak(none) << cover << QStringList{"-map", "0:1", "-map", "0:2"} << QStringList{};
        QTest::newRow("sound alone: the first track")
            << Tweak([](S &s) { s.extract = ExtractMode::AudioOnly; }) << two
            << QStringList{"-map", "0:1", "-vn", "-c:a"} << QStringList{"0:2", "-c:v"};
        QTest::newRow("no sound asked: no sound mapped")
            << Tweak([](S &s) { s.acodec = AudioCodec::None; }) << two
            << QStringList{"-map", "0:0", "-c:v"} << QStringList{"0:1"};
        // yuv420p stores colour at half size in both directions, and libx264 refuses odd sides
        // with it. The crop gives trunc(721/2)*2 = 720 by trunc(405/2)*2 = 404, cutting one column
        // and one line rather than scaling. VP9 takes odd sizes, so the next row expects no
        // filter.
        Probed odd;
        odd.width = 721;
        odd.height = 405;
        QTest::newRow("odd size made even for x264")
            << Tweak(none) << odd << QStringList{"-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2"}
            << QStringList{};
        QTest::newRow("odd size kept for VP9")
            << Tweak([](S &s) { s.vcodec = VideoCodec::Vp9; }) << odd << QStringList{"libvpx-vp9"}
            << QStringList{"-vf"};
        QTest::newRow("even size untouched")
            << Tweak(none) << Probed{} << QStringList{"-c:v"} << QStringList{"-vf"};
        // smpte2084 is the PQ transfer curve of HDR video. That curve is what marks the source as
        // HDR here; no other colour field is filled in.
        Probed hdr;
        hdr.video = "hevc";
        hdr.transfer = "smpte2084";
        // Tone mapping has to work on linear light in floating point, so the chain first makes the
        // picture linear, then changes the primaries to BT.709, compresses the highlights, and
        // last goes back to the BT.709 curve and 8 bits. Another order would squeeze values that
        // are still curve-encoded.
        const QString toneMap = QStringLiteral(
            "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:"
            "desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p");
        // Written beside the filter so that the file says BT.709; players would otherwise go by
        // missing or old HDR tags. The HDR row that keeps 10 bits expects none of them.
        const QStringList tags{"-color_primaries", "bt709", "-color_trc", "bt709",
                               "-colorspace",      "bt709"};
        QTest::newRow("HDR into 8-bit H.264 is tone-mapped")
            << Tweak(none) << hdr << QStringList{"-vf", toneMap} + tags
            << QStringList{"yuv420p10le"};
        QTest::newRow("HDR into H.265 keeps 10 bits and its tags")
            << Tweak([](S &s) { s.vcodec = VideoCodec::H265; }) << hdr
            << QStringList{"-pix_fmt", "yuv420p10le", "-tag:v", "hvc1"}
            << QStringList{"-vf", "-color_trc"};
        QTest::newRow("HDR into H.265, tone mapping asked") << Tweak([](S &s) {
            s.vcodec = VideoCodec::H265;
            s.tonemap = true;
        }) << hdr << QStringList{"-vf", toneMap} + tags << QStringList{"yuv420p10le"};
        QTest::newRow("SDR is never tone-mapped")
            << Tweak([](S &s) { s.tonemap = true; }) << Probed{}
            << QStringList{"-pix_fmt", "yuv420p"} << QStringList{"-vf", "-color_trc"};
        // The tag hvc1 is what Apple players look for in MP4 and MOV. It is expected both for
        // encoded and for copied HEVC there, while Matroska has no such tag and the row after this
        // one expects none.
        Probed hevc;
        hevc.video = "hevc";
        QTest::newRow("copied HEVC into MOV gets hvc1") << Tweak([](S &s) {
            s.container = Container::Mov;
            s.vcodec = VideoCodec::Copy;
        }) << hevc << QStringList{"-c:v", "copy", "-tag:v", "hvc1"}
                                                        << QStringList{};
        QTest::newRow("HEVC in MKV keeps its tag") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.vcodec = VideoCodec::H265;
        }) << Probed{} << QStringList{"libx265"} << QStringList{"-tag:v"};
        QTest::newRow("copied H.264 gets no tag")
            << Tweak([](S &s) { s.vcodec = VideoCodec::Copy; }) << Probed{}
            << QStringList{"-c:v", "copy"} << QStringList{"-tag:v"};
        // Copy is a wish that the container may refuse. MP4 gets the ProRes picture encoded, the
        // PCM track as AAC and the AAC track as it is, so the codec options carry track numbers
        // (-c:a:0, -c:a:1) instead of one -c:a for all.
        Probed prores;
        prores.video = "prores";
        prores.audio = {"pcm_s16le", "aac"};
        QTest::newRow("what MP4 cannot copy is encoded, track by track") << Tweak([](S &s) {
            s.vcodec = VideoCodec::Copy;
            s.acodec = AudioCodec::Copy;
        }) << prores << QStringList{"-c:v",    "libx264", "-crf",     "23",     "-pix_fmt",
                                    "yuv420p", "-c:a:0",  "aac",      "-c:a:1", "copy",
                                    "-b:a",    "192k",    "-progress"} << QStringList{};
        // A copy cannot start between key frames, so the seek stands before -i, where ffmpeg jumps
        // to the key frame at or before the given time. Both times are input options here.
        QTest::newRow("a copied segment starts at the key frame before it") << Tweak([](S &s) {
            s.vcodec = VideoCodec::Copy;
            s.trim = TrimMode::Segment;
            s.trimStart = "00:00:03";
            s.trimEnd = "5";
        }) << Probed{} << QStringList{"-hide_banner", "-ss", "00:00:03", "-to", "5",
                                      "-i",           IN,    "-map"} << QStringList{};
        // The same wish to copy a segment, but from mpegts: the expected command encodes, with the
        // seek after -i again, and "copy" must not appear anywhere.
        Probed stream = Probed{};
        stream.format = "mpegts";
        QTest::newRow("a segment of a transport stream is encoded, seeking the output")
            << Tweak([](S &s) {
                   s.container = Container::Mkv;
                   s.vcodec = VideoCodec::Copy;
                   s.trim = TrimMode::Segment;
                   s.trimStart = "3";
               })
            << stream
            << QStringList{"-i", IN, "-ss", "3", "-map", "0:0", "-map", "0:1", "-c:v", "libx264"}
            << QStringList{"copy"};
        // The WMA encoder takes at most two channels. The probe says six, so -ac 2 is added
        // although no channel setting was made.
        Probed surround;
        surround.audio = {"aac:6"};
        QTest::newRow("WMA takes two channels of a 5.1 source") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Wma;
        }) << surround << QStringList{"-c:a", "wmav2", "-b:a", "192k", "-ac", "2"}
                                                                << QStringList{};
        // Opus allows 256 kbit/s for each channel, so one channel caps the chosen 512k at 256k.
        // The limit depends on the probed channel count.
        Probed mono;
        mono.audio = {"aac:1"};
        QTest::newRow("Opus mono at 256 kbit/s at most") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Opus;
            s.abitrate = AudioBitrate::K512;
        }) << mono << QStringList{"-b:a", "256k"} << QStringList{"512k"};
        // Below 32 kHz, MP2 uses the low sampling rate tables, which end at 160 kbit/s; a 320k
        // choice is lowered to that.
        Probed low = Probed{};
        low.sampleRate = 22050;
        QTest::newRow("MP2 below 32 kHz at 160 kbit/s at most") << Tweak([](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Mp2;
            s.abitrate = AudioBitrate::K320;
        }) << low << QStringList{"-b:a", "160k"} << QStringList{"320k"};
        // Deinterlacing comes first, since turning or scaling would mix the lines of the two
        // fields. The half turn is one flip in each direction, and colour comes after the size. A
        // saturation of 50 becomes 1.500, that is 1 + 50/100, while untouched brightness and
        // contrast stay at 0 and 1.
        QTest::newRow("the filters in their order")
            << Tweak([](S &s) {
                   s.fltDeinterlace = s.fltRotate = s.fltColor = true;
                   s.rotateMode = RotateMode::HalfTurn;
                   s.colorSaturation = 50;
                   s.resolution = Resolution::R720;
               })
            << Probed{}
            << QStringList{"-vf", "bwdif=mode=send_frame:parity=auto:deint=interlaced,hflip,"
                                  "vflip,scale=1280:720,setsar=1,eq=brightness=0.000:"
                                  "contrast=1.000:saturation=1.500"}
            << QStringList{};
        QTest::newRow("an embedded track the probe does not know is not burned")
            << Tweak(none) << Probed{} << QStringList{"-c:v"} << QStringList{"-vf"};
        // The picture starts 3600 seconds after the sound. Both streams are set back to zero, each
        // by its own filter, so two rows check them separately: the two options are not neighbours
        // in the command.
        Probed late;
        late.videoStart = 3600;
        QTest::newRow("picture an hour after the sound starts at zero")
            << Tweak(none) << late << QStringList{"-vf", "setpts=PTS-STARTPTS"} << QStringList{};
        QTest::newRow("and the sound with it")
            << Tweak(none) << late << QStringList{"-filter:a:0", "asetpts=PTS-STARTPTS"}
            << QStringList{};
        // A gap of 1.5 seconds is ordinary timing that the output has to keep, so neither stream
        // gets a filter.
        Probed soon;
        soon.videoStart = 1.5;
        QTest::newRow("picture a moment after the sound keeps its time")
            << Tweak(none) << soon << QStringList{"-c:v"} << QStringList{"-vf", "-filter:a:0"};
        // Used by the rows below that copy the picture from different source formats into the
        // default container.
        const Tweak copy = [](S &s) { s.vcodec = VideoCodec::Copy; };
        // AVI stores no presentation times, so +genpts has ffmpeg make them; it is an input option
        // and must stand before -i. MPEG-4 in AVI may also pack two frames into one, which
        // mpeg4_unpack_bframes takes apart without encoding.
        Probed avi;
        avi.video = "mpeg4";
        avi.format = "avi";
        QTest::newRow("copied AVI gets presentation times")
            << copy << avi << QStringList{"-fflags", "+genpts", "-i", IN} << QStringList{};
        QTest::newRow("copied MPEG-4 gets its B-frames unpacked")
            << copy << avi << QStringList{"-c:v", "copy", "-bsf:v", "mpeg4_unpack_bframes"}
            << QStringList{};
        QTest::newRow("copied H.264 from Matroska as it is")
            << copy << Probed{} << QStringList{"-c:v", "copy"}
            << QStringList{"-fflags", "-bsf:v"};
        Probed broadcast;
        broadcast.video = "mpeg2video";
        broadcast.format = "mpegts";
        QTest::newRow("MPEG-2 from a transport stream copied into MP4")
            << copy << broadcast << QStringList{"-c:v", "copy"} << QStringList{"libx264"};
        const Tweak opus = [](S &s) {
            s.container = Container::Mkv;
            s.acodec = AudioCodec::Opus;
        };
        // libopus refuses the layout 5.1(side), where the surround channels are at the sides.
        // aformat lists the layouts it takes and lets ffmpeg convert to one of them.
        Probed side;
        side.audio = {"ac3:6"};
        side.layout = "5.1(side)";
        QTest::newRow("Opus gets a layout it takes")
            << opus << side
            << QStringList{"-filter:a:0", "aformat=channel_layouts=mono|stereo|3.0|quad|5.0|5.1|6.1|7.1"}
            << QStringList{};
        // A copy of the source above with only the layout changed, so the missing filter can be
        // due to nothing else.
        Probed back = side;
        back.layout = "5.1";
        QTest::newRow("Opus keeps a layout it takes")
            << opus << back << QStringList{"libopus"} << QStringList{"-filter:a:0"};
        // SVT-AV1 takes its number of threads through its own parameter, so the limit of 6 appears
        // twice.
        QTest::newRow("threads of x265 and SVT-AV1") << Tweak([](S &s) {
            s.threads = Threads::T6;
            s.vcodec = VideoCodec::Av1;
        }) << Probed{} << QStringList{"libsvtav1", "-threads", "6", "-svtav1-params", "lp=6"}
                                                     << QStringList{};
    }
    void probedSource()
    {
        QFETCH(Tweak, tweak);
        QFETCH(Probed, source);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        S s;
        tweak(s);
        // One row needs an embedded track, and it is recognised by its title: renaming that row
        // means changing the text here too, or it would run without a track and pass for the wrong
        // reason. sourceOf adds no subtitle streams, so track 0 is not among the probed ones and
        // must not be burned.
        const RowSubtitle row{QTest::currentDataTag() == QLatin1String("an embedded track the "
                                                                       "probe does not know "
                                                                       "is not burned")
                                  ? std::optional<int>(0)
                                  : std::nullopt,
                              false,
                              {}};
        // The source goes in with its probe facts. The head of the command is not checked here,
        // since some rows expect options before -i.
        const QStringList args = buildFfmpegCommand(s, row, sourceOf(source), OUT).args;
        QVERIFY2(containsRun(args, present), qPrintable(args.join(' ')));
        for (const QString &flag : absent)
            QVERIFY2(!args.contains(flag), qPrintable(flag + " in " + args.join(' ')));
    }

    // OpenCL tone mapping only where a device worked.
    void openClWhereItWorks()
    {
        Probed hdr;
        hdr.video = "hevc";
        hdr.transfer = "arib-std-b67";
        S s;
        s.tonemap = s.opencl = true;
        // No MachineSupport is passed, so the command falls back to the zscale chain even though
        // the user asked for OpenCL.
        const QStringList without = buildFfmpegCommand(s, {}, sourceOf(hdr), OUT).args;
        QVERIFY(!without.contains("-init_hw_device"));
        QVERIFY(filterOf(without).startsWith("zscale="));
        const QStringList with =
            buildFfmpegCommand(s, {}, sourceOf(hdr), OUT, MachineSupport{true}).args;
        // The device is created under the name ocl, and the filters are then told to use that
        // name. Both options have to come before the input.
        QVERIFY(containsRun(with, {"-hide_banner", "-init_hw_device", "opencl=ocl",
                                   "-filter_hw_device", "ocl", "-i"}));
        // hwupload moves the frames to the device; tonemap_opencl cannot read them from ordinary
        // memory.
        QVERIFY(filterOf(with).contains("hwupload,tonemap_opencl=tonemap=hable"));
        s.opencl = false;
        QVERIFY(!buildFfmpegCommand(s, {}, sourceOf(hdr), OUT, MachineSupport{true})
                     .args.contains("-init_hw_device"));
    }

    // Soft subtitle tracks instead of burning: mapped, in the container's format, with the
    // side-car as a second input and its language; a GIF still burns.
    void softSubtitles()
    {
        Probed p;
        S s;
        s.subEmbed = SubtitleEmbed::Embedded;
        SourceFile source = sourceOf(p);
        SubtitleStream track;
        track.codec = "ass";
        track.streamIndex = 2;
        // The stream is number 2, after the picture (0) and the sound (1) that sourceOf made.
        source.media->subtitles << track;
        const QString side = QDir::rootPath() + "in/v.kor.srt";
        const QStringList args = buildFfmpegCommand(s, {{}, false, side}, source, OUT).args;
        // The side-car file is the second input, so its only stream is 1:0. The source's own track
        // is mapped first, which makes it output subtitle 0 and the side-car output subtitle 1.
        QVERIFY2(containsRun(args, {"-i", IN, "-i", side, "-map", "0:0", "-map", "0:1", "-map",
                                    "0:2", "-map", "1:0"}),
                 qPrintable(args.join(' ')));
        // Subtitle options count output tracks: s:1 is the side-car. Its language kor is taken
        // from the middle part of the name v.kor.srt. MP4 holds text as mov_text, so both tracks
        // are converted.
        QVERIFY(containsRun(args, {"-c:s:0", "mov_text", "-c:s:1", "mov_text", "-metadata:s:s:1",
                                   "language=kor", "-progress"}));
        QVERIFY(filterOf(args).isEmpty());
        // Unprobed, the side-car alone goes in, with the picture and sound ffmpeg would pick.
        const QStringList bare = buildFfmpegCommand(s, {{}, false, side}, IN, OUT).args;
        // Naming any -map turns off ffmpeg's own choice of streams, so picture and sound have to
        // be mapped as well. The question mark lets the command go on when the source lacks that
        // kind of stream.
        QVERIFY2(containsRun(bare, {"-map", "0:v:0?", "-map", "0:a?", "-map", "1:0"}),
                 qPrintable(bare.join(' ')));
        // A GIF has no subtitle tracks, so the side-car goes into the picture although embedding
        // is chosen.
        s.container = Container::Gif;
        QVERIFY(filterOf(buildFfmpegCommand(s, {{}, false, side}, source, OUT).args)
                    .startsWith("subtitles=v.kor.srt:"));
    }

    // A segment's text tracks come from their cut, which runs first with the segment's seek: the
    // encode maps it in place of the source's text tracks and the side-car, a bitmap track stays
    // the source's. An encode seeks its output, so the cut is moved to the segment's start.
    void segmentReadsItsCutSubtitles()
    {
        S s;
        s.subEmbed = SubtitleEmbed::Embedded;
        s.container = Container::Mkv;
        s.vcodec = VideoCodec::Copy;
        s.acodec = AudioCodec::Copy;
        s.trim = TrimMode::Segment;
        s.trimStart = "3";
        s.trimEnd = "5";
        SourceFile source = sourceOf(Probed{});
        // One text track and one bitmap track. The bitmap has index 1 among the subtitles but
        // stream number 3 in the file, and the mapping goes by the stream number.
        SubtitleStream ass, pgs;
        ass.codec = "ass";
        ass.streamIndex = 2;
        pgs.codec = "hdmv_pgs_subtitle";
        pgs.index = 1;
        pgs.streamIndex = 3;
        source.media->subtitles << ass << pgs;
        const QString side = QDir::rootPath() + "in/v.kor.srt";
        const FfmpegCommand copy = buildFfmpegCommand(s, {{}, false, side}, source, OUT);
        QCOMPARE(copy.cueFile, cueFilePath(OUT));
        // The seek is repeated before each -i because input options apply only to the input that
        // follows. The lavfi source is a third input that supplies a sound stream for the cut.
        QVERIFY2(containsRun(copy.cueArgs, {"-ss", "3", "-to", "5", "-i", IN, "-ss", "3", "-to",
                                            "5", "-i", side, "-f", "lavfi"}),
                 qPrintable(copy.cueArgs.join(' ')));
        // Input 2 is the lavfi source, mapped as 2:a. The window is the length of the segment, 5 -
        // 3 = 2 seconds, not its end, since the seek already moved the start to zero.
        QVERIFY(
            containsRun(copy.cueArgs, {"-map", "0:2", "-map", "1:0", "-map", "2:a", "-c:s:0",
                                       "copy", "-c:s:1", "copy", "-bsf:s", cueWindowFilter(2)}));
        QCOMPARE(copy.cueArgs.last(), copy.cueFile);
        // The tracks keep the order they would have without a cut: the ASS track from the cut
        // (1:0), the bitmap from the source (0:3), then the side-car from the cut (1:1).
        QVERIFY2(containsRun(copy.args,
                             {"-ss", "3", "-to", "5", "-i", IN, "-i", copy.cueFile, "-map", "0:0",
                              "-map", "0:1", "-map", "1:0", "-map", "0:3", "-map", "1:1"}),
                 qPrintable(copy.args.join(' ')));
        // The side-car is read by the cut alone. Reading it here as well would add the track a
        // second time, with the times of the whole file.
        QVERIFY(!copy.args.contains(side));
        QCOMPARE(copy.subtitleFile, side); // the cut reads it
        // A format Matroska cannot hold is cut as SubRip; MP4 takes the cut as its text format.
        source.media->subtitles[0].codec = "mov_text";
        s.container = Container::Mp4;
        // No side-car this time, so the lavfi source moves up to input 1 and is mapped as 1:a.
        const FfmpegCommand mp4 = buildFfmpegCommand(s, {}, source, OUT);
        QVERIFY2(containsRun(mp4.cueArgs, {"-map", "0:2", "-map", "1:a", "-c:s:0", "srt"}),
                 qPrintable(mp4.cueArgs.join(' ')));
        QVERIFY(containsRun(mp4.args, {"-map", "1:0", "-c:v", "copy"}));
        QVERIFY(containsRun(mp4.args, {"-c:s:0", "mov_text"}));
        s.vcodec = VideoCodec::H264;
        const FfmpegCommand encode = buildFfmpegCommand(s, {}, source, OUT);
        // The encode decodes from the start and drops the first 3 seconds of output, while the cut
        // file starts at zero. -itsoffset 3 moves it to the segment's start, so that the output
        // seek brings both back to zero together.
        QVERIFY2(containsRun(encode.args, {"-i", IN, "-itsoffset", "3", "-i", encode.cueFile, "-ss",
                                           "3", "-to", "5"}),
                 qPrintable(encode.args.join(' ')));
        // Only the segment's length is cut to; the whole file needs no cut.
        s.trimStart.clear();
        // Without a start the segment runs from 0 to 5, so the window is 5 seconds.
        QVERIFY(buildFfmpegCommand(s, {}, source, OUT).cueArgs.contains(cueWindowFilter(5)));
        s.trim = TrimMode::Whole;
        const FfmpegCommand whole = buildFfmpegCommand(s, {}, source, OUT);
        // Both must be empty: a caller can tell from them that there is no first step, and the
        // text track is then mapped from the source itself as 0:2.
        QVERIFY(whole.cueArgs.isEmpty() && whole.cueFile.isEmpty());
        QVERIFY(containsRun(whole.args, {"-map", "0:2"}));
    }

    // A sound file converts with the audio settings alone.
    void soundFile()
    {
        S s;
        s.resolution = Resolution::R720;
        s.fltRotate = true;
        // One source has no probe facts, so only its name can show that it is sound; the other is
        // probed and has no picture, since its video codec is empty. Size and rotation are set on
        // purpose: neither may bring a video option or filter into the command.
        for (const SourceFile &source :
             {SourceFile(QDir::rootPath() + "in/song.flac"), sourceOf(Probed{""})}) {
            const QStringList args = buildFfmpegCommand(s, {}, source, OUT).args;
            QVERIFY2(containsRun(args, {"-vn", "-c:a", "aac", "-b:a", "192k"}),
                     qPrintable(args.join(' ')));
            QVERIFY(!args.contains("-c:v") && !args.contains("-vf"));
        }
    }

    // A typed subtitle path is used as typed when a file of exactly that name exists, else
    // without the blanks around it.
    void typedSubtitlePath()
    {
        // The folder and the files in it are removed when dir goes out of scope at the end of the
        // test.
        QTemporaryDir dir;
        const QString spaced = dir.filePath("a.srt ");
        const QString plain = dir.filePath("a.srt");
        QVERIFY(test::writeSrt(plain));
        S s;
        s.subPath = spaced;
        // Only a.srt exists at this point, so the name with the blank is trimmed. The order
        // matters: the same setting gives another result once the second file has been written
        // below.
        QVERIFY(filterOf(argsOf(s)).startsWith("subtitles=a.srt:"));
        QVERIFY(test::writeSrt(spaced));
        // The blank at the end belongs to the name: escaped at both levels.
        QVERIFY2(filterOf(argsOf(s)).startsWith(QStringLiteral("subtitles=a.srt") +
                                                QString(3, QLatin1Char(0x5c)) + " :"),
                 qPrintable(filterOf(argsOf(s))));
        // No file has the name with the leading blanks, so they are dropped even though the other
        // file ends in a blank.
        s.subPath = "  " + plain;
        QVERIFY(filterOf(argsOf(s)).startsWith("subtitles=a.srt:"));
        // Blanks alone are no path: nothing is burned.
        s.subPath = "   ";
        QVERIFY(filterOf(argsOf(s)).isEmpty());
    }

    // A name holding %2 or %3 must come through unchanged. QString::arg replaces such marks, so
    // filling the name in first and the track number afterwards would put the number into the file
    // name.
    void percentInNameIsNotAPlaceholder()
    {
        const QString input = QDir::rootPath() + "in/%2 %3.mkv";
        const FfmpegCommand cmd = buildFfmpegCommand(S(), {4, false, {}}, input, OUT);
        QVERIFY2(filterOf(cmd.args).startsWith("subtitles=%2 %3.mkv:si=4:force_style="),
                 qPrintable(filterOf(cmd.args)));
    }

    // The settings as a stored snapshot brings them, and the queue's subtitle state as the batch
    // reads it, give the same command as the value set directly.
    void snapshotAndSubtitleStateGiveTheCommand()
    {
        S nvenc;
        nvencExample(nvenc);
        // Snapshots store list positions and the state of choices: resolution 4 is 720p, fps 3 is
        // 30, and modeBitrate and trimSeg stand for the bitrate and segment modes. The result has
        // to match nvencExample in its command and, further down, in all fields that the
        // comparison covers.
        const S fromSnapshot = applySnapshot(S(), nvencSnapshot);
        QCOMPARE(argsOf(fromSnapshot), nvencExampleArgs());
        // Stored text brings the numbers back as doubles.
        const S fromText = applySnapshot(S(), snapshotFromJson(snapshotToJson(nvencSnapshot)));
        QCOMPARE(argsOf(fromText), nvencExampleArgs());
        QVERIFY(fromSnapshot == nvenc);

        // Applied on top of the earlier snapshot, so keys not named here keep their values. The
        // trim times are still stored, and trimWhole alone has to keep -ss out of the command.
        // Resolution 6 and fps 6 are the custom items, which bring in the typed 320, 180 and 12.5.
        const S other = applySnapshot(fromSnapshot, {{"vcodec", 0},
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
        // Both a file and a track are set; the track wins, so the filter reads v.mp4 with si=3
        // rather than v.srt.
        SubtitleState state;
        state.path = QDir::rootPath() + "in/v.srt";
        state.track = 3;
        FfmpegCommand cmd = buildFfmpegCommand(other, rowSubtitle(state), IN, OUT);
        // A reference into cmd: once cmd is assigned again below, args shows the new command.
        // Checks of the first command must stay above that assignment.
        const QStringList &args = cmd.args;
        QVERIFY2(containsRun(args, {"-c:v", defaultVideoArgs()[1], "-vf"}),
                 qPrintable(args.join(' ')));
        QVERIFY2(filterOf(args).startsWith("scale=320:180,setsar=1,subtitles=v.mp4:si=3:"
                                           "force_style=FontName=" +
                                           QString::fromUtf8(defaultSubtitleFont) +
                                           "\\,FontSize=20\\,"),
                 qPrintable(filterOf(args)));
        // Keypad 8 is top centre, which is 6 in SSA numbers.
        QVERIFY(filterOf(args).contains("Alignment=6\\,"));
        QVERIFY(containsRun(args, {"-r", "12.5"}));
        QVERIFY(containsRun(args, {"-crf", "30"}));
        QVERIFY(containsRun(args, {"-pix_fmt", "yuv420p", "-an", "-progress"}));
        QVERIFY(!args.contains("-ss"));

        // Without the track the file takes over, and the working directory moves to its folder
        // because the filter names it without a path.
        state.track.reset();
        state.path = QDir::rootPath() + "subs/own.srt";
        cmd = buildFfmpegCommand(other, rowSubtitle(state), IN, OUT);
        QVERIFY(filterOf(cmd.args).contains("subtitles=own.srt:"));
        QCOMPARE(cmd.workDir, QDir::rootPath() + "subs");
        // The path is still set; off alone stops the burning and brings the working directory back
        // to the input's folder. The scale filter remains, so the test looks for the subtitles
        // filter rather than for an empty -vf.
        state.off = true;
        cmd = buildFfmpegCommand(other, rowSubtitle(state), IN, OUT);
        QVERIFY(!filterOf(cmd.args).contains("subtitles="));
        QCOMPARE(cmd.workDir, QDir::rootPath() + "in");
        // A file with no subtitle state at all burns nothing.
        QVERIFY(!filterOf(argsOf(other, rowSubtitle(SubtitleState()))).contains("subtitles="));

        S gif;
        gif.container = Container::Gif;
        // Container position 4 is GIF. Comparing whole commands also covers the palette, the
        // encoder and the missing sound.
        QCOMPARE(argsOf(applySnapshot(S(), {{"container", 4}})), argsOf(gif));
    }
};

TOVANA_CORE_TEST_MAIN(FfmpegArgsTest)
#include "tst_ffmpegargs.moc"
