/*
 * Decides from probe results alone, without running a tool, whether a batch can leave a source as
 * it is. alreadyInTarget goes through its tests in turn and returns at the first mismatch:
 * container, then cuts and sound layout, then picture and size, then the audio tracks. Its helpers
 * translate codec choices into probe names and gather the settings that alter the picture. A
 * setting that changes the output but is tested nowhere here would let files be skipped that need
 * converting, so a new setting has to be added to these tests.
 */
#include "core/engine/skiprules.h"

#include "core/command/targetsize.h"
#include "core/settings/compat.h"

#include <QFileInfo>

namespace tovana {

namespace {

// ffprobe's codec name of each choice; empty for copy (any will do).
QString probedName(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::H264:
        return QStringLiteral("h264");
    case VideoCodec::H265:
        return QStringLiteral("hevc");
    case VideoCodec::Vp9:
        return QStringLiteral("vp9");
    case VideoCodec::Av1:
        return QStringLiteral("av1");
    case VideoCodec::Copy:
        break;
    }
    return {};
}

// Choices without a case give an empty name. alreadyInTarget deals with Copy and None before
// asking, so for another unnamed choice the empty name matches no named track and the file is
// converted.
QString probedName(AudioCodec codec)
{
    switch (codec) {
    case AudioCodec::Aac:
        return QStringLiteral("aac");
    case AudioCodec::Opus:
        return QStringLiteral("opus");
    case AudioCodec::Mp3:
        return QStringLiteral("mp3");
    case AudioCodec::Mp2:
        return QStringLiteral("mp2");
    case AudioCodec::Ac3:
        return QStringLiteral("ac3");
    case AudioCodec::Flac:
        return QStringLiteral("flac");
    case AudioCodec::Alac:
        return QStringLiteral("alac");
    case AudioCodec::Wma:
        return QStringLiteral("wmav2");
    case AudioCodec::Vorbis:
        return QStringLiteral("vorbis");
    default:
        break;
    }
    return {};
}

// The demuxer ffprobe names for a file of this extension ("mov,mp4,m4a,3gp,3g2,mj2" holds both).
bool formatFits(const QString &formatName, const QString &extension)
{
    // Whole entries of the list are compared, so an entry that merely contains the extension does
    // not fit.
    const QStringList names = formatName.split(QLatin1Char(','));
    // ffprobe calls this container "matroska", so looking for the extension itself would find
    // nothing.
    if (extension == QLatin1String("mkv"))
        return names.contains(QLatin1String("matroska"));
    if (extension == QLatin1String("m4a"))
        return names.contains(QLatin1String("m4a")) || names.contains(QLatin1String("mp4"));
    return names.contains(extension);
}

bool changesPicture(const ConversionSettings &s, const RowSubtitle &row, const SourceFile &source)
{
    // A track of 0 or more burns even with subBurn off, while a subtitle file burns only with
    // subBurn on.
    const bool burns = s.subEmbed == SubtitleEmbed::Off &&
                       ((row.track && *row.track >= 0) ||
                        (s.subBurn && !subtitleFilePath(s.subPath, row).isEmpty()));
    const bool adds =
        s.subEmbed == SubtitleEmbed::Embedded && !subtitleFilePath(s.subPath, row).isEmpty();
    const bool hdr = source.media && isHdr(source.media->video);
    return resizesPicture(s) || s.fps != FrameRate::Original || s.fltCrop || s.fltRotate ||
           s.fltDeinterlace || s.fltColor || burns || adds || (hdr && s.tonemap);
}

} // namespace

bool alreadyInTarget(const ConversionSettings &settings, const RowSubtitle &row,
                     const SourceFile &source, qint64 sourceBytes)
{
    if (!source.media)
        return false;
    const ConversionSettings s = compatibleSettings(settings);
    const MediaInfo &media = *source.media;
    const OutputKind kind = outputKind(s, source);
    const QString extension = outputExtension(s, source);
    if (QFileInfo(source.path).suffix().toLower() != extension ||
        !formatFits(media.formatName, extension))
        return false;
    if (s.trim == TrimMode::Segment || s.achannels != AudioChannels::Original ||
        s.asamplerate != SampleRate::Original)
        return false;
    if (kind == OutputKind::Audio) {
        if (media.hasVideo && s.extract == ExtractMode::AudioOnly)
            return false; // the picture would go
    } else {
        if (!media.hasVideo || changesPicture(s, row, source))
            return false;
        const QString wanted =
            kind == OutputKind::Gif ? QStringLiteral("gif") : probedName(s.vcodec);
        if (!wanted.isEmpty() && media.video.codec != wanted)
            return false;
        // A source of exactly the target size still passes; a target text that cannot be parsed
        // means converting.
        if (s.rateMode == RateMode::TargetSize) {
            const std::optional<qint64> target = parseSizeText(s.targetSize);
            if (!target || sourceBytes > *target)
                return false;
        }
    }
    const AudioCodec audio = resolvedAudioCodec(s, source);
    if (audio == AudioCodec::Copy)
        return true;
    if (audio == AudioCodec::None)
        return media.audio.isEmpty();
    const QString wanted = probedName(audio);
    // One track in another codec is enough to convert the file. A source without audio tracks
    // passes.
    for (const AudioStreamInfo &track : media.audio) {
        if (track.codec != wanted)
            return false;
    }
    return true;
}

} // namespace tovana
