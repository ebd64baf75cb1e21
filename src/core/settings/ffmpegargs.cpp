#include "settings/ffmpegargs.h"

#include <QFileInfo>
#include <algorithm>

namespace tovana {

namespace {

constexpr int gifContainer = 4;

// A GIF output gets its own encoder and palette; audio-only output ignores the container.
bool writesGif(const PanelValues &p)
{
    return p.container == gifContainer && !p.exAudioOnly;
}

// GIF holds at most 256 colours a frame. A palette per frame keeps memory flat: one palette for
// the whole clip would hold every frame in memory until the input ends.
const char *const gifPaletteFilter =
    "split[s0][s1];[s0]palettegen=stats_mode=single[p];[s1][p]paletteuse=new=1";

bool startsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.front().isDigit();
}

QString firstWord(const QString &text)
{
    return text.section(QLatin1Char(' '), 0, 0);
}

QString orDefault(const QString &text, const QString &fallback)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? fallback : t;
}

// Backslash-escapes every character of `special`, and white space at either end, which ffmpeg's
// tokenizer would otherwise drop.
QString backslashEscape(const QString &text, QStringView special)
{
    QString out;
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

void outputSize(const PanelValues &p, int *w, int *h)
{
    *w = *h = 0;
    if (p.resolutionText.contains(QStringLiteral("사용자"))) {
        *w = p.resW.trimmed().toInt();
        *h = p.resH.trimmed().toInt();
    } else if (p.resolutionIndex > 0) {
        const QStringList parts = p.resolutionText.split(QLatin1Char('x'));
        if (parts.size() == 2) {
            *w = parts[0].trimmed().toInt();
            *h = parts[1].trimmed().toInt();
        }
    }
}

QString scaleFilter(const PanelValues &p, int w, int h)
{
    static const char *const names[] = {"bicubic", "bilinear", "lanczos",
                                        "spline",  "area",     "neighbor"};
    QString flags;
    if (p.resizeFilter >= 1 && p.resizeFilter <= 6)
        flags = QStringLiteral(":flags=") + QLatin1String(names[p.resizeFilter - 1]);
    const QString W = QString::number(w), H = QString::number(h);
    switch (p.aspectMode) {
    case 1:
        return QStringLiteral("scale=%1:%2:force_original_aspect_ratio=decrease%3,"
                              "pad=%1:%2:-1:-1:color=black")
            .arg(W, H, flags);
    case 2:
        return QStringLiteral("scale=%1:%2:force_original_aspect_ratio=increase%3,crop=%1:%2")
            .arg(W, H, flags);
    default:
        return QStringLiteral("scale=%1:%2%3").arg(W, H, flags);
    }
}

// Appends the subtitles filter (if any) and moves the working directory to where its file is.
void addSubtitleFilter(const PanelValues &p, const RowSubtitle &row, const QString &inputPath,
                       QStringList *filters, QString *workDir)
{
    const QString style = subtitleStyle(p);
    if (row.track && *row.track >= 0) {
        const QFileInfo input(inputPath);
        *workDir = input.absolutePath();
        *filters << QStringLiteral("subtitles=%1:si=%2:%3")
                        .arg(escapeFilterFileName(input.fileName()), QString::number(*row.track),
                             style);
        return;
    }
    const QString typed = p.subPath.trimmed();
    const QString path = typed.isEmpty() ? row.path : typed;
    if (!p.subBurn || row.off || path.isEmpty())
        return;
    const QFileInfo sub(path);
    *workDir = sub.absolutePath();
    *filters << QStringLiteral("subtitles=%1:%2").arg(escapeFilterFileName(sub.fileName()), style);
}

QStringList rateControlArgs(const PanelValues &p, const QString &encoder)
{
    if (p.modeQuality)
        return qualityArgs(encoder, p.crf);
    if (const QString kbps = p.vbitrate.trimmed(); !kbps.isEmpty())
        return {QStringLiteral("-b:v"), kbps + QLatin1Char('k')};
    return {};
}

void addVideoArgs(const PanelValues &p, const RowSubtitle &row, const QString &inputPath,
                  QStringList *args, QString *workDir)
{
    const QString chosen = videoEncoderName(p.vcodec, p.encoder);
    // No H.264, H.265, VP9 or AV1 encoder can write into a .gif; a copied stream stays as it is.
    const bool gif = writesGif(p) && chosen != QLatin1String("copy");
    const QString encoder = gif ? QStringLiteral("gif") : chosen;
    *args << QStringLiteral("-c:v") << encoder;
    if (encoder == QLatin1String("copy"))
        return;

    QStringList filters;
    int w = 0, h = 0;
    outputSize(p, &w, &h);
    if (w > 0 && h > 0)
        filters << scaleFilter(p, w, h);
    if (p.tonemap)
        filters << QStringLiteral("zscale=t=linear:npl=100,tonemap=hable,"
                                  "zscale=t=bt709:m=bt709:r=tv,format=yuv420p");
    addSubtitleFilter(p, row, inputPath, &filters, workDir);
    if (gif)
        filters << QLatin1String(gifPaletteFilter);
    if (!filters.isEmpty())
        *args << QStringLiteral("-vf") << filters.join(QLatin1Char(','));

    if (p.fpsIndex > 0) {
        QString rate = p.fpsText;
        if (rate.contains(QStringLiteral("사용자")))
            rate = p.fpsEdit.trimmed();
        if (startsWithDigit(rate)) {
            *args << QStringLiteral("-r") << rate;
            if (p.cfr)
                *args << QStringLiteral("-fps_mode") << QStringLiteral("cfr");
        }
    }

    // A GIF's quality comes from its palette, and its frames are paletted, not YUV.
    if (!gif)
        *args << rateControlArgs(p, encoder);

    if (const QString keyint = p.keyint.trimmed(); startsWithDigit(keyint))
        *args << QStringLiteral("-g") << keyint;
    if (!gif)
        *args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
}

void addAudioArgs(const PanelValues &p, QStringList *args)
{
    if (p.exVideoOnly || p.acodec == 11 || writesGif(p)) { // a GIF has no sound
        *args << QStringLiteral("-an");
        return;
    }
    static const char *const codecs[] = {"aac",  "libopus", "libmp3lame", "mp2",       "ac3",
                                         "flac", "alac",    "wmav2",      "libvorbis", "copy"};
    if (p.acodec >= 1 && p.acodec <= 10)
        *args << QStringLiteral("-c:a") << QLatin1String(codecs[p.acodec - 1]);
    if (p.acodec == 10)
        return;
    if (p.abitrateIndex > 0)
        *args << QStringLiteral("-b:a") << firstWord(p.abitrateText) + QLatin1Char('k');
    static const char *const channels[] = {"1", "2", "6"};
    if (p.achannels >= 1 && p.achannels <= 3)
        *args << QStringLiteral("-ac") << QLatin1String(channels[p.achannels - 1]);
    if (p.asamplerateIndex > 0)
        *args << QStringLiteral("-ar") << firstWord(p.asamplerateText);
}

} // namespace

QString videoEncoderName(int vcodec, int encoder, SoftwareEncoders software)
{
    switch (vcodec) {
    case 2:
        return QStringLiteral("libvpx-vp9");
    case 3:
        return QStringLiteral("libsvtav1");
    case 4:
        return QStringLiteral("copy");
    default:
        break;
    }
    const bool h264 = vcodec == 0;
    switch (std::clamp(encoder, 0, 3)) {
    case 1:
        return h264 ? QStringLiteral("h264_nvenc") : QStringLiteral("hevc_nvenc");
    case 2:
        return h264 ? QStringLiteral("h264_qsv") : QStringLiteral("hevc_qsv");
    case 3:
        return h264 ? QStringLiteral("h264_amf") : QStringLiteral("hevc_amf");
    default:
        if (software == SoftwareEncoders::MediaFoundation)
            return h264 ? QStringLiteral("h264_mf") : QStringLiteral("hevc_mf");
        return h264 ? QStringLiteral("libx264") : QStringLiteral("libx265");
    }
}

QStringList qualityArgs(const QString &encoderName, int q)
{
    const QString Q = QString::number(q);
    if (encoderName.endsWith(QLatin1String("_mf"))) {
        const int n = std::clamp(2 * (50 - q), 1, 100);
        return {"-rate_control", "quality", "-quality", QString::number(n)};
    }
    if (encoderName.contains(QLatin1String("nvenc")))
        return {"-rc", "vbr", "-cq", Q};
    if (encoderName.contains(QLatin1String("qsv")))
        return {"-global_quality", Q};
    if (encoderName.contains(QLatin1String("amf")))
        return {"-rc", "cqp", "-qp_i", Q, "-qp_p", Q};
    if (encoderName.contains(QLatin1String("vpx")))
        return {"-crf", Q, "-b:v", "0"};
    return {"-crf", Q};
}

int ssaAlignment(const QString &subAlignText)
{
    const int n = orDefault(subAlignText, QStringLiteral("2")).toInt();
    const int q = (n - 1) / 3;
    const int r = (n - 1) % 3;
    if (q == 0)
        return r + 1;
    if (q == 2)
        return r + 5;
    return r + 9;
}

QString subtitleStyle(const PanelValues &p)
{
    return QStringLiteral("force_style=FontName=%1\\,FontSize=%2\\,PrimaryColour=&H00FFFFFF&\\,"
                          "OutlineColour=&H00000000&\\,BorderStyle=1\\,Outline=%3\\,Shadow=0\\,"
                          "Alignment=%4\\,MarginV=%5\\,MarginL=%6\\,MarginR=%7")
        .arg(p.subFont, p.subSize, p.subOutline ? QStringLiteral("2") : QStringLiteral("0"),
             QString::number(ssaAlignment(p.subAlign)),
             orDefault(p.subMarginV, QStringLiteral("36")),
             orDefault(p.subMarginL, QStringLiteral("0")),
             orDefault(p.subMarginR, QStringLiteral("0")));
}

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

FfmpegCommand buildFfmpegCommand(const PanelValues &p, const RowSubtitle &row,
                                 const QString &inputPath, const QString &outputPath)
{
    FfmpegCommand cmd;
    cmd.workDir = QFileInfo(inputPath).absolutePath();
    QStringList &args = cmd.args;
    args << QStringLiteral("-y") << QStringLiteral("-hide_banner") << QStringLiteral("-i")
         << inputPath;
    if (p.trimSeg) {
        if (const QString start = p.trimStart.trimmed(); !start.isEmpty())
            args << QStringLiteral("-ss") << start;
        if (const QString end = p.trimEnd.trimmed(); !end.isEmpty())
            args << QStringLiteral("-to") << end;
    }
    if (p.exAudioOnly)
        args << QStringLiteral("-vn");
    else
        addVideoArgs(p, row, inputPath, &args, &cmd.workDir);
    addAudioArgs(p, &args);
    args << QStringLiteral("-progress") << QStringLiteral("pipe:1") << QStringLiteral("-nostats")
         << outputPath;
    return cmd;
}

} // namespace tovana
