#pragma once

#include "core/settings/conversionsettings.h"
#include "core/settings/sourcefile.h"

#include <QString>

// What an output can hold, decided from ffmpeg's own refusals (and from what players reject): the
// panel disables what a container or an encoder refuses, and the command line never sends it.
// Every "...Refusal" function says why a choice is refused, or gives an empty text.
namespace tovana {

// What a conversion writes: a video file, an animated GIF, or sound alone (audio-only extraction,
// or a source without a picture).
enum class OutputKind { Video, Gif, Audio };
OutputKind outputKind(const ConversionSettings &settings, const SourceFile &source = {});

QString videoCodecRefusal(Container container, VideoCodec codec);
QString audioCodecRefusal(Container container, AudioCodec codec);

// The codec the sound really gets: "자동" as ffmpeg resolves it for the container (an .m4a when
// only the sound is written), "없음" for a GIF or a video-only output.
AudioCodec resolvedAudioCodec(const ConversionSettings &settings, const SourceFile &source = {});

// Limits of one audio encoder. Sample rates and channels refused here stop ffmpeg at once;
// bit rates refused depend on the sample rate and the channels too.
QString audioRateModeRefusal(AudioCodec codec, AudioRateMode mode);
QString audioChannelsRefusal(AudioCodec codec, AudioChannels channels);
QString sampleRateRefusal(AudioCodec codec, SampleRate rate);
QString audioBitrateRefusal(AudioCodec codec, AudioBitrate bitrate, SampleRate rate,
                            AudioChannels channels);
// Whether the encoder has rate modes at all (lossless codecs have none).
bool hasRateModes(AudioCodec codec);
// The mode the encoder uses for the one asked for: the nearest it has.
AudioRateMode effectiveRateMode(AudioCodec codec, AudioRateMode wanted);

// `settings` with every refused choice replaced by the nearest one taken: a refused video codec
// by the container's first, a refused audio codec by "자동", a refused rate mode, sample rate,
// channel layout or bit rate by the nearest allowed one. Choices that play no part (the audio of
// a GIF, the codec of an audio-only output) stay as they are.
ConversionSettings compatibleSettings(ConversionSettings settings);

// Stream copy depends on the source: a stream the container cannot hold (or, for the video, whose
// display rotation it would lose) is encoded with the container's own codec instead.
bool videoCopyFits(Container container, const VideoStreamInfo &video);
// Whether the picture is copied as it is: copy is chosen, the container holds the source's
// stream, and a segment can start at a key frame (files without an index of them, such as MPEG
// transport streams, cannot seek to one and are encoded instead). Without the probe, as chosen.
bool copiesVideo(const ConversionSettings &settings, const SourceFile &source);
// Why the picture this file's copy asks for is encoded instead ("영상 복사 불가: ..."), said
// before the start; empty when it is copied or no copy is asked for.
QString videoCopyRefusal(const ConversionSettings &settings, const SourceFile &source);
// Why settings that make only a picture ("영상만", GIF) cannot convert a source probed without
// one; empty otherwise. Such a file fails with this instead of becoming a sound file.
QString pictureOnlyRefusal(const ConversionSettings &settings, const SourceFile &source);
bool audioCopyFits(Container container, const QString &codec);
VideoCodec fallbackVideoCodec(Container container);
AudioCodec fallbackAudioCodec(Container container);

// The file type of an output: from the container, or for sound alone from the codec (a copied
// sound from the source's codec; "mka" while that is not known).
QString outputExtension(const ConversionSettings &settings, const SourceFile &source = {});

// What the command line does on its own for these settings, shown under the container; empty
// when it does nothing worth saying.
QString containerNote(const ConversionSettings &settings);

} // namespace tovana
