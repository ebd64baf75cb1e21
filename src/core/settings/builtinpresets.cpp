#include "settings/builtinpresets.h"

namespace tovana {

namespace {

// Item indexes of the panel's combo boxes.
enum Container { Mp4 = 0, WebM = 2, Gif = 4 };
enum VideoCodec { H264 = 0, H265 = 1, Vp9 = 2 };
enum AudioCodec { Aac = 1, Opus = 2, Mp3 = 3 };
enum AudioBitrate { Kbps128 = 3, Kbps192 = 5, Kbps256 = 6 };
constexpr int originalFps = 0;
constexpr int customFps = 6;

QVariantMap videoPreset(int container, int vcodec, int crf, int acodec, int abitrate)
{
    return {{"container", container}, {"vcodec", vcodec}, {"modeQuality", true},  {"crf", crf},
            {"fps", originalFps},     {"acodec", acodec}, {"abitrate", abitrate}, {"exAV", true}};
}

} // namespace

QVariantMap builtInPresetSettings(int presetIndex)
{
    switch (presetIndex) {
    case 0: // MP4 · H.264 고화질
        return videoPreset(Mp4, H264, 18, Aac, Kbps256);
    case 1: // MP4 · H.264 일반(권장): the panel's own defaults
        return videoPreset(Mp4, H264, 23, Aac, Kbps192);
    case 2: // MP4 · H.265 고효율
        return videoPreset(Mp4, H265, 26, Aac, Kbps192);
    case 3: // WebM · VP9
        return videoPreset(WebM, Vp9, 32, Opus, Kbps128);
    case 4: { // GIF 만들기: no sound, and a frame rate that keeps the file small
        QVariantMap gif = videoPreset(Gif, H264, 23, Aac, Kbps192);
        gif.remove(QStringLiteral("exAV"));
        gif.insert(QStringLiteral("exVideoOnly"), true);
        gif.insert(QStringLiteral("fps"), customFps);
        gif.insert(QStringLiteral("fpsEdit"), QStringLiteral("15"));
        return gif;
    }
    case 5: // 오디오만 추출 (MP3)
        return {{"exAudioOnly", true}, {"acodec", Mp3}, {"abitrate", Kbps192}};
    default: // 사용자 지정
        return {};
    }
}

} // namespace tovana
