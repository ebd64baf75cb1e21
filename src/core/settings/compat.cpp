/*
 * Decides which settings can go together and what a given source will really become. Two tables
 * say what a container holds when encoding, and two lists say which source codecs it takes as a
 * copy. The refusal functions return a message for the user, or an empty string when nothing
 * stands in the way, and compatibleSettings uses them as tests to repair a whole settings value.
 * Decisions that need the probed file, such as copying or the extension of copied sound, take the
 * source as well. outputKind comes first in most of these paths, because sound-only and GIF
 * outputs follow other rules than video.
 */
#include "core/settings/compat.h"

#include <QStringList>
#include <algorithm>

namespace tovana {

namespace {

using S = ConversionSettings;

// Container values serve directly as row numbers in the tables below, so these four must stay
// first in the enum and in this order.
constexpr int videoContainers = 4; // MP4, MKV, WebM, MOV; a GIF takes no codec choice

// What each container holds, measured with ffmpeg 5.1: a 0 is a refusal of ffmpeg's muxer (or a
// file players misread: MP2 in MP4 reads back as MP3, Vorbis in MP4 gets a private tag, WMA in
// MOV cannot be decoded).
constexpr bool videoHolds[videoContainers][choiceCount(videoCodecChoices)] = {
    // H.264 H.265 VP9 AV1 copy
    {1, 1, 1, 1, 1}, // MP4
    {1, 1, 1, 1, 1}, // MKV
    {0, 0, 1, 1, 1}, // WebM
    {1, 1, 0, 0, 1}, // MOV
};
// Columns follow the order of AudioCodec. The columns for auto and none are 1 in every row, so
// resetting a refused codec to auto always gives an accepted one.
constexpr bool audioHolds[videoContainers][choiceCount(audioCodecChoices)] = {
    // auto AAC Opus MP3 MP2 AC3 FLAC ALAC WMA Vorbis copy none
    {1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 1}, // MP4
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, // MKV
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1}, // WebM
    {1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1}, // MOV
};

// Source codecs each container takes as they are (MKV takes every one).
const QStringList videoCopies[videoContainers] = {
    {"h264", "hevc", "vp9", "av1", "mpeg4", "mjpeg", "mpeg2video", "mpeg1video"},
    {},
    {"vp8", "vp9", "av1"},
    {"h264", "hevc", "prores", "mpeg4", "mjpeg", "mpeg2video", "mpeg1video"}};
// The empty MKV row is not a refusal: audioCopyFits accepts MKV before it looks here. PCM in MOV
// is also handled there, by its name prefix.
const QStringList audioCopies[videoContainers] = {{"aac", "mp3", "opus", "ac3", "alac"},
                                                  {},
                                                  {"opus", "vorbis"},
                                                  {"aac", "mp3", "mp2", "ac3", "alac"}};

// Gives -1 for GIF and for numbers outside the list, so callers must test the row before indexing
// a table with it.
int containerRow(Container c)
{
    const int row = int(c);
    return row >= 0 && row < videoContainers ? row : -1;
}

QString label(Container c)
{
    return choiceLabel(containerChoices, c);
}

QString label(AudioCodec c)
{
    return choiceLabel(audioCodecChoices, c);
}

// Names the containers whose row has a 1 in this column, for the hint in a refusal: VP9 gives
// "MP4·MKV·WebM".
template <std::size_t N> QString holdersOf(const bool (&table)[videoContainers][N], int column)
{
    QStringList holders;
    for (int row = 0; row < videoContainers; ++row) {
        if (table[row][column])
            holders << label(Container(row));
    }
    return holders.join(QStringLiteral("·"));
}

// An empty result means no objection, which also covers GIF and any container or codec number
// outside the table. H.264 in WebM finds a 0 and gives a message naming MP4, MKV and MOV as
// alternatives.
template <std::size_t N>
QString refusalIn(const bool (&table)[videoContainers][N], Container container, int column,
                  const QString &what)
{
    const int row = containerRow(container);
    if (row < 0 || column < 0 || column >= int(N) || table[row][column])
        return {};
    return QStringLiteral("%1에는 %2 담을 수 없습니다 (%3에는 담을 수 있습니다).")
        .arg(label(container), what, holdersOf(table, column));
}

// Auto and numbers outside the list both give 0, which passes every upper limit in
// audioBitrateRefusal.
int kbpsOf(AudioBitrate bitrate)
{
    const AudioBitrateChoice *choice = choiceAt(audioBitrateChoices, bitrate);
    return choice ? choice->kbps : 0;
}

// Original is not counted as low, since the source's real rate is not known here.
bool lowSampleRate(SampleRate rate)
{
    return rate == SampleRate::Hz22050 || rate == SampleRate::Hz16000;
}

// Picks a file type for sound that is copied unchanged, by the codec name of the source. Names not
// in the list, such as other PCM forms, fall through to Matroska.
QString audioExtensionOfSource(const QString &codec)
{
    static const QList<std::pair<const char *, const char *>> extensions = {
        {"aac", "m4a"},       {"alac", "m4a"},      {"ac3", "ac3"},       {"mp3", "mp3"},
        {"flac", "flac"},     {"opus", "opus"},     {"vorbis", "ogg"},    {"wmav1", "wma"},
        {"wmav2", "wma"},     {"mp2", "mp2"},       {"pcm_s16le", "wav"}, {"pcm_s24le", "wav"},
        {"pcm_s32le", "wav"}, {"pcm_f32le", "wav"}, {"pcm_u8", "wav"}};
    for (const auto &[name, extension] : extensions) {
        if (codec == QLatin1String(name))
            return QLatin1String(extension);
    }
    return QStringLiteral("mka"); // Matroska holds any sound
}

} // namespace

// Sound is tested before the container, so extracting audio with GIF selected still gives an audio
// file.
OutputKind outputKind(const S &s, const SourceFile &source)
{
    if (s.extract == ExtractMode::AudioOnly || isAudioSource(source))
        return OutputKind::Audio;
    return s.container == Container::Gif ? OutputKind::Gif : OutputKind::Video;
}

QString videoCodecRefusal(Container container, VideoCodec codec)
{
    return refusalIn(videoHolds, container, int(codec),
                     choiceLabel(videoCodecChoices, codec) + QStringLiteral(" 영상을"));
}

QString audioCodecRefusal(Container container, AudioCodec codec)
{
    return refusalIn(audioHolds, container, int(codec), label(codec) + QStringLiteral(" 오디오를"));
}

// Turns auto into a real codec and gives None when the output carries no sound. Copy passes
// through unchanged; whether the source's sound fits is a separate question for audioCopyFits.
AudioCodec resolvedAudioCodec(const S &s, const SourceFile &source)
{
    const OutputKind kind = outputKind(s, source);
    if (kind == OutputKind::Gif)
        return AudioCodec::None;
    if (kind == OutputKind::Video && s.extract == ExtractMode::VideoOnly)
        return AudioCodec::None;
    // Sound alone always has sound: "없음" there means the container's default as well.
    if (s.acodec != AudioCodec::Auto &&
        !(kind == OutputKind::Audio && s.acodec == AudioCodec::None))
        return s.acodec;
    // The container plays no part when only sound is written: auto is AAC even with WebM selected,
    // matching the m4a extension of that codec.
    if (kind == OutputKind::Audio)
        return AudioCodec::Aac;
    switch (s.container) {
    case Container::Mkv:
        return AudioCodec::Vorbis;
    case Container::WebM:
        return AudioCodec::Opus;
    default:
        return AudioCodec::Aac;
    }
}

// Codecs that are not listed, among them MP3 and Opus, accept every mode. FLAC and ALAC refuse all
// three, so ask hasRateModes first when looking for a usable one.
QString audioRateModeRefusal(AudioCodec codec, AudioRateMode mode)
{
    switch (codec) {
    case AudioCodec::Aac:
        return mode == AudioRateMode::Abr
                   ? QString()
                   : QStringLiteral("AAC 인코더는 평균 비트레이트(ABR)로만 인코딩합니다.");
    case AudioCodec::Vorbis:
        return mode == AudioRateMode::Vbr
                   ? QString()
                   : QStringLiteral("Vorbis는 가변 품질(VBR)로만 인코딩합니다. 비트레이트로 "
                                    "품질을 고릅니다.");
    case AudioCodec::Mp2:
    case AudioCodec::Ac3:
    case AudioCodec::Wma:
        return mode == AudioRateMode::Cbr
                   ? QString()
                   : QStringLiteral("%1는 고정 비트레이트(CBR)만 됩니다.").arg(label(codec));
    case AudioCodec::Flac:
    case AudioCodec::Alac:
        return QStringLiteral("무손실 코덱에는 비트레이트 방식이 없습니다.");
    default:
        return {};
    }
}

bool hasRateModes(AudioCodec codec)
{
    return codec != AudioCodec::Flac && codec != AudioCodec::Alac;
}

// Tries the wanted mode first, then ABR, CBR and VBR, and takes the first one the codec accepts.
// AAC with CBR becomes ABR, MP2 with VBR becomes CBR, and Vorbis with CBR ends at VBR. A lossless
// codec accepts none, so the wanted mode comes back unchanged.
AudioRateMode effectiveRateMode(AudioCodec codec, AudioRateMode wanted)
{
    for (AudioRateMode mode :
         {wanted, AudioRateMode::Abr, AudioRateMode::Cbr, AudioRateMode::Vbr}) {
        if (choiceAt(audioRateModeChoices, mode) && audioRateModeRefusal(codec, mode).isEmpty())
            return mode;
    }
    return wanted;
}

QString audioChannelsRefusal(AudioCodec codec, AudioChannels channels)
{
    const bool stereoAtMost =
        codec == AudioCodec::Mp3 || codec == AudioCodec::Mp2 || codec == AudioCodec::Wma;
    if (stereoAtMost && channels == AudioChannels::Surround51)
        return QStringLiteral("%1는 스테레오까지만 됩니다.").arg(label(codec));
    return {};
}

QString sampleRateRefusal(AudioCodec codec, SampleRate rate)
{
    // The table lookup keeps a number outside the list from being refused, as it stands for no
    // rate at all.
    if (codec == AudioCodec::Opus && rate != SampleRate::Original && rate != SampleRate::Hz48000 &&
        rate != SampleRate::Hz16000 && choiceAt(sampleRateChoices, rate))
        return QStringLiteral("Opus는 48000 Hz와 16000 Hz만 됩니다. 원본 유지를 고르면 맞게 "
                              "바꿔 인코딩합니다.");
    if (codec == AudioCodec::Ac3 && lowSampleRate(rate))
        return QStringLiteral("AC3는 32000 Hz 이상만 됩니다.");
    return {};
}

// Limits depend on the sample rate and channels as well as the codec, so settle those two before
// asking. The general MP2 limit is tested first: 448 kbps at 22050 Hz reports the 384 limit, while
// 192 kbps there reports the 160 one.
QString audioBitrateRefusal(AudioCodec codec, AudioBitrate bitrate, SampleRate rate,
                            AudioChannels channels)
{
    const int kbps = kbpsOf(bitrate);
    if (codec == AudioCodec::Mp3 && kbps > 320)
        return QStringLiteral("MP3는 320 kbps까지만 됩니다.");
    if (codec == AudioCodec::Mp2 && kbps > 384)
        return QStringLiteral("MP2는 384 kbps까지만 됩니다.");
    if (codec == AudioCodec::Mp2 && lowSampleRate(rate) && kbps > 160)
        return QStringLiteral("MP2는 22050 Hz 이하에서 160 kbps까지만 됩니다.");
    if (codec == AudioCodec::Opus && channels == AudioChannels::Mono && kbps > 256)
        return QStringLiteral("Opus 모노는 256 kbps까지만 됩니다.");
    return {};
}

// Repairs settings without a source, in an order that matters: codecs first, as the later limits
// depend on them, then channels and sample rate, and the bitrate last because its limits depend on
// both.
ConversionSettings compatibleSettings(S s)
{
    const OutputKind kind = outputKind(s);
    if (kind == OutputKind::Video) {
        // H.264 is preferred and the container's fallback is used only where H.264 is refused too.
        // VP9 in MOV becomes H.264, while H.265 in WebM becomes VP9.
        if (!videoCodecRefusal(s.container, s.vcodec).isEmpty())
            s.vcodec = videoCodecRefusal(s.container, VideoCodec::H264).isEmpty()
                           ? VideoCodec::H264
                           : fallbackVideoCodec(s.container);
        // A refused sound codec does not matter when only the picture is written, so the user's
        // choice is kept.
        if (s.extract != ExtractMode::VideoOnly &&
            !audioCodecRefusal(s.container, s.acodec).isEmpty())
            s.acodec = AudioCodec::Auto;
    }
    if (kind == OutputKind::Audio && s.acodec == AudioCodec::None)
        s.acodec = AudioCodec::Auto;

    // The limits are checked against what auto stands for, but the stored choice stays auto. With
    // WebM and auto the codec is Opus, so 44100 Hz is raised to 48000 Hz.
    const AudioCodec codec = resolvedAudioCodec(s);
    // Nothing is encoded in these cases, so the remaining sound options are left as chosen.
    if (codec == AudioCodec::None || codec == AudioCodec::Copy)
        return s;
    if (hasRateModes(codec))
        s.arateMode = effectiveRateMode(codec, s.arateMode);
    if (!audioChannelsRefusal(codec, s.achannels).isEmpty())
        s.achannels = AudioChannels::Stereo;
    // No codec refuses 48000 Hz in sampleRateRefusal, so this value needs no second check.
    if (!sampleRateRefusal(codec, s.asamplerate).isEmpty())
        s.asamplerate = SampleRate::Hz48000;
    // Steps down the bitrate list until the codec accepts. MP2 at 22050 Hz goes from 512 through
    // 448, 384, 320, 256 and 192 to 160 kbps. The loop must end, since auto at index 0 has no
    // bitrate to refuse.
    while (int(s.abitrate) > 0 &&
           !audioBitrateRefusal(codec, s.abitrate, s.asamplerate, s.achannels).isEmpty())
        s.abitrate = AudioBitrate(int(s.abitrate) - 1);
    return s;
}

bool videoCopyFits(Container container, const VideoStreamInfo &video)
{
    const int row = containerRow(container);
    if (row < 0)
        return false;
    // The Matroska muxer of ffmpeg 5.1 writes no display rotation: a copied phone clip would
    // come out sideways.
    const bool keepsRotation = container == Container::Mp4 || container == Container::Mov;
    // Rotation is tested before the codec, so even MKV, which takes every codec, refuses a rotated
    // clip.
    if (video.rotation != 0 && !keepsRotation)
        return false;
    return container == Container::Mkv || videoCopies[row].contains(video.codec);
}

// Explains why a requested video copy will be encoded instead. An empty result also covers
// settings that ask for no copy and sources without probed video, so it does not by itself mean
// the video is copied; copiesVideo checks the request first.
QString videoCopyRefusal(const S &s, const SourceFile &source)
{
    if (outputKind(s, source) != OutputKind::Video || s.vcodec != VideoCodec::Copy ||
        !source.media || !source.media->hasVideo)
        return {};
    const VideoStreamInfo &video = source.media->video;
    const QString encoded = choiceLabel(videoCodecChoices, fallbackVideoCodec(s.container));
    static const QStringList withoutKeyFrameIndex = {"mpegts", "mpeg", "mpegvideo", "h264", "hevc"};
    // A segment with both fields blank is the whole file and does not count as trimmed.
    const bool trimmed = s.trim == TrimMode::Segment &&
                         !(s.trimStart.trimmed().isEmpty() && s.trimEnd.trimmed().isEmpty());
    if (trimmed && withoutKeyFrameIndex.contains(source.media->formatName))
        return QStringLiteral("영상 복사 불가: 키프레임 색인이 없는 파일이라 구간을 복사할 수 "
                              "없어 %1로 인코딩합니다.")
            .arg(encoded);
    if (videoCopyFits(s.container, video))
        return {};
    // MP4 keeps rotation, so this asks whether the codec could be copied there. A rotated h264
    // clip going to MKV gets this message, which points to a container that would copy it.
    if (video.rotation != 0 && videoCopyFits(Container::Mp4, video))
        return QStringLiteral(
                   "영상 복사 불가: %1에는 회전 정보를 담을 수 없어 복사하면 옆으로 누운 "
                   "영상이 됩니다. %2로 인코딩합니다 (MP4나 MOV로 고르면 그대로 "
                   "복사합니다).")
            .arg(label(s.container), encoded);
    return QStringLiteral("영상 복사 불가: %1 영상은 %2에 담을 수 없어 %3로 인코딩합니다.")
        .arg(codecDisplayName(video.codec), label(s.container), encoded);
}

// While a source is not yet probed there is nothing to refuse, so a requested copy is answered
// with true.
bool copiesVideo(const S &s, const SourceFile &source)
{
    if (outputKind(s, source) != OutputKind::Video || s.vcodec != VideoCodec::Copy)
        return false;
    return videoCopyRefusal(s, source).isEmpty();
}

// Reports settings that leave nothing to make from a source without a picture. It stays silent
// until the source is probed, and the picture-only case is tested first, so it gives the message
// even when GIF is selected.
QString pictureOnlyRefusal(const S &s, const SourceFile &source)
{
    if (!source.media || source.media->hasVideo || s.extract == ExtractMode::AudioOnly)
        return {};
    if (s.extract == ExtractMode::VideoOnly)
        return QStringLiteral("소리만 있는 파일이라 '영상만' 설정으로 만들 것이 없습니다.");
    if (s.container == Container::Gif)
        return QStringLiteral("소리만 있는 파일로는 GIF를 만들 수 없습니다.");
    return {};
}

bool audioCopyFits(Container container, const QString &codec)
{
    const int row = containerRow(container);
    if (row < 0)
        return false;
    // Any PCM form fits MOV, so the prefix is matched in place of listing the names.
    if (container == Container::Mov && codec.startsWith(QLatin1String("pcm_")))
        return true;
    return container == Container::Mkv || audioCopies[row].contains(codec);
}

VideoCodec fallbackVideoCodec(Container container)
{
    return container == Container::WebM ? VideoCodec::Vp9 : VideoCodec::H264;
}

// Stands in for sound that cannot be copied, which is not the same as auto: for MKV auto resolves
// to Vorbis, while this gives AAC.
AudioCodec fallbackAudioCodec(Container container)
{
    return container == Container::WebM ? AudioCodec::Opus : AudioCodec::Aac;
}

QString outputExtension(const S &settings, const SourceFile &source)
{
    switch (outputKind(settings, source)) {
    case OutputKind::Gif:
        return QStringLiteral("gif");
    case OutputKind::Audio: {
        const AudioCodec codec = resolvedAudioCodec(settings, source);
        if (codec == AudioCodec::Copy) {
            // The extension follows the first sound stream. The empty check must come before
            // first(), and a source that is unprobed or has no sound gets mka.
            const bool known = source.media && !source.media->audio.isEmpty();
            return known ? audioExtensionOfSource(source.media->audio.first().codec)
                         : QStringLiteral("mka");
        }
        const AudioCodecChoice *choice = choiceAt(audioCodecChoices, codec);
        return QString::fromLatin1(choice ? choice->audioOnlyExtension : "m4a");
    }
    case OutputKind::Video:
        break;
    }
    // A container outside the list writes the first one.
    const ContainerChoice *container = choiceAt(containerChoices, settings.container);
    return QString::fromLatin1(container ? container->extension : containerChoices[0].extension);
}

// Describes the settings after compatibleSettings has repaired them, so a refused codec is never
// mentioned. Sound extraction returns before the GIF test, in the same order as outputKind.
QString containerNote(const S &settings)
{
    const S s = compatibleSettings(settings);
    QStringList lines;
    if (s.extract == ExtractMode::AudioOnly) {
        lines << (s.acodec == AudioCodec::Copy
                      ? QStringLiteral("오디오만 추출: 파일 형식은 원본 소리의 코덱을 따릅니다.")
                      : QStringLiteral("오디오만 추출: .%1 파일로 만듭니다.")
                            .arg(outputExtension(s)));
        return lines.join(QLatin1Char('\n'));
    }
    if (s.container == Container::Gif)
        return QStringLiteral("GIF: 소리 없이 GIF 인코더로 만들며, 코덱과 화질 설정은 쓰이지 "
                              "않습니다.");
    const int row = containerRow(s.container);
    if (row < 0)
        return {};
    if (s.vcodec == VideoCodec::Copy) {
        // The two containers for which videoCopyFits turns down a rotated clip; keep both places
        // in step.
        const bool losesRotation = s.container == Container::Mkv || s.container == Container::WebM;
        lines << QStringLiteral("영상 복사: %1에 담을 수 없는 원본%2은 %3로 다시 인코딩합니다.")
                     .arg(label(s.container),
                          losesRotation ? QStringLiteral("과 회전 정보가 있는 세로 영상")
                                        : QString(),
                          choiceLabel(videoCodecChoices, fallbackVideoCodec(s.container)));
    }
    if (s.extract != ExtractMode::VideoOnly) {
        // MKV gets no warning because audioCopyFits accepts every source codec for it.
        if (s.acodec == AudioCodec::Copy && s.container != Container::Mkv)
            lines << QStringLiteral("소리 복사: %1에 담을 수 없는 원본 소리는 %2로 다시 "
                                    "인코딩합니다.")
                         .arg(label(s.container), label(fallbackAudioCodec(s.container)));
        if (s.acodec == AudioCodec::Auto)
            lines << QStringLiteral("오디오 '자동'은 %1로 인코딩합니다.")
                         .arg(label(resolvedAudioCodec(s)));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace tovana
