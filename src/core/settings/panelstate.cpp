/*
 * Works out from one set of settings which panel controls are enabled, the sentence that explains
 * each disabled one, and the refusals inside the choice lists. panelState first passes the
 * settings through compatibleSettings, then hands the result to separate helpers for video, audio
 * and subtitles, which fill one shared hash keyed by control name. The helpers write different
 * keys, so their order does not matter. Throughout, a reason is a string and an empty string means
 * no objection; firstOf turns an ordered list of them into a control's state.
 */
#include "core/settings/panelstate.h"

#include "core/settings/compat.h"

namespace tovana {

namespace {

using S = ConversionSettings;

// The braces follow ControlState's member order. The item list starts empty; callers that have a
// choice list fill it afterwards.
ControlState off(const QString &reason)
{
    return {false, reason, {}};
}

// Asks refusal about each index in table order, so entry i of the result belongs to item i. Only
// the array's length is used, deduced as N. The callers cast the index to an enum, so enumerators
// must be numbered in the order of their table.
template <typename T, std::size_t N, typename Refusal>
QStringList itemReasons(const T (&)[N], Refusal refusal)
{
    QStringList reasons;
    for (int i = 0; i < int(N); ++i)
        reasons << refusal(i);
    return reasons;
}

// The first reason that applies, or an enabled control.
ControlState firstOf(std::initializer_list<QString> reasons)
{
    // Order matters: the earliest non-empty reason becomes the tool tip, so callers put the
    // broadest one first. For "crf" with a copied video in Bitrate mode, the tip speaks of
    // copying, not of the mode.
    for (const QString &reason : reasons) {
        if (!reason.isEmpty())
            return off(reason);
    }
    return {};
}

void videoStates(const S &s, QHash<QString, ControlState> *states)
{
    // Extracting only audio outranks the container: gif is false then, so a GIF container left in
    // the settings adds no GIF reasons.
    const bool audioOnly = s.extract == ExtractMode::AudioOnly;
    const bool gif = s.container == Container::Gif && !audioOnly;
    // Copy counts only outside GIF. A GIF output is encoded whatever vcodec says, so with Gif and
    // Copy together this stays empty and the size, rate and filter controls remain usable.
    const QString noVideo =
        audioOnly ? QStringLiteral("오디오만 추출할 때는 쓰이지 않습니다.")
        : (!gif && s.vcodec == VideoCodec::Copy)
            ? QStringLiteral("영상을 복사할 때는 다시 인코딩하지 않아 쓰이지 않습니다.")
            : QString();
    const QString gifCodec =
        gif ? QStringLiteral("GIF는 GIF 인코더로 만들어 코덱을 고르지 않습니다.") : QString();

    // noVideo is left out on purpose: it would disable the codec box as soon as Copy is chosen,
    // and no other codec could be picked again.
    ControlState vcodec =
        firstOf({audioOnly ? QStringLiteral("오디오만 추출할 때는 쓰이지 않습니다.") : QString(),
                 gifCodec});
    vcodec.itemReasons = itemReasons(
        videoCodecChoices, [&s](int i) { return videoCodecRefusal(s.container, VideoCodec(i)); });
    states->insert("vcodec", vcodec);
    const bool softwareOnly = s.vcodec == VideoCodec::Vp9 || s.vcodec == VideoCodec::Av1;
    // The first two reasons already cover audio-only and GIF outputs, so noVideo adds just the
    // copied video here.
    states->insert(
        "encoder",
        firstOf({audioOnly ? QStringLiteral("오디오만 추출할 때는 쓰이지 않습니다.") : QString(),
                 gifCodec, noVideo,
                 softwareOnly ? QStringLiteral("VP9와 AV1은 소프트웨어 인코더로 "
                                               "인코딩합니다.")
                              : QString()}));

    for (const char *name :
         {"resolution", "resW", "resH", "fps", "fpsEdit", "cfr", "threads", "tonemap", "fltCrop",
          "fltResize", "fltRotate", "fltDeinterlace", "fltColor"})
        states->insert(name, firstOf({noVideo}));
    states->insert(
        "keyint",
        firstOf({noVideo, gif ? QStringLiteral("GIF에는 키프레임 간격이 없습니다.") : QString()}));

    // The aspect mode asks for more than the resize filter does: both sides must be above 0. With
    // width 1280 and height 0 it is disabled, since the open side follows the source's ratio.
    const RequestedSize size = requestedSize(s);
    const QString noSize = size.isSet() ? QString() : QStringLiteral("해상도를 고르면 쓰입니다.");
    states->insert("resizeFilter", firstOf({noVideo, noSize}));
    states->insert("aspectMode",
                   firstOf({noVideo, noSize,
                            size.width > 0 && size.height > 0
                                ? QString()
                                : QStringLiteral("너비와 높이를 모두 정하면 쓰입니다. 한쪽만 "
                                                 "정하면 원본 비율을 따릅니다.")}));
    states->insert("opencl", firstOf({noVideo, s.tonemap ? QString()
                                                         : QStringLiteral("HDR→SDR 톤매핑을 켜면 "
                                                                          "쓰입니다.")}));

    const QString gifQuality =
        gif ? QStringLiteral("GIF의 화질은 색상표로 정해집니다.") : QString();
    // The mode buttons do not look at rateMode, so another mode can still be picked. The value
    // fields below do, which leaves at most one of targetSize, crf and vbitrate enabled.
    states->insert("modeQuality", firstOf({noVideo, gifQuality}));
    states->insert("modeBitrate", firstOf({noVideo, gifQuality}));
    states->insert("modeTargetSize", firstOf({noVideo, gifQuality}));
    states->insert("targetSize", firstOf({noVideo, gifQuality,
                                          s.rateMode == RateMode::TargetSize
                                              ? QString()
                                              : QStringLiteral("목표 크기를 고르면 쓰입니다.")}));
    states->insert("crf", firstOf({noVideo, gifQuality,
                                   s.rateMode == RateMode::Quality
                                       ? QString()
                                       : QStringLiteral("화질 기준을 고르면 쓰입니다.")}));
    states->insert("vbitrate", firstOf({noVideo, gifQuality,
                                        s.rateMode == RateMode::Bitrate
                                            ? QString()
                                            : QStringLiteral("비트레이트 지정을 고르면 "
                                                             "쓰입니다.")}));

    states->insert("rotateMode",
                   firstOf({noVideo, s.fltRotate ? QString()
                                                 : QStringLiteral("'90도 회전 / 뒤집기'를 켜면 "
                                                                  "쓰입니다.")}));
    // These sliders wait for fltColor, whose own entry above depends on noVideo alone, so the box
    // that unlocks them can be reached.
    for (const char *name : {"colorBrightness", "colorContrast", "colorSaturation"})
        states->insert(name, firstOf({noVideo, s.fltColor ? QString()
                                                          : QStringLiteral("'밝기·대비·채도 "
                                                                           "보정'을 켜면 "
                                                                           "쓰입니다.")}));
}

void audioStates(const S &s, QHash<QString, ControlState> *states)
{
    const bool audioOnly = s.extract == ExtractMode::AudioOnly;
    // audioOnly is tested in both branches because a sound-only output has audio even when the
    // container setting still says GIF.
    const QString noAudio = !audioOnly && s.container == Container::Gif
                                ? QStringLiteral("GIF에는 소리가 없습니다.")
                            : !audioOnly && s.extract == ExtractMode::VideoOnly
                                ? QStringLiteral("영상만 변환할 때는 쓰이지 않습니다.")
                                : QString();
    // As with the video codec, Copy and None must not disable this box, or the choice could not be
    // undone; only noAudio does.
    ControlState acodec = firstOf({noAudio});
    acodec.itemReasons = itemReasons(audioCodecChoices, [&s, audioOnly](int i) {
        // An extracted track is not held to s.container, so the container's refusals are skipped.
        // Only None is refused, as it would leave nothing to extract.
        if (audioOnly)
            return AudioCodec(i) == AudioCodec::None
                       ? QStringLiteral("오디오만 추출할 때는 소리를 뺄 수 없습니다.")
                       : QString();
        return audioCodecRefusal(s.container, AudioCodec(i));
    });
    states->insert("acodec", acodec);

    // From here on the codec that resolvedAudioCodec returns decides, not the item picked in
    // s.acodec.
    const AudioCodec codec = resolvedAudioCodec(s);
    const QString notEncoded = codec == AudioCodec::Copy
                                   ? QStringLiteral("소리를 복사할 때는 다시 인코딩하지 않습니다.")
                               : codec == AudioCodec::None ? QStringLiteral("소리를 넣지 않습니다.")
                                                           : QString();
    // Copy and None already have their sentence in notEncoded, so they are kept out here; any
    // other codec without rate modes counts as lossless.
    const QString lossless = hasRateModes(codec) || !notEncoded.isEmpty()
                                 ? QString()
                                 : QStringLiteral("무손실 코덱에는 비트레이트가 없습니다.");

    ControlState mode = firstOf({noAudio, notEncoded, lossless});
    mode.itemReasons = itemReasons(audioRateModeChoices, [codec](int i) {
        return audioRateModeRefusal(codec, AudioRateMode(i));
    });
    states->insert("arateMode", mode);
    // Which bitrates are taken depends on the sample rate and channels too, so a change to either
    // can alter this list.
    ControlState bitrate = firstOf({noAudio, notEncoded, lossless});
    bitrate.itemReasons = itemReasons(audioBitrateChoices, [&s, codec](int i) {
        return audioBitrateRefusal(codec, AudioBitrate(i), s.asamplerate, s.achannels);
    });
    states->insert("abitrate", bitrate);
    // Channels and sample rate leave out the lossless reason, because a lossless encode still has
    // both.
    ControlState channels = firstOf({noAudio, notEncoded});
    channels.itemReasons = itemReasons(audioChannelsChoices, [codec](int i) {
        return audioChannelsRefusal(codec, AudioChannels(i));
    });
    states->insert("achannels", channels);
    ControlState rate = firstOf({noAudio, notEncoded});
    rate.itemReasons = itemReasons(
        sampleRateChoices, [codec](int i) { return sampleRateRefusal(codec, SampleRate(i)); });
    states->insert("asamplerate", rate);
}

void subtitleStates(const S &s, QHash<QString, ControlState> *states)
{
    const bool audioOnly = s.extract == ExtractMode::AudioOnly;
    const bool gif = s.container == Container::Gif && !audioOnly;
    const QString noPicture =
        audioOnly ? QStringLiteral("오디오만 추출할 때는 자막이 없습니다.") : QString();
    states->insert("subEmbed",
                   firstOf({noPicture, gif ? QStringLiteral("GIF에는 자막 트랙이 없어 영상에 "
                                                            "입힙니다.")
                                           : QString()}));
    // Embedded counts only where a track can be written. Under GIF, soft and copies are both
    // false, so the burn-in controls stay enabled.
    const bool soft = s.subEmbed == SubtitleEmbed::Embedded && !gif;
    const bool copies = !gif && s.vcodec == VideoCodec::Copy;
    // When a subtitle is embedded and the video copied, the embedded reason is given, as its test
    // comes first.
    const QString noBurn =
        soft ? QStringLiteral("내장 자막은 트랙으로 넣어 플레이어가 그립니다.")
        : copies ? QStringLiteral("영상을 복사할 때는 자막을 입힐 수 없습니다. '내장 자막'을 "
                                  "고르면 트랙으로 넣습니다.")
                 : QString();
    for (const char *name :
         {"subBurn", "subFont", "subSize", "subColor", "subOutline", "subPlacement"})
        states->insert(name, firstOf({noPicture, noBurn}));
    // An embedded track still needs its file, so soft lifts noBurn here. Apart from audio-only
    // extraction, only a copied video without embedding disables the path.
    states->insert("subPath", firstOf({noPicture, soft ? QString() : noBurn}));
}

} // namespace

QHash<QString, ControlState> panelState(const S &settings)
{
    // The helpers must all see this adjusted copy, so that the reasons describe the combination
    // compatibleSettings settles on. The caller's settings are left as they are.
    const S s = compatibleSettings(settings);
    QHash<QString, ControlState> states;
    videoStates(s, &states);
    audioStates(s, &states);
    subtitleStates(s, &states);
    const QString wholeFile = s.trim == TrimMode::Segment
                                  ? QString()
                                  : QStringLiteral("'지정 구간만'을 고르면 쓰입니다.");
    states.insert("trimStart", firstOf({wholeFile}));
    states.insert("trimEnd", firstOf({wholeFile}));
    return states;
}

} // namespace tovana
