/*
 * Writes the values of a built-in preset over a copy of the settings and returns it. The video
 * presets go through one helper that resets the same group of options, so nothing chosen by an
 * earlier preset lingers in them. GIF then overrides part of that group, while the MP3 preset
 * touches only the extraction and the sound.
 */
#include "core/settings/builtinpresets.h"

namespace tovana {

namespace {

void setVideo(ConversionSettings &s, Container container, VideoCodec vcodec, int crf,
              AudioCodec acodec, AudioBitrate abitrate)
{
    s.container = container;
    s.vcodec = vcodec;
    s.rateMode = RateMode::Quality;
    s.crf = crf;
    // Frame rate and size go back to the source's, or a switch from GIF to another video preset
    // would keep 15 fps and 480 lines.
    s.fps = FrameRate::Original;
    s.resolution = Resolution::Original;
    s.acodec = acodec;
    s.abitrate = abitrate;
    s.extract = ExtractMode::AudioVideo;
}

} // namespace

ConversionSettings withBuiltInPreset(ConversionSettings s, Preset preset)
{
    switch (preset) {
    case Preset::HighQuality:
        setVideo(s, Container::Mp4, VideoCodec::H264, 18, AudioCodec::Aac, AudioBitrate::K256);
        break;
    case Preset::Normal: // the panel's own defaults
        setVideo(s, Container::Mp4, VideoCodec::H264, 23, AudioCodec::Aac, AudioBitrate::K192);
        break;
    case Preset::H265:
        setVideo(s, Container::Mp4, VideoCodec::H265, 26, AudioCodec::Aac, AudioBitrate::K192);
        break;
    case Preset::WebM:
        setVideo(s, Container::WebM, VideoCodec::Vp9, 32, AudioCodec::Opus, AudioBitrate::K128);
        break;
    case Preset::Gif: // no sound, and a frame rate and size that keep the file small
        // The codec and quality values are only the common reset: a GIF output uses no codec
        // choice.
        setVideo(s, Container::Gif, VideoCodec::H264, 23, AudioCodec::Aac, AudioBitrate::K192);
        s.extract = ExtractMode::VideoOnly;
        s.fps = FrameRate::Custom;
        s.fpsEdit = QStringLiteral("15");
        // 480 lines, the width following the picture's shape (854 for 16:9, 270 for a
        // portrait phone clip).
        s.resolution = Resolution::Custom;
        s.resW.clear();
        s.resH = QStringLiteral("480");
        break;
    case Preset::AudioMp3:
        // Container, video codec and size stay as they were, since only sound is written.
        s.extract = ExtractMode::AudioOnly;
        s.acodec = AudioCodec::Mp3;
        s.abitrate = AudioBitrate::K192;
        break;
    case Preset::Custom:
        break;
    }
    return s;
}

} // namespace tovana
