/*
 * Builds the argument list of one ffmpeg run and the directory it has to run in.
 * buildFfmpegCommand leads: input, trim, picture, sound, progress and output path are appended to
 * one list in that order, and ffmpeg reads options by position. The picture step picks the
 * encoder, joins its filters into a single -vf text and may move the working directory to the
 * folder of the subtitle file. Choices that are empty or not in their table add no option, which
 * leaves the matter to ffmpeg.
 */
#include "core/settings/ffmpegargs.h"

#include <QFileInfo>
#include <algorithm>

namespace tovana {

namespace {

using S = ConversionSettings;

// A GIF output gets its own encoder and palette; audio-only output ignores the container.
bool writesGif(const S &s)
{
    // With sound alone the container plays no part, so a GIF container does not silence an
    // audio-only extraction.
    return s.container == Container::Gif && s.extract != ExtractMode::AudioOnly;
}

// GIF holds at most 256 colours a frame. A palette per frame keeps memory flat: one palette for
// the whole clip would hold every frame in memory until the input ends.
const char *const gifPaletteFilter =
    "split[s0][s1];[s0]palettegen=stats_mode=single[p];[s1][p]paletteuse=new=1";

// Guards options taken from free text: empty text or "abc" adds nothing. Only the first character
// is looked at, so a fraction such as "30000/1001" passes.
bool startsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.front().isDigit();
}

// Backslash-escapes every character of `special`, and white space at either end, which ffmpeg's
// tokenizer would otherwise drop.
QString backslashEscape(const QString &text, QStringView special)
{
    QString out;
    // Room for the worst case, where each character gets a backslash.
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool edgeSpace = c.isSpace() && (i == 0 || i == text.size() - 1);
        if (special.contains(c) || edgeSpace)
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

void outputSize(const S &s, int *w, int *h)
{
    *w = *h = 0;
    if (s.resolution == Resolution::Custom) {
        *w = s.resW.trimmed().toInt();
        *h = s.resH.trimmed().toInt();
    } else if (const ResolutionChoice *size = choiceAt(resolutionChoices, s.resolution)) {
        *w = size->width;
        *h = size->height;
    }
}

QString scaleFilter(const S &s, int w, int h)
{
    // An empty flags text leaves ffmpeg's default scaler; otherwise the flags follow as one more
    // option of scale, before the comma that ends that filter.
    QString flags;
    if (const ResizeFilterChoice *filter = choiceAt(resizeFilterChoices, s.resizeFilter);
        filter && *filter->flags)
        flags = QStringLiteral(":flags=") + QLatin1String(filter->flags);
    const QString W = QString::number(w), H = QString::number(h);
    switch (s.aspectMode) {
    // The picture is shrunk to fit inside the box, and -1:-1 centres it on the black canvas. A 4:3
    // source in 1920x1080 becomes 1440x1080 with 240 pixels of black on either side.
    case AspectMode::Letterbox:
        return QStringLiteral("scale=%1:%2:force_original_aspect_ratio=decrease%3,"
                              "pad=%1:%2:-1:-1:color=black")
            .arg(W, H, flags);
    // The picture is enlarged until it covers the box and the surplus is cut off, centred by
    // default. A 4:3 source for 1920x1080 becomes 1920x1440 and loses 180 lines at the top and at
    // the bottom.
    case AspectMode::Crop:
        return QStringLiteral("scale=%1:%2:force_original_aspect_ratio=increase%3,crop=%1:%2")
            .arg(W, H, flags);
    default:
        return QStringLiteral("scale=%1:%2%3").arg(W, H, flags);
    }
}

// Appends the subtitles filter (if any) and moves the working directory to where its file is.
void addSubtitleFilter(const S &s, const RowSubtitle &row, const QString &inputPath,
                       QStringList *filters, FfmpegCommand *cmd)
{
    const QString style = subtitleStyle(s);
    // An embedded track is read from the video itself, so the filter opens the input by its bare
    // name and si picks the stream, counted among the subtitle streams only.
    if (row.track && *row.track >= 0) {
        const QFileInfo input(inputPath);
        cmd->workDir = input.absolutePath();
        *filters << QStringLiteral("subtitles=%1:si=%2:%3")
                        .arg(escapeFilterFileName(input.fileName()), QString::number(*row.track),
                             style);
        return;
    }
    const QString typed = s.subPath.trimmed();
    // A path typed in the settings goes before the one the queue holds for this file.
    const QString path = typed.isEmpty() ? row.path : typed;
    if (!s.subBurn || row.off || path.isEmpty())
        return;
    const QFileInfo sub(path);
    // The filter gets only the bare file name, which spares escaping a whole path with drive colon
    // and separators. It resolves only if ffmpeg starts in this directory, so the two must change
    // together.
    cmd->workDir = sub.absolutePath();
    cmd->subtitleFile = sub.absoluteFilePath();
    *filters << QStringLiteral("subtitles=%1:%2").arg(escapeFilterFileName(sub.fileName()), style);
}

// The "-r" value, or empty for the source's own rate.
QString frameRate(const S &s)
{
    if (s.fps == FrameRate::Custom)
        return s.fpsEdit.trimmed();
    const FrameRateChoice *rate = choiceAt(frameRateChoices, s.fps);
    return rate ? QString::fromLatin1(rate->rate) : QString();
}

QStringList rateControlArgs(const S &s, const QString &encoder)
{
    // The quality options differ from encoder to encoder, so qualityArgs picks them by name.
    // Otherwise the typed number is taken as kilobits: "8000" gives "-b:v 8000k", and empty text
    // leaves the encoder's default.
    if (s.rateMode == RateMode::Quality)
        return qualityArgs(encoder, s.crf);
    if (const QString kbps = s.vbitrate.trimmed(); !kbps.isEmpty())
        return {QStringLiteral("-b:v"), kbps + QLatin1Char('k')};
    return {};
}

void addVideoArgs(const S &s, const RowSubtitle &row, const QString &inputPath, QStringList *args,
                  FfmpegCommand *cmd)
{
    const QString chosen = videoEncoderName(s.vcodec, s.encoder);
    // No H.264, H.265, VP9 or AV1 encoder can write into a .gif; a copied stream stays as it is.
    const bool gif = writesGif(s) && chosen != QLatin1String("copy");
    const QString encoder = gif ? QStringLiteral("gif") : chosen;
    *args << QStringLiteral("-c:v") << encoder;
    // A copied stream is never decoded, so filters, frame rate, rate control and pixel format
    // cannot apply to it.
    if (encoder == QLatin1String("copy"))
        return;

    // The order of the filters matters. Subtitles come after scaling and tone mapping, so the text
    // is drawn at the output size and keeps its own colours; the GIF palette comes last, so it is
    // computed from the finished picture, text included.
    QStringList filters;
    int w = 0, h = 0;
    outputSize(s, &w, &h);
    if (w > 0 && h > 0)
        filters << scaleFilter(s, w, h);
    if (s.tonemap)
        filters << QStringLiteral("zscale=t=linear:npl=100,tonemap=hable,"
                                  "zscale=t=bt709:m=bt709:r=tv,format=yuv420p");
    addSubtitleFilter(s, row, inputPath, &filters, cmd);
    if (gif)
        filters << QLatin1String(gifPaletteFilter);
    if (!filters.isEmpty())
        *args << QStringLiteral("-vf") << filters.join(QLatin1Char(','));

    if (const QString rate = frameRate(s); startsWithDigit(rate)) {
        *args << QStringLiteral("-r") << rate;
        // Constant frame rate is asked for only together with a rate; without "-r" the box has no
        // effect.
        if (s.cfr)
            *args << QStringLiteral("-fps_mode") << QStringLiteral("cfr");
    }

    // A GIF's quality comes from its palette, and its frames are paletted, not YUV.
    if (!gif)
        *args << rateControlArgs(s, encoder);

    if (const QString keyint = s.keyint.trimmed(); startsWithDigit(keyint))
        *args << QStringLiteral("-g") << keyint;
    // 4:2:0 with 8 bits is what players widely accept; without it an encoder could keep a source
    // format such as 10-bit or 4:4:4.
    if (!gif)
        *args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
}

void addAudioArgs(const S &s, QStringList *args)
{
    // A GIF has no sound.
    if (s.extract == ExtractMode::VideoOnly || s.acodec == AudioCodec::None || writesGif(s)) {
        *args << QStringLiteral("-an");
        return;
    }
    // An item with an empty encoder name adds no "-c:a", and ffmpeg then picks the codec from the
    // output format.
    if (const AudioCodecChoice *codec = choiceAt(audioCodecChoices, s.acodec);
        codec && *codec->encoder)
        *args << QStringLiteral("-c:a") << QLatin1String(codec->encoder);
    // Bit rate, channels and sample rate are encoder matters and mean nothing for a copied stream.
    if (s.acodec == AudioCodec::Copy)
        return;
    if (const AudioBitrateChoice *rate = choiceAt(audioBitrateChoices, s.abitrate);
        rate && rate->kbps > 0)
        *args << QStringLiteral("-b:a") << QString::number(rate->kbps) + QLatin1Char('k');
    if (const AudioChannelsChoice *layout = choiceAt(audioChannelsChoices, s.achannels);
        layout && layout->channels > 0)
        *args << QStringLiteral("-ac") << QString::number(layout->channels);
    if (const SampleRateChoice *rate = choiceAt(sampleRateChoices, s.asamplerate);
        rate && rate->hertz > 0)
        *args << QStringLiteral("-ar") << QString::number(rate->hertz);
}

} // namespace

// VP9, AV1 and copy ignore the encoder choice; only H.264 and H.265 go on to the table. The clamp
// keeps a stored number outside the list from indexing past the table.
QString videoEncoderName(VideoCodec vcodec, VideoEncoder encoder, SoftwareEncoders software)
{
    switch (vcodec) {
    case VideoCodec::Vp9:
        return QStringLiteral("libvpx-vp9");
    case VideoCodec::Av1:
        return QStringLiteral("libsvtav1");
    case VideoCodec::Copy:
        return QStringLiteral("copy");
    default:
        break;
    }
    const bool h264 = vcodec == VideoCodec::H264;
    const int item = std::clamp(int(encoder), 0, choiceCount(videoEncoderChoices) - 1);
    if (VideoEncoder(item) != VideoEncoder::Software) {
        const VideoEncoderChoice &choice = videoEncoderChoices[item];
        return QLatin1String(h264 ? choice.h264 : choice.hevc);
    }
    if (software == SoftwareEncoders::MediaFoundation)
        return h264 ? QStringLiteral("h264_mf") : QStringLiteral("hevc_mf");
    return h264 ? QStringLiteral("libx264") : QStringLiteral("libx265");
}

// Maps one quantiser, where lower is better, to the options each encoder family understands. The
// family is recognised by a part of the encoder name, so a new encoder falls through to plain
// "-crf" unless it gets a branch.
QStringList qualityArgs(const QString &encoderName, int q)
{
    const QString Q = QString::number(q);
    if (encoderName.endsWith(QLatin1String("_mf"))) {
        // Media Foundation counts the other way, from 1 to 100 with higher being better: q 23
        // gives 54, q 0 gives 100, and q 51 would give -2 and is raised to 1.
        const int n = std::clamp(2 * (50 - q), 1, 100);
        return {"-rate_control", "quality", "-quality", QString::number(n)};
    }
    if (encoderName.contains(QLatin1String("nvenc")))
        return {"-rc", "vbr", "-cq", Q};
    if (encoderName.contains(QLatin1String("qsv")))
        return {"-global_quality", Q};
    if (encoderName.contains(QLatin1String("amf")))
        return {"-rc", "cqp", "-qp_i", Q, "-qp_p", Q};
    // For libvpx, "-b:v 0" makes this pure constant quality; with another bit rate the quality
    // would be capped by it.
    if (encoderName.contains(QLatin1String("vpx")))
        return {"-crf", Q, "-b:v", "0"};
    return {"-crf", Q};
}

// The keypad counts rows upwards, while legacy SSA has bottom 1 to 3, top 5 to 7 and middle 9 to
// 11. So 2 stays 2, 8 (row 2, column 1) gives 6, and 5 gives 10. Expects 1 to 9.
int ssaAlignment(int n)
{
    const int q = (n - 1) / 3;
    const int r = (n - 1) % 3;
    if (q == 0)
        return r + 1;
    if (q == 2)
        return r + 5;
    return r + 9;
}

QString subtitleStyle(const S &s)
{
    // The commas separate style fields inside one option value; their backslash keeps the filter
    // graph from ending the filter there. The arguments are filled in at one go, so a "%1" inside
    // a font name is not replaced again.
    return QStringLiteral("force_style=FontName=%1\\,FontSize=%2\\,PrimaryColour=&H00FFFFFF&\\,"
                          "OutlineColour=&H00000000&\\,BorderStyle=1\\,Outline=%3\\,Shadow=0\\,"
                          "Alignment=%4\\,MarginV=%5\\,MarginL=%6\\,MarginR=%7")
        .arg(choiceLabel(subtitleFontChoices, s.subFont),
             choiceLabel(subtitleSizeChoices, s.subSize),
             s.subOutline ? QStringLiteral("2") : QStringLiteral("0"),
             QString::number(ssaAlignment(s.subAlign)), QString::number(s.subMarginV),
             QString::number(s.subMarginL), QString::number(s.subMarginR));
}

// Two passes, because ffmpeg unescapes twice: the graph parser first, then the option parser.
// "it's.srt" becomes "it\'s.srt" and then "it\\\'s.srt". The passes must stay in this order, since
// the second also protects the backslashes of the first.
QString escapeFilterFileName(const QString &fileName)
{
    // A colon early in the name would make ffmpeg read it as a protocol ("a:b.srt" → protocol
    // "a"); a leading "./" keeps it a plain file of the working directory.
    const QString name =
        fileName.contains(QLatin1Char(':')) ? QStringLiteral("./") + fileName : fileName;
    // First the option-value level (":" ends the value, "=" would turn the name into a key),
    // then the filter-graph level ("," ";" "[" "]" end or label a filter).
    const QString optionLevel = backslashEscape(name, u"\\':=");
    return backslashEscape(optionLevel, u"\\'[],;");
}

FfmpegCommand buildFfmpegCommand(const S &s, const RowSubtitle &row, const QString &inputPath,
                                 const QString &outputPath)
{
    FfmpegCommand cmd;
    // Set before the picture step, which may replace it with the folder of the subtitle file.
    cmd.workDir = QFileInfo(inputPath).absolutePath();
    QStringList &args = cmd.args;
    // "-y" overwrites an existing output; without it ffmpeg would stop and ask.
    args << QStringLiteral("-y") << QStringLiteral("-hide_banner") << QStringLiteral("-i")
         << inputPath;
    // Placed after "-i", these limit the output, not the input: ffmpeg decodes from the beginning
    // and drops what lies before the start, so burned-in subtitles keep the source's timing. Both
    // are positions in the source: 10 and 25 give 15 seconds.
    if (s.trim == TrimMode::Segment) {
        if (const QString start = s.trimStart.trimmed(); !start.isEmpty())
            args << QStringLiteral("-ss") << start;
        if (const QString end = s.trimEnd.trimmed(); !end.isEmpty())
            args << QStringLiteral("-to") << end;
    }
    if (s.extract == ExtractMode::AudioOnly)
        args << QStringLiteral("-vn");
    else
        addVideoArgs(s, row, inputPath, &args, &cmd);
    addAudioArgs(s, &args);
    // Progress goes to standard output as key=value lines for a program to read. The output path
    // must stay last, because options apply to the file that follows them.
    args << QStringLiteral("-progress") << QStringLiteral("pipe:1") << QStringLiteral("-nostats")
         << outputPath;
    return cmd;
}

} // namespace tovana
