/*
 * Works through a table of rows, each naming a source clip, a change to the default settings, an
 * optional subtitle choice and a check. initTestCase() must come first: it generates the clips and
 * stores them, probed, in `clips`. everyControl() collects the rows, turns each into a command
 * (analysing the source first where the settings need it), runs the commands as a batch and probes
 * the outputs. Only then do the checks run, in table order. The helpers at the top reduce frames,
 * logs and packet lists to numbers the checks can compare. Several rows leave a control off, to
 * show that an effect comes from the control and not from the clip.
 */
#include "core/command/ffmpegargs.h"
#include "core/engine/sourceanalysis.h"
#include "core/settings/compat.h"
#include "support/core/mediacheck.h"
#include "support/core/parallelrun.h"
#include "support/core/sandbox.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

using namespace tovana;

using S = ConversionSettings;

namespace {

enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// The corner of a frame whose quarter is brightest: where the white marker went.
Corner brightestCorner(const test::RgbFrame &f)
{
    // Starting below zero lets even a black frame pick a corner. Ties stay with the earlier
    // corner, so a flat frame gives TopLeft. No row expects TopLeft, which is also where the
    // unturned marker sits, so neither case can pass by accident.
    double best = -1;
    Corner at = TopLeft;
    for (Corner c : {TopLeft, TopRight, BottomLeft, BottomRight}) {
        // Each region is a quarter of the width by a quarter of the height. In a 320x180 frame
        // TopRight is x 240 to 319 and y 0 to 44, so the 60x60 marker fills 60 of the 80 columns
        // and all 45 rows of its own corner and touches no other.
        const int x0 = (c == TopRight || c == BottomRight) ? f.width * 3 / 4 : 0;
        const int y0 = (c == BottomLeft || c == BottomRight) ? f.height * 3 / 4 : 0;
        double sum = 0;
        // Reads the red byte only, which is enough because marker and background are both grey
        // tones. Pixels are three bytes each, with no padding between rows.
        for (int y = y0; y < y0 + f.height / 4; ++y)
            for (int x = x0; x < x0 + f.width / 4; ++x)
                sum += quint8(f.pixels[(y * f.width + x) * 3]);
        if (sum > best) {
            best = sum;
            at = c;
        }
    }
    return at;
}

// Mean of one channel (0 red, 1 green, 2 blue) and the mean spread between the channels.
double channelMean(const test::RgbFrame &f, int channel)
{
    // Starting at the channel's offset and stepping by 3 visits that channel once in each pixel.
    // The cast matters where char is signed: a byte of 200 would otherwise count as -56.
    double sum = 0;
    for (qsizetype i = channel; i < f.pixels.size(); i += 3)
        sum += quint8(f.pixels[i]);
    // An empty frame makes this 0/0, which is NaN. Every comparison with NaN is false, so the
    // checks that use this value fail instead of passing on nothing.
    return sum / (f.pixels.size() / 3);
}

// Averages the gap between the largest and the smallest channel of each pixel. A grey pixel such
// as (90, 90, 90) adds 0 and pure red (255, 0, 0) adds 255, so the result measures colour whatever
// the brightness.
double colourSpread(const test::RgbFrame &f)
{
    double sum = 0;
    for (qsizetype i = 0; i + 2 < f.pixels.size(); i += 3) {
        const int r = quint8(f.pixels[i]), g = quint8(f.pixels[i + 1]), b = quint8(f.pixels[i + 2]);
        sum += std::max({r, g, b}) - std::min({r, g, b});
    }
    return sum / (f.pixels.size() / 3);
}

// Counts pixels with high red and green and low blue. Yellow (255, 255, 0) passes and white fails
// on its blue. The wide limits allow for the shifts that video compression and colour conversion
// cause.
int yellowPixels(const test::RgbFrame &f)
{
    int n = 0;
    for (qsizetype i = 0; i + 2 < f.pixels.size(); i += 3)
        n += quint8(f.pixels[i]) > 190 && quint8(f.pixels[i + 1]) > 190 &&
                     quint8(f.pixels[i + 2]) < 90
                 ? 1
                 : 0;
    return n;
}

// What ffmpeg's interlace detector says of the first frames: fields stored interlaced (top or
// bottom first) against progressive ones.
std::pair<int, int> interlacedAndProgressive(const QString &video)
{
    // The null output throws the frames away; only the totals are wanted, which the idet filter
    // logs to stderr when it ends.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-nostdin", "-i", video, "-vf", "idet", "-an", "-f", "null", "-"});
    p.waitForFinished(30000);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    // Takes the multi-frame line, where idet judges each frame together with its neighbours, and
    // not the single-frame line. Frames it could not decide on are in neither of the returned
    // numbers.
    static const QRegularExpression multi(
        QStringLiteral("Multi frame detection: TFF:\\s*(\\d+)\\s*BFF:\\s*(\\d+)\\s*Progressive:"
                       "\\s*(\\d+)"));
    const QRegularExpressionMatch m = multi.match(log);
    // No totals means that ffmpeg did not start, failed or ran out of time. Both callers reject
    // the pair -1, -1: it is neither above the threshold for progressive frames nor more
    // interlaced than progressive.
    if (!m.hasMatch())
        return {-1, -1};
    return {m.captured(1).toInt() + m.captured(2).toInt(), m.captured(3).toInt()};
}

// Gives the size in bytes of every packet of the first audio track, in file order. The rate mode
// checks read from it how much the encoder varied its frames.
QList<int> audioPacketSizes(const QString &file)
{
    QList<int> sizes;
    const QString text =
        test::probeValues({"-select_streams", "a:0", "-show_entries", "packet=size", file});
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        sizes << line.toInt();
    return sizes;
}

// Takes a copy because it sorts, and the sort is needed because std::unique only drops neighbours
// that are equal. Sizes 417, 418, 417 become 417, 417, 418 and count as 2; an empty list counts as
// 0.
int distinct(QList<int> values)
{
    std::sort(values.begin(), values.end());
    return int(std::unique(values.begin(), values.end()) - values.begin());
}

} // namespace

// Every control through the real ffmpeg, on generated clips that show its effect: the output is
// checked with ffprobe or its pixels. The conversions run side by side.
class ControlsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Generated sources by file name, each with its probe result. Rows and checks refer to them by
    // that name.
    QHash<QString, SourceFile> clips;

    // One control setting and its proof. `tweak` gets default settings and changes only what the
    // row is about; an empty `subtitle` means that no track or file was chosen. `check` is called
    // long after the row was added, so whatever it captures must live until the end of
    // everyControl().
    struct Row {
        QString name;
        QString clip;
        std::function<void(S &)> tweak;
        RowSubtitle subtitle;
        // Checks the output; `args` is the command that made it.
        std::function<void(const QString &output, const MediaInfo &info, const QStringList &args)>
            check;
    };

    // The source as the batch hands it over: probed, and looked at first where the settings
    // ask for it (crop detection).
    SourceFile prepared(const S &s, const RowSubtitle &row, const QString &clip)
    {
        // A name that is not in the table gives a default-constructed source and no error here, so
        // a typing mistake in a row shows up only later.
        const SourceFile source = clips.value(clip);
        const QList<AnalysisRun> runs = analysisRuns(s, row, source);
        if (runs.isEmpty())
            return source;
        SourceAnalyzer analyzer;
        std::optional<SourceFile> looked;
        // The slot runs while the wait below processes events, and the optional tells the wait
        // that the result has come.
        connect(&analyzer, &SourceAnalyzer::finished, this,
                [&looked](const SourceFile &f) { looked = f; });
        analyzer.start(source, runs);
        // When time runs out the row still goes on, with the probed source and without any
        // analysis result.
        if (!QTest::qWaitFor([&] { return looked.has_value(); }, analysisTimeoutMs))
            return source;
        return *looked;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A dark grey picture (48 of 255) with a white 60x60 square at the top left. The square
        // shows where a turn has moved the picture, and the grey leaves room for the brightness
        // control to raise it.
        const QString marker = QStringLiteral(
            "color=c=0x303030:s=320x180:r=25:d=1,drawbox=x=0:y=0:w=60:h=60:color=white:t=fill");
        const QString tone = QStringLiteral("sine=d=1");
        const auto path = [this](const char *name) { return dir.filePath(QLatin1String(name)); };
        const QString srt = path("subs.srt");
        const QString ass = path("subs.ass");
        {
            // The inner block closes the file, and so writes it out, before ffmpeg is asked to
            // read it.
            QFile f(srt);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Shown for 5 seconds, well past the end of the one-second clip, so the text is on
            // screen in the frame taken at 0.5 s.
            f.write("1\n00:00:00,000 --> 00:00:05,000\n자막 Hello\n\n");
        }
        {
            QFile f(ass);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A second subtitle in another format. With it the two tracks differ in codec as well
            // as in language, so the rows below can see which one came first.
            f.write("[Script Info]\nScriptType: v4.00+\nPlayResX: 1280\nPlayResY: 720\n\n"
                    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
                    "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, "
                    "StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                    "Alignment, MarginL, MarginR, MarginV, Encoding\nStyle: Default,Arial,40,"
                    "&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,"
                    "10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, "
                    "MarginR, MarginV, Effect, Text\nDialogue: 0,0:00:00.00,0:00:05.00,"
                    "Default,,0,0,0,,English\n");
        }
        // Each clip makes one effect measurable. The letterboxed one has 30 black lines above and
        // below a 180-line picture, 240 in all. The interlaced one weaves 50 moving frames a
        // second into field pairs, so the fields differ and comb. The noise is faint for one
        // second and loud for the next, which gives a variable bit rate something to follow.
        QCOMPARE(
            test::runFfmpegAll({
                {"-f", "lavfi", "-i", marker, "-f", "lavfi", "-i", tone, "-c:v", "libx264", "-c:a",
                 "aac", "-shortest", path("marker.mp4")},
                {"-f", "lavfi", "-i", "testsrc=s=320x180:r=25:d=1", "-c:v", "libx264",
                 path("colours.mp4")},
                {"-f", "lavfi", "-i", "testsrc=s=320x180:r=25:d=3,pad=320:240:0:30:black", "-c:v",
                 "libx264", path("letterboxed.mp4")},
                {"-f", "lavfi", "-i", "testsrc=s=320x240:r=50:d=1,scroll=h=0.05,interlace=scan=tff",
                 "-c:v", "libx264", "-flags", "+ildct+ilme", "-top", "1", path("interlaced.mkv")},
                {"-f", "lavfi", "-i", "anoisesrc=d=2:a=0.5,volume='if(lt(t,1),0.02,1)':eval=frame",
                 "-c:a", "pcm_s16le", path("noise.wav")},
            }),
            QString());
        // A second batch, because these commands read marker.mp4 and it has to be complete first.
        // They copy the streams, so phone.mp4 holds the same pixels as the marker clip and differs
        // only in its rotation metadata.
        QCOMPARE(test::runFfmpegAll({
                     {"-i", path("marker.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=270",
                      path("phone.mp4")},
                     {"-i", path("marker.mp4"), "-i", srt, "-i", ass, "-map", "0", "-map", "1",
                      "-map", "2", "-c", "copy", "-metadata:s:s:0", "language=kor",
                      "-metadata:s:s:1", "language=eng", path("subtitled.mkv")},
                     {"-i", path("marker.mp4"), "-c", "copy", path("side.mp4")},
                 }),
                 QString());
        // The subtitle takes the video's base name plus a language code, which the side-car row
        // later expects to see as "kor". A separate side.mp4 keeps this file from lying next to a
        // clip used by other rows under the same name.
        QVERIFY(QFile::copy(srt, path("side.ko.srt")));
        const QStringList names{"marker.mp4", "colours.mp4", "letterboxed.mp4", "interlaced.mkv",
                                "noise.wav",  "phone.mp4",   "subtitled.mkv",   "side.mp4"};
        QStringList paths;
        for (const QString &n : names)
            paths << dir.filePath(n);
        const QList<std::optional<MediaInfo>> probed = test::probeAll(paths);
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(probed.at(i), qPrintable(names.at(i)));
            SourceFile f(paths.at(i));
            f.media = probed.at(i);
            clips.insert(names.at(i), f);
        }
        // Confirms that the two special clips came out as intended. If ffmpeg had dropped the
        // rotation or the interlacing, the rows built on them would be testing ordinary video.
        QCOMPARE(clips["phone.mp4"].media->video.rotation, 270);
        QVERIFY(isInterlaced(clips["interlaced.mkv"].media->video));
    }

    void everyControl()
    {
        const auto size = [](const MediaInfo &i) { return mediaResolutionText(i); };
        // Looks for `run` as neighbouring arguments in that order, so an option is found together
        // with its value: {"-threads", "2"} does not match a 2 that belongs to another option. A
        // run longer than the argument list is simply not found.
        const auto contains = [](const QStringList &args, const QStringList &run) {
            for (qsizetype i = 0; i + run.size() <= args.size(); ++i)
                if (args.mid(i, run.size()) == run)
                    return true;
            return false;
        };
        QList<Row> rows;
        // 스레드: the encoder's count, and the pools of the encoders that ignore it.
        rows.append({"threads 2",
                     "marker.mp4",
                     [](S &s) { s.threads = Threads::T2; },
                     {},
                     [&](const QString &, const MediaInfo &, const QStringList &args) {
                         QVERIFY(contains(args, {"-c:v", "libx264", "-threads", "2"}));
                     }});
        rows.append({"threads 4, H.265",
                     "marker.mp4",
                     [](S &s) {
                         s.threads = Threads::T4;
                         s.vcodec = VideoCodec::H265;
                     },
                     {},
                     [&](const QString &, const MediaInfo &i, const QStringList &args) {
                         // x265 sizes its own thread pools, so the chosen count has to appear a
                         // second time in its private parameters.
                         QVERIFY(contains(args, {"-threads", "4", "-x265-params", "pools=4"}));
                         QCOMPARE(i.video.codec, QStringLiteral("hevc"));
                     }});
        rows.append({"threads auto",
                     "marker.mp4",
                     [](S &) {},
                     {},
                     [&](const QString &, const MediaInfo &, const QStringList &args) {
                         QVERIFY(!args.contains("-threads"));
                     }});
        // 자르기 (크롭): the black bars found before the encode go.
        rows.append({"crop",
                     "letterboxed.mp4",
                     [](S &s) { s.fltCrop = true; },
                     {},
                     [&](const QString &, const MediaInfo &i, const QStringList &) {
                         // The padding added 30 lines at the top and 30 at the bottom, so 240 - 60
                         // = 180 remain. The width must not change, as there are no bars at the
                         // sides.
                         QCOMPARE(size(i), QStringLiteral("320x180"));
                     }});
        rows.append({"no crop",
                     "letterboxed.mp4",
                     [](S &) {},
                     {},
                     [&](const QString &, const MediaInfo &i, const QStringList &) {
                         // Shows that the bars survive when the box is not ticked, so the size in
                         // the row before is the work of the crop.
                         QCOMPARE(size(i), QStringLiteral("320x240"));
                     }});
        // 90도 회전 / 뒤집기: each choice turns the marker's corner.
        const std::pair<RotateMode, std::pair<const char *, Corner>> turns[] = {
            {RotateMode::Clockwise, {"180x320", TopRight}},
            {RotateMode::CounterClockwise, {"180x320", BottomLeft}},
            {RotateMode::HalfTurn, {"320x180", BottomRight}},
            {RotateMode::Mirror, {"320x180", TopRight}}};
        // The marker starts at the top left. Size and corner are both needed to tell the modes
        // apart: Clockwise and Mirror both bring it to the top right, but only the quarter turn
        // swaps 320x180 to 180x320.
        for (const auto &[mode, expected] : turns) {
            // Both names end with this pass of the loop while the check runs much later, so its
            // lambda captures them by copy.
            const auto [shown, corner] = expected;
            rows.append({QStringLiteral("rotate %1").arg(int(mode)),
                         "marker.mp4",
                         [mode = mode](S &s) {
                             s.fltRotate = true;
                             s.rotateMode = mode;
                         },
                         {},
                         [=](const QString &out, const MediaInfo &i, const QStringList &) {
                             QCOMPARE(size(i), QLatin1String(shown));
                             QCOMPARE(brightestCorner(test::frameAt(out, 0.5)), corner);
                         }});
        }
        // A phone clip's own rotation holds on every route: re-encoded, copied into a container
        // that keeps it, copied into one that cannot (then encoded), and as a GIF.
        const auto upright = [&](const QString &out, const MediaInfo &i, const QStringList &) {
            // Without an "x" in the text both parts become 0 and the test fails. The copied row
            // passes through here too, with frames still stored as 320x180, so the size text and
            // the frame grab must both follow the rotation metadata.
            const QStringList shown = size(i).split(QLatin1Char('x'));
            QVERIFY2(shown.value(1).toInt() > shown.value(0).toInt(), qPrintable(size(i)));
            QCOMPARE(brightestCorner(test::frameAt(out, 0.5)), TopRight);
        };
        rows.append({"phone, re-encoded", "phone.mp4", [](S &) {}, {}, upright});
        rows.append({"phone, copied into MP4",
                     "phone.mp4",
                     [](S &s) { s.vcodec = VideoCodec::Copy; },
                     {},
                     [&](const QString &out, const MediaInfo &i, const QStringList &args) {
                         // With a copy the pixels stay as they were, so the turn has to survive as
                         // metadata: rotation is still 270 in the output.
                         QVERIFY(contains(args, {"-c:v", "copy"}));
                         QCOMPARE(i.video.rotation, 270);
                         upright(out, i, args);
                     }});
        rows.append({"phone, copy asked into MKV",
                     "phone.mp4",
                     [](S &s) {
                         s.vcodec = VideoCodec::Copy;
                         s.container = Container::Mkv;
                     },
                     {},
                     [&](const QString &out, const MediaInfo &i, const QStringList &args) {
                         // Copy was asked for, but the command must encode instead, so that the
                         // turn ends up in the pixels themselves.
                         QVERIFY(!contains(args, {"-c:v", "copy"}));
                         upright(out, i, args);
                     }});
        rows.append({"phone, GIF",
                     "phone.mp4",
                     [](S &s) {
                         s.container = Container::Gif;
                         s.extract = ExtractMode::VideoOnly;
                     },
                     {},
                     upright});
        // 디인터레이스: interlaced frames come out progressive; left alone they stay combed.
        rows.append({"deinterlace",
                     "interlaced.mkv",
                     [](S &s) { s.fltDeinterlace = true; },
                     {},
                     [&](const QString &out, const MediaInfo &i, const QStringList &) {
                         const auto [interlaced, progressive] = interlacedAndProgressive(out);
                         // The max() keeps the threshold at 5 or more. With no interlaced frames
                         // found, at least 6 progressive ones are needed; with 2 interlaced, at
                         // least 11. An empty or failed detection therefore does not count as
                         // progressive.
                         QVERIFY2(
                             progressive > 5 * std::max(interlaced, 1),
                             qPrintable(QStringLiteral("%1/%2").arg(interlaced).arg(progressive)));
                         QCOMPARE(size(i), QStringLiteral("320x240"));
                     }});
        rows.append({"no deinterlace",
                     "interlaced.mkv",
                     [](S &) {},
                     {},
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         // The same clip without the filter has to stay mostly interlaced,
                         // otherwise the row above would prove nothing.
                         const auto [interlaced, progressive] = interlacedAndProgressive(out);
                         QVERIFY2(
                             interlaced > progressive,
                             qPrintable(QStringLiteral("%1/%2").arg(interlaced).arg(progressive)));
                     }});
        // 밝기·대비·채도: the sliders change the picture; ticked at 0 nothing changes.
        rows.append({"brighter",
                     "marker.mp4",
                     [](S &s) {
                         s.fltColor = true;
                         s.colorBrightness = 100;
                     },
                     {},
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         // The baseline is measured on the source at the same moment, not written
                         // down as a number. Green stands for brightness here, since the clip has
                         // only grey tones.
                         const double before =
                             channelMean(test::frameAt(clips["marker.mp4"].path, 0.5), 1);
                         QVERIFY2(channelMean(test::frameAt(out, 0.5), 1) > before + 30,
                                  qPrintable(QString::number(before)));
                     }});
        rows.append({"grey",
                     "colours.mp4",
                     [](S &s) {
                         s.fltColor = true;
                         s.colorSaturation = -100;
                     },
                     {},
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         // The source has to be colourful to begin with, or a grey result would
                         // mean nothing. The output limit is 8 and not 0 because converting
                         // between YUV and RGB leaves small differences between the channels.
                         QVERIFY(colourSpread(test::frameAt(clips["colours.mp4"].path, 0.5)) > 60);
                         QVERIFY(colourSpread(test::frameAt(out, 0.5)) < 8);
                     }});
        rows.append({"colour box at 0",
                     "colours.mp4",
                     [](S &s) { s.fltColor = true; },
                     {},
                     [&](const QString &, const MediaInfo &, const QStringList &args) {
                         // With the box ticked and the sliders untouched, the eq filter must be
                         // left out altogether, not added with neutral values.
                         QVERIFY(!args.join(' ').contains("eq="));
                     }});
        // 흰색 → a colour chooser: the text takes the chosen colour.
        const RowSubtitle sideCar{{}, false, dir.filePath("side.ko.srt")};
        // These two rows do not ask for embedded subtitles, so the text is drawn into the picture
        // and its colour can be read from the pixels.
        rows.append({"yellow text", "side.mp4", [](S &s) { s.subColor = "#FFFF00"; }, sideCar,
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         QVERIFY(yellowPixels(test::frameAt(out, 0.5)) > 40);
                     }});
        rows.append({"white text", "side.mp4", [](S &) {}, sideCar,
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         // The default text colour and the clip itself contribute no yellow pixel,
                         // so those counted in the row above come from the chosen colour.
                         QCOMPARE(yellowPixels(test::frameAt(out, 0.5)), 0);
                     }});
        // 내장 자막: soft tracks in each container's format, with their languages; the chosen
        // track first and shown by default; a side-car's language from its name.
        const auto tracks = [](const QString &out) {
            // Prints one "codec,language" line for each subtitle stream in stream order, so a
            // single string comparison covers number, order, format and language.
            return test::probeValues({"-select_streams", "s", "-show_entries",
                                      "stream=codec_name:stream_tags=language", "-of", "csv=p=0",
                                      out});
        };
        // Returns a tweak for the given container. The inner lambda keeps its own copy of `c`, as
        // the parameter is gone by the time the tweak runs.
        const auto embed = [](Container c) {
            return [c](S &s) {
                s.container = c;
                s.subEmbed = SubtitleEmbed::Embedded;
            };
        };
        rows.append({"soft tracks in MP4",
                     "subtitled.mkv",
                     embed(Container::Mp4),
                     {},
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         // SubRip and ASS both have to become mov_text, the text format MP4 uses,
                         // and keep the order they had in the source.
                         QCOMPARE(tracks(out), QStringLiteral("mov_text,kor\nmov_text,eng"));
                     }});
        // The 1 is a track index counted from 0, so it picks the English ASS track, which is
        // second in the source. It has to move to the front, and the Korean one follows.
        rows.append({"chosen track first in MKV", "subtitled.mkv", embed(Container::Mkv),
                     RowSubtitle{1, false, {}},
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         // Matroska holds both formats, so the tracks keep their codecs here,
                         // unlike in the MP4 and WebM rows.
                         QCOMPARE(tracks(out), QStringLiteral("ass,eng\nsubrip,kor"));
                         QCOMPARE(test::probeValues({"-select_streams", "s:0", "-show_entries",
                                                     "stream_disposition=default", out}),
                                  QStringLiteral("1"));
                     }});
        rows.append({"soft tracks in WebM",
                     "subtitled.mkv",
                     embed(Container::WebM),
                     {},
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         QCOMPARE(tracks(out), QStringLiteral("webvtt,kor\nwebvtt,eng"));
                     }});
        rows.append({"soft track with a copied picture",
                     "subtitled.mkv",
                     [](S &s) {
                         s.container = Container::Mkv;
                         s.subEmbed = SubtitleEmbed::Embedded;
                         s.vcodec = VideoCodec::Copy;
                         s.acodec = AudioCodec::Copy;
                     },
                     {},
                     [&](const QString &, const MediaInfo &i, const QStringList &args) {
                         // Adding soft tracks must not force the picture to be encoded again; both
                         // subtitle tracks still have to arrive.
                         QVERIFY(contains(args, {"-c:v", "copy"}));
                         QCOMPARE(i.subtitles.size(), 2);
                     }});
        rows.append({"side-car as a soft track", "side.mp4", embed(Container::Mp4), sideCar,
                     [&](const QString &out, const MediaInfo &, const QStringList &args) {
                         // The .srt file itself carries no language, so "kor" can only come from
                         // the "ko" in its name. The text must not be drawn into the picture as
                         // well, hence no subtitles filter.
                         QCOMPARE(tracks(out), QStringLiteral("mov_text,kor"));
                         QVERIFY(!args.join(' ').contains("subtitles="));
                     }});
        rows.append({"without 내장 자막 no tracks",
                     "subtitled.mkv",
                     [](S &s) { s.container = Container::Mkv; },
                     {},
                     [&](const QString &, const MediaInfo &i, const QStringList &) {
                         // MKV could hold both tracks, so their absence is due to the setting and
                         // not to the container.
                         QVERIFY(i.subtitles.isEmpty());
                     }});
        // 비트레이트 방식: LAME's CBR keeps every frame the same size, its VBR does not; Opus's
        // hard CBR keeps the packets equal, its VBR follows the sound.
        const auto audioOnly = [](AudioCodec codec, AudioRateMode mode) {
            // All rate mode rows share one source and the 128k choice, so differences between the
            // rows come from the codec and the mode. Both values are captured by copy because the
            // tweak outlives this call.
            return [codec, mode](S &s) {
                s.extract = ExtractMode::AudioOnly;
                s.acodec = codec;
                s.arateMode = mode;
                s.abitrate = AudioBitrate::K128;
            };
        };
        rows.append({"MP3 CBR",
                     "noise.wav",
                     audioOnly(AudioCodec::Mp3, AudioRateMode::Cbr),
                     {},
                     [&](const QString &out, const MediaInfo &i, const QStringList &) {
                         QCOMPARE(i.audio.first().codec, QStringLiteral("mp3"));
                         // Two sizes are allowed because constant bit rate frames may be padded by
                         // a byte. At 44.1 kHz, for example, 144 * 128000 / 44100 = 417.96, so
                         // frames take turns between 417 and 418 bytes.
                         QVERIFY(distinct(audioPacketSizes(out)) <= 2);
                     }});
        rows.append({"MP3 VBR",
                     "noise.wav",
                     audioOnly(AudioCodec::Mp3, AudioRateMode::Vbr),
                     {},
                     [&](const QString &out, const MediaInfo &, const QStringList &args) {
                         // In this mode the 128k choice is sent as LAME quality level 5 and not as
                         // a bit rate.
                         QVERIFY(contains(args, {"-q:a", "5"}));
                         QVERIFY(distinct(audioPacketSizes(out)) > 2);
                     }});
        rows.append({"MP3 ABR",
                     "noise.wav",
                     audioOnly(AudioCodec::Mp3, AudioRateMode::Abr),
                     {},
                     [&](const QString &out, const MediaInfo &, const QStringList &args) {
                         // ABR aims at the bit rate on average, so the command must name 128k
                         // while the frame sizes still vary.
                         QVERIFY(contains(args, {"-abr", "1", "-b:a", "128k"}));
                         QVERIFY(distinct(audioPacketSizes(out)) > 2);
                     }});
        rows.append({"Opus CBR",
                     "noise.wav",
                     audioOnly(AudioCodec::Opus, AudioRateMode::Cbr),
                     {},
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         // Stricter than for MP3, because hard CBR in Opus gives every packet the
                         // same size, with no padding byte to allow for.
                         QCOMPARE(distinct(audioPacketSizes(out)), 1);
                     }});
        rows.append({"Opus VBR",
                     "noise.wav",
                     audioOnly(AudioCodec::Opus, AudioRateMode::Vbr),
                     {},
                     [&](const QString &out, const MediaInfo &, const QStringList &) {
                         // The step from faint to loud noise in the clip makes a variable rate
                         // spread over many packet sizes.
                         QVERIFY(distinct(audioPacketSizes(out)) > 5);
                     }});

        QList<FfmpegCommand> commands;
        QStringList outputs;
        for (int i = 0; i < rows.size(); ++i) {
            const Row &r = rows.at(i);
            // Each row starts from fresh defaults, so no row sees another one's changes.
            S s;
            r.tweak(s);
            // Any analysis takes place here, one row after the other, because the command depends
            // on its result. Only the conversions are run as a batch.
            const SourceFile source = prepared(s, r.subtitle, r.clip);
            outputs << dir.filePath(
                QStringLiteral("out%1.%2").arg(i).arg(outputExtension(s, source)));
            commands << buildFfmpegCommand(s, r.subtitle, source, outputs.last());
        }
        const QList<test::ConversionRun> runs = test::runConversions(commands);
        const QList<std::optional<MediaInfo>> probed = test::probeAll(outputs);
        for (int i = 0; i < rows.size(); ++i) {
            const Row &r = rows.at(i);
            QVERIFY2(runs.at(i).ok, qPrintable(r.name + "\n" + runs.at(i).log));
            // The check below dereferences the probe result, so an output that could not be read
            // has to stop the test here.
            QVERIFY2(probed.at(i), qPrintable(r.name));
            r.check(outputs.at(i), *probed.at(i), commands.at(i).args);
            // A failed QVERIFY or QCOMPARE inside a check only leaves that lambda, and the loop
            // would carry on. Asking Qt Test for its state stops at the first failing row and adds
            // the row's name and full command to the report.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(
                    QStringLiteral("in \"%1\": %2").arg(r.name, commands.at(i).args.join(' '))));
        }
    }
};

TOVANA_CORE_TEST_MAIN(ControlsTest)
#include "tst_controls.moc"
