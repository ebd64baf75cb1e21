#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>

// Every choice list of the conversion settings, once: the item a panel shows, in its order, with
// what the item means to ffmpeg and to the output. The settings value stores item numbers (the
// stored form is the item index), so an enum value is the row of its table.
namespace tovana {

enum class Preset { HighQuality, Normal, H265, WebM, Gif, AudioMp3, Custom };
enum class Container { Mp4, Mkv, WebM, Mov, Gif };
enum class Concurrency { Auto, One, Two, Three, Four };
enum class VideoCodec { H264, H265, Vp9, Av1, Copy };
enum class VideoEncoder { Software, Nvenc, Qsv, Amf };
enum class Resolution { Original, R2160, R1440, R1080, R720, R480, Custom };
enum class FrameRate { Original, F60, F50, F30, F25, F24, Custom };
enum class Threads { Auto, T1, T2, T4, T6, T8, T12, T16 };
enum class ResizeFilter { Auto, Bicubic, Bilinear, Lanczos, Spline, Area, Neighbor };
enum class AspectMode { Stretch, Letterbox, Crop };
enum class AudioCodec { Auto, Aac, Opus, Mp3, Mp2, Ac3, Flac, Alac, Wma, Vorbis, Copy, None };
enum class AudioRateMode { Cbr, Abr, Vbr };
enum class AudioBitrate { Auto, K64, K96, K128, K160, K192, K256, K320, K384, K448, K512 };
enum class AudioChannels { Original, Mono, Stereo, Surround51 };
enum class SampleRate { Original, Hz48000, Hz44100, Hz32000, Hz22050, Hz16000 };
enum class SubtitleEmbed { Off, Embedded };
enum class SubtitleFont { MalgunGothic, NanumGothic, SourceHanSans, NotoSans };
enum class SubtitleSize { S20, S24, S28, S32, S40 };
enum class RotateMode { Clockwise, CounterClockwise, HalfTurn, Mirror };

struct PresetChoice {
    const char *label;
};
inline constexpr PresetChoice presetChoices[] = {
    {"MP4 · H.264 고화질"}, {"MP4 · H.264 일반(권장)"}, {"MP4 · H.265 고효율"}, {"WebM · VP9"},
    {"GIF 만들기"},         {"오디오만 추출 (MP3)"},    {"사용자 지정"}};

struct ContainerChoice {
    const char *label;
    const char *extension;
};
inline constexpr ContainerChoice containerChoices[] = {
    {"MP4", "mp4"}, {"MKV", "mkv"}, {"WebM", "webm"}, {"MOV", "mov"}, {"GIF", "gif"}};

struct ConcurrencyChoice {
    const char *label;
    int files; // encodes running at once; 0: chosen from the machine and the batch
};
inline constexpr ConcurrencyChoice concurrencyChoices[] = {
    {"자동", 0}, {"1개씩 (순차)", 1}, {"2개 동시", 2}, {"3개 동시", 3}, {"4개 동시", 4}};

struct VideoCodecChoice {
    const char *label;
};
inline constexpr VideoCodecChoice videoCodecChoices[] = {
    {"H.264"}, {"H.265"}, {"VP9"}, {"AV1"}, {"복사 (재인코딩 없음)"}};

// The H.264 and H.265 encoders behind each item; VP9, AV1 and copy ignore the item. The software
// item's encoders depend on the platform (see SoftwareEncoders).
struct VideoEncoderChoice {
    const char *label;
    const char *h264;
    const char *hevc;
};
inline constexpr VideoEncoderChoice videoEncoderChoices[] = {
#ifdef Q_OS_WIN
    {"소프트웨어 (OpenH264·SVT)", "", ""},
#else
    {"소프트웨어 (x264·x265)", "", ""},
#endif
    {"NVIDIA NVENC (GPU)", "h264_nvenc", "hevc_nvenc"},
    {"Intel QuickSync (QSV)", "h264_qsv", "hevc_qsv"},
    {"AMD AMF (VCE)", "h264_amf", "hevc_amf"}};

struct ResolutionChoice {
    const char *label;
    int width; // 0 for "원본 유지" and "사용자 지정"
    int height;
};
inline constexpr ResolutionChoice resolutionChoices[] = {
    {"원본 유지", 0, 0},         {"3840 x 2160", 3840, 2160}, {"2560 x 1440", 2560, 1440},
    {"1920 x 1080", 1920, 1080}, {"1280 x 720", 1280, 720},   {"854 x 480", 854, 480},
    {"사용자 지정", 0, 0}};

struct FrameRateChoice {
    const char *label;
    const char *rate; // "-r" value; empty for "원본 유지" and "사용자 지정"
};
inline constexpr FrameRateChoice frameRateChoices[] = {
    {"원본 유지", ""}, {"60", "60"}, {"50", "50"},       {"30", "30"},
    {"25", "25"},      {"24", "24"}, {"사용자 지정", ""}};

struct ThreadsChoice {
    const char *label;
    int threads; // 0: ffmpeg decides
};
inline constexpr ThreadsChoice threadsChoices[] = {{"자동 (모든 코어)", 0},
                                                   {"1", 1},
                                                   {"2", 2},
                                                   {"4", 4},
                                                   {"6", 6},
                                                   {"8", 8},
                                                   {"12", 12},
                                                   {"16", 16}};

struct ResizeFilterChoice {
    const char *label;
    const char *flags; // swscale flags; empty: ffmpeg's default
};
inline constexpr ResizeFilterChoice resizeFilterChoices[] = {{"자동", ""},
                                                             {"Bicubic", "bicubic"},
                                                             {"Bilinear", "bilinear"},
                                                             {"Lanczos", "lanczos"},
                                                             {"Spline", "spline"},
                                                             {"Area (축소 최적)", "area"},
                                                             {"Neighbor (픽셀 유지)", "neighbor"}};

struct AspectModeChoice {
    const char *label;
};
inline constexpr AspectModeChoice aspectModeChoices[] = {
    {"그대로 (늘려 채움)"}, {"레터박스 (검은 여백)"}, {"잘라내기 (크롭)"}};

// `encoder` is empty for "자동" (the container's default) and "없음"; `audioOnlyExtension` is the
// output extension when only the sound is extracted, a file type that holds that codec (an .m4a
// takes neither Opus, MP2, WMA nor Vorbis).
struct AudioCodecChoice {
    const char *label;
    const char *encoder;
    const char *audioOnlyExtension;
};
inline constexpr AudioCodecChoice audioCodecChoices[] = {{"자동 (컨테이너 기본)", "", "m4a"},
                                                         {"AAC", "aac", "m4a"},
                                                         {"Opus", "libopus", "opus"},
                                                         {"MP3", "libmp3lame", "mp3"},
                                                         {"MP2", "mp2", "mp2"},
                                                         {"AC3", "ac3", "ac3"},
                                                         {"FLAC", "flac", "flac"},
                                                         {"ALAC", "alac", "m4a"},
                                                         {"WMA", "wmav2", "wma"},
                                                         {"Vorbis", "libvorbis", "ogg"},
                                                         {"복사 (재인코딩 없음)", "copy", "m4a"},
                                                         {"없음 (무음)", "", "m4a"}};

struct AudioRateModeChoice {
    const char *label;
};
inline constexpr AudioRateModeChoice audioRateModeChoices[] = {
    {"CBR (고정)"}, {"ABR (평균)"}, {"VBR (가변 품질)"}};

struct AudioBitrateChoice {
    const char *label;
    int kbps; // 0: the encoder's default
};
inline constexpr AudioBitrateChoice audioBitrateChoices[] = {
    {"자동", 0},       {"64 kbps", 64},   {"96 kbps", 96},   {"128 kbps", 128},
    {"160 kbps", 160}, {"192 kbps", 192}, {"256 kbps", 256}, {"320 kbps", 320},
    {"384 kbps", 384}, {"448 kbps", 448}, {"512 kbps", 512}};

struct AudioChannelsChoice {
    const char *label;
    int channels; // 0: as the source
};
inline constexpr AudioChannelsChoice audioChannelsChoices[] = {
    {"원본 유지", 0}, {"모노", 1}, {"스테레오", 2}, {"5.1 채널", 6}};

struct SampleRateChoice {
    const char *label;
    int hertz; // 0: as the source
};
inline constexpr SampleRateChoice sampleRateChoices[] = {{"원본 유지", 0},    {"48000 Hz", 48000},
                                                         {"44100 Hz", 44100}, {"32000 Hz", 32000},
                                                         {"22050 Hz", 22050}, {"16000 Hz", 16000}};

struct SubtitleEmbedChoice {
    const char *label;
};
inline constexpr SubtitleEmbedChoice subtitleEmbedChoices[] = {
    {"사용 안 함"}, {"내장 자막 — 파일 추가 후 언어 선택"}};

struct SubtitleFontChoice {
    const char *label; // also the font name handed to the subtitle renderer
};
inline constexpr SubtitleFontChoice subtitleFontChoices[] = {
    {"맑은 고딕"}, {"나눔고딕"}, {"본고딕"}, {"Noto Sans"}};

struct SubtitleSizeChoice {
    const char *label; // also the font size
};
inline constexpr SubtitleSizeChoice subtitleSizeChoices[] = {
    {"20"}, {"24"}, {"28"}, {"32"}, {"40"}};

// The font the first `subtitleFontChoices` item stands for where that font is not at home: the
// Korean font the set-up installs.
#ifdef Q_OS_WIN
inline constexpr const char defaultSubtitleFont[] = "맑은 고딕";
#else
inline constexpr const char defaultSubtitleFont[] = "Noto Sans CJK KR";
#endif

// Turning or flipping the picture as it is shown (after the source's own display rotation).
struct RotateModeChoice {
    const char *label;
    const char *filter;
};
inline constexpr RotateModeChoice rotateModeChoices[] = {{"90° 시계 방향", "transpose=clock"},
                                                         {"90° 반시계 방향", "transpose=cclock"},
                                                         {"180°", "hflip,vflip"},
                                                         {"좌우 뒤집기", "hflip"}};

// The entry of `table` at the item number `value`, or null for a number outside it (a combo box
// with no current item).
template <typename T, std::size_t N, typename E> const T *choiceAt(const T (&table)[N], E value)
{
    const auto index = static_cast<long long>(value);
    return index >= 0 && index < static_cast<long long>(N) ? &table[index] : nullptr;
}

template <typename T, std::size_t N> constexpr int choiceCount(const T (&)[N])
{
    return int(N);
}

// The item texts of a table, in order.
template <typename T, std::size_t N> QStringList choiceLabels(const T (&table)[N])
{
    QStringList labels;
    for (const T &entry : table)
        labels << QString::fromUtf8(entry.label);
    return labels;
}

// The item text at `value`, empty outside the table.
template <typename T, std::size_t N, typename E> QString choiceLabel(const T (&table)[N], E value)
{
    const T *entry = choiceAt(table, value);
    return entry ? QString::fromUtf8(entry->label) : QString();
}

} // namespace tovana
