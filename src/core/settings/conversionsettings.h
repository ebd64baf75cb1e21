#pragma once

#include "core/settings/choices.h"

#include <QString>

// The conversion options of a batch as one plain value. Item numbers outside a choice table stand
// for "no item" (a stored snapshot may hold one); texts are kept exactly as typed.
namespace tovana {

// TargetSize: the video bit rate follows from the wanted file size (see targetsize.h).
enum class RateMode { Quality, Bitrate, TargetSize };
enum class TrimMode { Whole, Segment };
enum class ExtractMode { AudioVideo, VideoOnly, AudioOnly };

inline constexpr int crfMinimum = 0;
inline constexpr int crfMaximum = 51;
// The colour correction sliders: percent either way of the picture as it is.
inline constexpr int colorMinimum = -100;
inline constexpr int colorMaximum = 100;

struct ConversionSettings {
    // 빠른 설정
    Preset preset = Preset::Normal;
    Container container = Container::Mp4;
    Concurrency concurrent = Concurrency::Auto;

    // 비디오
    VideoCodec vcodec = VideoCodec::H264;
    VideoEncoder encoder = VideoEncoder::Software;
    Resolution resolution = Resolution::Original;
    QString resW;
    QString resH;
    FrameRate fps = FrameRate::Original;
    QString fpsEdit;
    bool cfr = false;
    Threads threads = Threads::Auto;
    ResizeFilter resizeFilter = ResizeFilter::Auto;
    AspectMode aspectMode = AspectMode::Stretch;
    QString keyint;
    bool tonemap = false;
    bool opencl = false;
    RateMode rateMode = RateMode::Quality;
    int crf = 23;
    QString vbitrate = QStringLiteral("8000");
    QString targetSize = QStringLiteral("25"); // MB; also "25M", "24MiB" (see parseSizeText)

    // 오디오
    AudioCodec acodec = AudioCodec::Aac;
    AudioRateMode arateMode = AudioRateMode::Abr;
    AudioBitrate abitrate = AudioBitrate::K192;
    AudioChannels achannels = AudioChannels::Original;
    SampleRate asamplerate = SampleRate::Original;

    // 자르기·추출
    TrimMode trim = TrimMode::Whole;
    QString trimStart;
    QString trimEnd;
    ExtractMode extract = ExtractMode::AudioVideo;

    // 자막
    SubtitleEmbed subEmbed = SubtitleEmbed::Off;
    bool subBurn = true;
    QString subPath;
    SubtitleFont subFont = SubtitleFont::MalgunGothic;
    QString subFontFamily; // a font picked from those installed; empty: the `subFont` item
    SubtitleSize subSize = SubtitleSize::S28;
    QString subColor = QStringLiteral("#FFFFFF"); // text colour, "#RRGGBB"
    bool subOutline = true;
    // Placement in numeric-keypad order (1 bottom left .. 9 top right) and margins in pixels of a
    // 1920x1080 reference frame, as the position dialog sets them.
    int subAlign = 2;
    int subMarginV = 36;
    int subMarginL = 0;
    int subMarginR = 0;

    // 필터 (the resize box is no setting of its own: it shows whether a size is chosen, see
    // resizesPicture)
    bool fltCrop = false;
    bool fltRotate = false;
    RotateMode rotateMode = RotateMode::Clockwise;
    bool fltDeinterlace = false;
    bool fltColor = false;
    int colorBrightness = 0;
    int colorContrast = 0;
    int colorSaturation = 0;

    // What a batch does with a file beyond converting it
    bool skipIfTarget = false;  // a file already in the chosen formats is not converted
    bool keepIfSmaller = false; // an output not smaller than its source is removed
    bool trashSource = false;   // with keepIfSmaller: a kept output sends its source to the trash

    bool operator==(const ConversionSettings &other) const;
    bool operator!=(const ConversionSettings &other) const { return !(*this == other); }
};

// Encodes running at once (1 to 4; 1 for "no item" and for "자동", which encodeSlots decides).
int concurrentFiles(const ConversionSettings &settings);

// The size the user asks for: "원본 유지" gives 0 x 0; a custom size with one side left empty keeps
// the picture's aspect for the other side (0 there). Sizes are rounded down to even numbers, which
// every encoder and 4:2:0 picture takes.
struct RequestedSize {
    int width = 0;
    int height = 0;
    bool isSet() const { return width > 0 || height > 0; }
};
RequestedSize requestedSize(const ConversionSettings &settings);

// Whether the picture is resized (what "리사이즈 (위 해상도 적용)" shows).
bool resizesPicture(const ConversionSettings &settings);

// "#RRGGBB", in either case.
bool isColourText(const QString &text);

// The font name handed to the subtitle renderer.
QString subtitleFontName(const ConversionSettings &settings);

} // namespace tovana
