#include "core/command/ffmpegargs.h"

#include "core/command/audioargs.h"
#include "core/command/cuecut.h"
#include "core/command/targetsize.h"
#include "core/command/videofilters.h"
#include "core/common/ffmpegtime.h"
#include "core/settings/compat.h"
#include "core/subtitles/softsubtitles.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>

namespace tovana {

namespace {

using S = ConversionSettings;

// GIF holds at most 256 colours a frame. A palette per frame keeps memory flat: one palette for
// the whole clip would hold every frame in memory until the input ends.
const char *const gifPaletteFilter =
    "split[s0][s1];[s0]palettegen=stats_mode=single[p];[s1][p]paletteuse=new=1";

bool startsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.front().isDigit();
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

// Everything about one conversion that the parts of the command share.
struct Plan {
    Plan(const S &settings, const RowSubtitle &row, const SourceFile &source,
         const MachineSupport &machine)
        : s(settings), row(row), source(source), machine(machine)
    {
    }
    S s;
    const RowSubtitle &row;
    const SourceFile &source;
    const MachineSupport &machine;
    OutputKind kind = OutputKind::Video;
    QString videoEncoder; // empty for sound alone
    AudioCodec audio = AudioCodec::None;
    QString sideCar; // the subtitle file of the row
    QList<SoftTrack> tracks;
    bool toneMap = false;
    bool keepsHdr = false;
    bool startsAtZero = false; // the picture starts long after the sound: both start at zero

    bool copiesVideo() const { return videoEncoder == QLatin1String("copy"); }
    bool hasMedia() const { return source.media.has_value(); }
    const MediaInfo &media() const { return *source.media; }
    bool sourceVideo() const { return hasMedia() && media().hasVideo; }
};

QString chooseVideoEncoder(const Plan &p)
{
    if (p.kind == OutputKind::Gif)
        return QStringLiteral("gif");
    const QString chosen = videoEncoderName(p.s.vcodec, p.s.encoder);
    // A stream that cannot be copied gets the container's own codec.
    if (chosen == QLatin1String("copy") && !copiesVideo(p.s, p.source))
        return videoEncoderName(fallbackVideoCodec(p.s.container), VideoEncoder::Software);
    return chosen;
}

void addTrim(const S &s, QStringList *args)
{
    if (s.trim != TrimMode::Segment)
        return;
    if (const QString start = s.trimStart.trimmed(); !start.isEmpty())
        *args << QStringLiteral("-ss") << start;
    if (const QString end = s.trimEnd.trimmed(); !end.isEmpty())
        *args << QStringLiteral("-to") << end;
}

// Explicit stream choices once the streams are known (or a side-car track joins): the picture,
// every sound track (the first alone for a sound file) and the subtitle tracks. Without them
// ffmpeg picks one picture and one sound itself.
void addMaps(const Plan &p, QStringList *args)
{
    const bool sideCarTrack = std::any_of(p.tracks.cbegin(), p.tracks.cend(),
                                          [](const SoftTrack &t) { return t.input == 1; });
    if (!p.hasMedia() && !sideCarTrack)
        return;
    const auto map = [args](const QString &what) { *args << QStringLiteral("-map") << what; };
    if (p.kind != OutputKind::Audio) {
        if (!p.hasMedia())
            map(QStringLiteral("0:v:0?"));
        else if (p.media().hasVideo)
            map(QStringLiteral("0:%1").arg(p.media().video.streamIndex));
    }
    if (p.audio != AudioCodec::None) {
        const bool first = p.kind == OutputKind::Audio;
        if (!p.hasMedia()) {
            map(first ? QStringLiteral("0:a:0?") : QStringLiteral("0:a?"));
        } else {
            for (const AudioStreamInfo &a : p.media().audio) {
                map(QStringLiteral("0:%1").arg(a.streamIndex));
                if (first)
                    break;
            }
        }
    }
    for (const SoftTrack &t : p.tracks)
        map(QStringLiteral("%1:%2").arg(t.input).arg(t.stream));
}

// Appends the subtitles filter (if any) and moves the working directory to where its file is.
void addSubtitleFilter(const Plan &p, QStringList *filters, FfmpegCommand *cmd)
{
    const S &s = p.s;
    const std::optional<ScriptResolution> &ass = p.source.subtitleScript;
    if (p.row.track && *p.row.track >= 0) {
        // A stream the probe does not know would stop ffmpeg.
        if (p.hasMedia() && *p.row.track >= p.media().subtitles.size())
            return;
        const QFileInfo input(p.source.path);
        cmd->workDir = input.absolutePath();
        *filters << QStringLiteral("subtitles=%1:si=%2:%3")
                        .arg(escapeFilterFileName(input.fileName()), QString::number(*p.row.track),
                             subtitleStyle(s, ass));
        return;
    }
    if (!s.subBurn || p.sideCar.isEmpty())
        return;
    const QFileInfo sub(p.sideCar);
    cmd->workDir = sub.absolutePath();
    cmd->subtitleFile = sub.absoluteFilePath();
    *filters << QStringLiteral("subtitles=%1:%2")
                    .arg(escapeFilterFileName(sub.fileName()), subtitleStyle(s, ass));
}

// A rate such as "15" or "30000/1001"; 0 when it is neither.
double rateValue(const QString &rate)
{
    const QStringList parts = rate.split(QLatin1Char('/'));
    bool ok = false, okDen = true;
    const double num = parts.at(0).toDouble(&ok);
    const double den = parts.size() == 2 ? parts.at(1).toDouble(&okDen) : 1.0;
    return ok && okDen && parts.size() <= 2 && den > 0 ? num / den : 0.0;
}

// The "-r" value, or empty for the source's own rate.
QString frameRate(const S &s)
{
    if (s.fps == FrameRate::Custom)
        return s.fpsEdit.trimmed();
    const FrameRateChoice *rate = choiceAt(frameRateChoices, s.fps);
    return rate ? QString::fromLatin1(rate->rate) : QString();
}

QStringList rateControlArgs(const S &s, const QString &encoder, const SourceFile &source)
{
    if (s.rateMode == RateMode::Quality)
        return qualityArgs(encoder, s.crf);
    // A target that cannot be met is refused before the job runs (see makeJob).
    if (s.rateMode == RateMode::TargetSize)
        return {QStringLiteral("-b:v"),
                QString::number(std::max(source.targetVideoKbps.value_or(0), lowestVideoKbps)) +
                    QLatin1Char('k')};
    if (const QString kbps = s.vbitrate.trimmed(); !kbps.isEmpty())
        return {QStringLiteral("-b:v"), kbps + QLatin1Char('k')};
    return {};
}

bool writesHevc(const Plan &p)
{
    if (p.copiesVideo())
        return p.sourceVideo() && p.media().video.codec == QLatin1String("hevc");
    return p.videoEncoder.startsWith(QLatin1String("hevc")) ||
           p.videoEncoder == QLatin1String("libx265");
}

QStringList videoFilters(Plan &p, FfmpegCommand *cmd)
{
    const S &s = p.s;
    const bool gif = p.kind == OutputKind::Gif;
    QStringList filters;
    if (p.startsAtZero)
        filters << QStringLiteral("setpts=PTS-STARTPTS");
    if (s.fltDeinterlace)
        filters << deinterlaceFilter();
    if (s.fltCrop && p.source.crop)
        filters << cropFilter(*p.source.crop);
    if (s.fltRotate)
        filters << rotateFilter(s.rotateMode);
    if (const RequestedSize size = requestedSize(s); size.isSet()) {
        filters << scaleFilter(size, s.aspectMode, s.resizeFilter);
    } else if (needsEvenSize(p.videoEncoder) && p.sourceVideo() &&
               (p.media().video.width % 2 || p.media().video.height % 2)) {
        filters << evenSizeFilter();
    }
    // Only a picture that is HDR is tone-mapped (an SDR one would come out dark, an untagged
    // one stops zscale); an 8-bit output of an HDR picture is always tone-mapped, never tagged
    // PQ, and the others keep 10 bits and their tags unless tone mapping is asked for.
    const bool hdr = p.sourceVideo() && isHdr(p.media().video);
    const bool tenBit = !gif && !tenBitPixelFormat(p.videoEncoder).isEmpty();
    p.toneMap = hdr && (s.tonemap || !tenBit);
    p.keepsHdr = hdr && !p.toneMap;
    if (p.toneMap)
        filters << toneMapFilter(s.opencl && p.machine.openCl);
    if (s.fltColor)
        filters << colorFilter(s.colorBrightness, s.colorContrast, s.colorSaturation);
    if (s.subEmbed != SubtitleEmbed::Embedded || gif)
        addSubtitleFilter(p, &filters, cmd);
    if (gif) {
        // Frames dropped before the palette is made need no palette. A GIF never gets more
        // frames than its source has: they would only repeat.
        const QString rate = frameRate(s);
        const double wanted = startsWithDigit(rate) ? rateValue(rate) : 0;
        const double own = p.sourceVideo() ? p.media().video.frameRate : 0;
        if (wanted > 0 && !(own > 0 && wanted >= own))
            filters << QStringLiteral("fps=") + rate;
        filters << QLatin1String(gifPaletteFilter);
    }
    filters.removeAll(QString());
    return filters;
}

void addVideoArgs(Plan &p, QStringList *args, FfmpegCommand *cmd)
{
    const S &s = p.s;
    const bool gif = p.kind == OutputKind::Gif;
    const QString &encoder = p.videoEncoder;
    *args << QStringLiteral("-c:v") << encoder;
    const bool apple = s.container == Container::Mp4 || s.container == Container::Mov;
    // Apple's players take HEVC in MP4 and MOV only under the hvc1 tag; other codecs refuse it.
    const QStringList hvc1 = apple && !gif && writesHevc(p)
                                 ? QStringList{QStringLiteral("-tag:v"), QStringLiteral("hvc1")}
                                 : QStringList();
    if (p.copiesVideo()) {
        // DivX's packed B-frames (several frames in one AVI chunk) do not decode from any other
        // container; the filter leaves other MPEG-4 streams as they are.
        if (p.sourceVideo() && p.media().video.codec == QLatin1String("mpeg4"))
            *args << QStringLiteral("-bsf:v") << QStringLiteral("mpeg4_unpack_bframes");
        *args << hvc1;
        return;
    }
    if (const ThreadsChoice *threads = choiceAt(threadsChoices, s.threads);
        threads && threads->threads > 0)
        *args << threadArgs(encoder, threads->threads);
    else if (p.machine.threadsEach > 0)
        *args << threadArgs(encoder, p.machine.threadsEach);

    if (const QStringList filters = videoFilters(p, cmd); !filters.isEmpty())
        *args << QStringLiteral("-vf") << filters.join(QLatin1Char(','));
    if (p.toneMap)
        *args << "-color_primaries"
              << "bt709"
              << "-color_trc"
              << "bt709"
              << "-colorspace"
              << "bt709";

    if (const QString rate = frameRate(s); startsWithDigit(rate) && !gif) {
        *args << QStringLiteral("-r") << rate;
        if (s.cfr)
            *args << QStringLiteral("-fps_mode") << QStringLiteral("cfr");
    }

    // A GIF's quality comes from its palette, and its frames are paletted, not YUV.
    if (!gif)
        *args << rateControlArgs(s, encoder, p.source);

    if (const QString keyint = s.keyint.trimmed(); startsWithDigit(keyint) && !gif)
        *args << QStringLiteral("-g") << keyint;
    if (!gif)
        *args << QStringLiteral("-pix_fmt")
              << (p.keepsHdr ? tenBitPixelFormat(encoder) : QStringLiteral("yuv420p"));
    *args << hvc1;
}

// The per-stream limits of the source that the settings alone cannot know: WMA takes two
// channels at most, Opus 256 kbit/s a channel, MP2 160 kbit/s below 32 kHz.
void addSourceLimits(const Plan &p, int *kbps, QStringList *args)
{
    if (!p.hasMedia() || p.media().audio.isEmpty())
        return;
    const S &s = p.s;
    int fewestChannels = INT_MAX, mostChannels = 0, lowestRate = INT_MAX;
    for (const AudioStreamInfo &a : p.media().audio) {
        if (a.channels > 0) {
            fewestChannels = std::min(fewestChannels, a.channels);
            mostChannels = std::max(mostChannels, a.channels);
        }
        if (a.sampleRate > 0)
            lowestRate = std::min(lowestRate, a.sampleRate);
    }
    const bool originalLayout = s.achannels == AudioChannels::Original;
    if (p.audio == AudioCodec::Wma && originalLayout && mostChannels > 2)
        *args << QStringLiteral("-ac") << QStringLiteral("2");
    if (p.audio == AudioCodec::Opus && originalLayout && fewestChannels == 1)
        *kbps = std::min(*kbps, 256);
    if (p.audio == AudioCodec::Mp2 && s.asamplerate == SampleRate::Original && lowestRate < 32000)
        *kbps = std::min(*kbps, 160);
}

// Channel layouts the Opus encoder takes (Vorbis order); another one, such as 5.1(side), stops it.
bool opusTakesLayout(const QString &layout)
{
    static const QStringList taken = {"mono", "stereo", "3.0", "quad", "5.0", "5.1", "6.1", "7.1"};
    return taken.contains(layout);
}

// The filters of the sound tracks that are encoded: a start at zero with the picture's, and
// for Opus a layout it takes. Copied tracks take none.
void addAudioFilters(const Plan &p, AudioCodec codec, const QList<bool> &encodedTracks,
                     QStringList *args)
{
    const bool original = p.s.achannels == AudioChannels::Original;
    for (int i = 0; i < encodedTracks.size(); ++i) {
        if (!encodedTracks.at(i))
            continue;
        QStringList filters;
        if (p.startsAtZero)
            filters << QStringLiteral("asetpts=PTS-STARTPTS");
        const AudioStreamInfo &track = p.media().audio.at(i);
        if (codec == AudioCodec::Opus && original && track.channels > 2 &&
            !opusTakesLayout(track.layout))
            filters << QStringLiteral(
                "aformat=channel_layouts=mono|stereo|3.0|quad|5.0|5.1|6.1|7.1");
        if (!filters.isEmpty())
            *args << QStringLiteral("-filter:a:%1").arg(i) << filters.join(QLatin1Char(','));
    }
}

// Which of the source's tracks the output holds: every one, or the first alone for sound only.
int mappedAudioTracks(const Plan &p)
{
    if (!p.hasMedia())
        return 0;
    const int tracks = int(p.media().audio.size());
    return p.kind == OutputKind::Audio ? std::min(tracks, 1) : tracks;
}

void addAudioArgs(const Plan &p, QStringList *args)
{
    const S &s = p.s;
    if (p.audio == AudioCodec::None) {
        *args << QStringLiteral("-an");
        return;
    }
    if (p.audio == AudioCodec::Copy) {
        // A sound the container cannot hold is encoded with its own codec, track by track.
        QStringList perTrack;
        QList<bool> encoded;
        if (p.kind == OutputKind::Video && p.hasMedia()) {
            const QList<AudioStreamInfo> &audio = p.media().audio;
            for (int i = 0; i < audio.size(); ++i) {
                const bool fits = audioCopyFits(s.container, audio.at(i).codec);
                encoded << !fits;
                perTrack << QStringLiteral("-c:a:%1").arg(i)
                         << (fits ? QStringLiteral("copy")
                                  : audioEncoderName(fallbackAudioCodec(s.container)));
            }
        }
        if (!encoded.contains(true)) {
            *args << QStringLiteral("-c:a") << QStringLiteral("copy");
            return;
        }
        *args << perTrack;
        const AudioBitrateChoice *rate = choiceAt(audioBitrateChoices, s.abitrate);
        *args << audioRateArgs(fallbackAudioCodec(s.container), s.arateMode, rate ? rate->kbps : 0);
        addAudioFilters(p, fallbackAudioCodec(s.container), encoded, args);
        return;
    }
    // "자동" leaves the encoder to ffmpeg; its limits are still those of the codec it picks.
    if (const QString encoder = audioEncoderName(p.audio);
        s.acodec != AudioCodec::Auto && !encoder.isEmpty() &&
        !(p.kind == OutputKind::Audio && s.acodec == AudioCodec::None))
        *args << QStringLiteral("-c:a") << encoder;
    const AudioBitrateChoice *rate = choiceAt(audioBitrateChoices, s.abitrate);
    int kbps = rate ? rate->kbps : 0;
    QStringList limits;
    addSourceLimits(p, &kbps, &limits);
    *args << audioRateArgs(p.audio, s.arateMode, kbps);
    if (const AudioChannelsChoice *layout = choiceAt(audioChannelsChoices, s.achannels);
        layout && layout->channels > 0)
        *args << QStringLiteral("-ac") << QString::number(layout->channels);
    if (const SampleRateChoice *hertz = choiceAt(sampleRateChoices, s.asamplerate);
        hertz && hertz->hertz > 0)
        *args << QStringLiteral("-ar") << QString::number(hertz->hertz);
    *args << limits;
    addAudioFilters(p, p.audio, QList<bool>(mappedAudioTracks(p), true), args);
}

void addSubtitleTracks(const Plan &p, QStringList *args)
{
    for (int k = 0; k < p.tracks.size(); ++k) {
        const SoftTrack &t = p.tracks.at(k);
        *args << QStringLiteral("-c:s:%1").arg(k) << t.codec;
        if (!t.language.isEmpty())
            *args << QStringLiteral("-metadata:s:s:%1").arg(k)
                  << QStringLiteral("language=") + t.language;
        if (t.isDefault)
            *args << QStringLiteral("-disposition:s:%1").arg(k) << QStringLiteral("default");
    }
}

// A segment's soft text tracks come from a cut of their own (see cuecut.h), read as the encode's
// second input in place of the source's tracks and the side-car.
void planCueCut(Plan &p, const QString &outputPath, FfmpegCommand *cmd)
{
    const S &s = p.s;
    if (s.trim != TrimMode::Segment || !p.hasMedia())
        return;
    const double length = segmentDuration(p.media().duration, s.trimStart, s.trimEnd);
    if (!(length > 0))
        return;
    QStringList inputs{p.source.path};
    QList<CueTrack> cut;
    for (SoftTrack &t : p.tracks) {
        if (t.cutCodec.isEmpty())
            continue;
        if (t.input == 1 && inputs.size() == 1)
            inputs << p.sideCar;
        cut.append({t.input, t.stream, t.cutCodec});
        t.input = 1;
        t.stream = int(cut.size()) - 1;
    }
    if (cut.isEmpty())
        return;
    QStringList seek;
    addTrim(s, &seek);
    cmd->cueFile = cueFilePath(outputPath);
    cmd->cueArgs = cueCutArgs(inputs, seek, cut, length, cmd->cueFile);
}

} // namespace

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

QStringList threadArgs(const QString &encoderName, int threads)
{
    const QString n = QString::number(threads);
    QStringList args{QStringLiteral("-threads"), n};
    if (encoderName == QLatin1String("libx265"))
        args << QStringLiteral("-x265-params") << QStringLiteral("pools=") + n;
    else if (encoderName == QLatin1String("libsvtav1"))
        args << QStringLiteral("-svtav1-params") << QStringLiteral("lp=") + n;
    return args;
}

bool needsEvenSize(const QString &encoderName)
{
    return encoderName != QLatin1String("libvpx-vp9") && encoderName != QLatin1String("gif") &&
           encoderName != QLatin1String("copy");
}

QString tenBitPixelFormat(const QString &encoderName)
{
    if (encoderName == QLatin1String("libx265") || encoderName == QLatin1String("libsvtav1") ||
        encoderName == QLatin1String("libvpx-vp9"))
        return QStringLiteral("yuv420p10le");
    if (encoderName.startsWith(QLatin1String("hevc_")))
        return QStringLiteral("p010le");
    return {};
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

FfmpegCommand buildFfmpegCommand(const S &settings, const RowSubtitle &row,
                                 const SourceFile &source, const QString &outputPath,
                                 const MachineSupport &machine)
{
    Plan p(compatibleSettings(settings), row, source, machine);
    const S &s = p.s;
    p.kind = outputKind(s, source);
    p.audio = resolvedAudioCodec(s, source);
    if (p.kind != OutputKind::Audio)
        p.videoEncoder = chooseVideoEncoder(p);
    p.startsAtZero = p.kind != OutputKind::Audio && !p.copiesVideo() && p.hasMedia() &&
                     startsPictureLate(p.media());
    p.sideCar = subtitleFilePath(s.subPath, row);
    if (p.kind == OutputKind::Video && s.subEmbed == SubtitleEmbed::Embedded)
        p.tracks = softTracks(s.container, row, p.sideCar, source.media);

    FfmpegCommand cmd;
    cmd.workDir = QFileInfo(source.path).absolutePath();
    QStringList video;
    if (p.kind != OutputKind::Audio)
        addVideoArgs(p, &video, &cmd);

    QStringList &args = cmd.args;
    args << QStringLiteral("-y") << QStringLiteral("-hide_banner");
    if (p.toneMap && s.opencl && machine.openCl)
        args << openClDeviceArgs();
    // A copied picture can only start at a key frame: seeking the input starts at the one before
    // the start, and output seeking would drop every frame before the next one.
    const bool seekInput = p.copiesVideo();
    // AVI stores no presentation times: copied B-frames need them made, or the output neither
    // muxes in order nor decodes.
    if (seekInput && p.hasMedia() && p.media().formatName == QLatin1String("avi"))
        args << QStringLiteral("-fflags") << QStringLiteral("+genpts");
    if (seekInput)
        addTrim(s, &args);
    const bool readsSideCar = std::any_of(p.tracks.cbegin(), p.tracks.cend(),
                                          [](const SoftTrack &t) { return t.input == 1; });
    if (readsSideCar)
        cmd.subtitleFile = QFileInfo(p.sideCar).absoluteFilePath();
    planCueCut(p, outputPath, &cmd);
    args << QStringLiteral("-i") << source.path;
    if (!cmd.cueFile.isEmpty()) {
        // An encode seeks its output, which then starts at the segment's start: the cut, timed
        // from it, is moved there (exactly, so a cue at its start is not taken for an earlier one).
        if (const QString start = s.trimStart.trimmed(); !seekInput && !start.isEmpty())
            args << QStringLiteral("-itsoffset") << start;
        args << QStringLiteral("-i") << cmd.cueFile;
    } else if (readsSideCar)
        args << QStringLiteral("-i") << p.sideCar;
    if (!seekInput)
        addTrim(s, &args);
    addMaps(p, &args);
    if (p.kind == OutputKind::Audio)
        args << QStringLiteral("-vn");
    args << video;
    addAudioArgs(p, &args);
    addSubtitleTracks(p, &args);
    args << QStringLiteral("-progress") << QStringLiteral("pipe:1") << QStringLiteral("-nostats")
         << outputPath;
    return cmd;
}

} // namespace tovana
