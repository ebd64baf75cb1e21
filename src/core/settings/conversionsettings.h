#pragma once

#include "core/settings/choices.h"

#include <QString>

// The conversion options of a batch as one plain value. Item numbers outside a choice table stand
// for "no item" (a stored snapshot may hold one); texts are kept exactly as typed.
namespace tovana {

enum class RateMode { Quality, Bitrate };
enum class TrimMode { Whole, Segment };
enum class ExtractMode { AudioVideo, VideoOnly, AudioOnly };

inline constexpr int crfMinimum = 0;
inline constexpr int crfMaximum = 51;

struct ConversionSettings {
    // 빠른 설정
    Preset preset = Preset::Normal;
    Container container = Container::Mp4;
    Concurrency concurrent = Concurrency::One;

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
    SubtitleSize subSize = SubtitleSize::S28;
    bool subOutline = true;
    // Placement in numeric-keypad order (1 bottom left .. 9 top right) and margins in pixels of a
    // 1920x1080 reference frame, as the position dialog sets them.
    int subAlign = 2;
    int subMarginV = 36;
    int subMarginL = 0;
    int subMarginR = 0;

    // 필터
    bool fltCrop = false;
    bool fltResize = false;
    bool fltRotate = false;
    bool fltDeinterlace = false;
    bool fltColor = false;

    bool operator==(const ConversionSettings &other) const;
    bool operator!=(const ConversionSettings &other) const { return !(*this == other); }
};

// Encodes running at once (1 to 4; 1 for "no item").
int concurrentFiles(const ConversionSettings &settings);

// Extension of every output of a batch: from the audio codec when only the sound is extracted,
// otherwise from the container.
QString outputExtension(const ConversionSettings &settings);

} // namespace tovana
