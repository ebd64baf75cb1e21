/*
 * Turns ffprobe's JSON into a MediaInfo and words its values for display. parseMediaInfo walks the
 * streams once and hands each to a helper for its type, while small converters read numbers,
 * rates, rotation and lengths, with 0 standing for anything missing or unreadable. The text
 * functions work only on the finished structure and show "-" where a value is unknown. Callers
 * therefore test for values above 0 rather than for an error.
 */
#include "core/media/mediainfo.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <climits>
#include <cmath>

namespace tovana {

namespace {

// ffprobe writes numbers of the format and streams as JSON strings ("12.345000").
double numberOf(const QJsonValue &value)
{
    // Real JSON numbers are taken as they are; text goes through a conversion in which "N/A", an
    // empty string, "inf" and "nan" all end as 0.
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double d = value.toString().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

// A count ffprobe gives as a number or a text, its fraction dropped; 0 when an int cannot hold it.
int countOf(const QJsonValue &value)
{
    const double d = numberOf(value);
    return d >= INT_MIN && d <= INT_MAX ? int(d) : 0;
}

int rotationOf(const QJsonObject &stream)
{
    // Newer ffprobe reports a display matrix in the side data, older ones a "rotate" tag; the
    // matrix angle is counter-clockwise, the tag clockwise.
    double degrees = 0;
    bool found = false;
    // If several side data entries carry a rotation, the last one counts. A matrix angle of 0 also
    // counts as found and keeps the tag from being read.
    for (const QJsonValue &side : stream.value("side_data_list").toArray()) {
        const QJsonObject data = side.toObject();
        if (data.contains("rotation")) {
            degrees = numberOf(data.value("rotation"));
            found = true;
        }
    }
    if (!found) {
        const QJsonValue tag = stream.value("tags").toObject().value("rotate");
        if (tag.isUndefined())
            return 0;
        // The sign is turned so that both sources count the same way round: a tag of 90 and a
        // matrix angle of -90 give the same result.
        degrees = -numberOf(tag);
    }
    // Rounds to the nearest quarter turn and brings it into 0, 90, 180 or 270. For -90 the quarter
    // is -1, (-1 + 4) % 4 is 3, and the result is 270; adding 4 is needed because % keeps the
    // negative sign.
    const int quarter = int(std::lround(degrees / 90.0));
    return ((quarter % 4) + 4) % 4 * 90;
}

// A rate as ffprobe gives it ("30000/1001"); 0 for "0/0" and the like.
double rateOf(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return numberOf(text);
    // "30000/1001" gives about 29.97. A denominator of 0 is ruled out before dividing.
    const double num = numberOf(text.left(slash));
    const double den = numberOf(text.mid(slash + 1));
    return den > 0 && num > 0 ? num / den : 0.0;
}

// The stream's own length: its "duration", else from the "DURATION" tag Matroska writers leave
// ("00:00:03.040000000"), which is where the stream ends.
double streamDurationOf(const QJsonObject &stream)
{
    if (const double d = numberOf(stream.value("duration")); d > 0)
        return d;
    const QJsonObject tags = stream.value("tags").toObject();
    const QStringList parts = tags.value("DURATION").toString().split(QLatin1Char(':'));
    // A missing tag splits into a single empty part, so it ends here as well.
    if (parts.size() != 3)
        return 0;
    const double end =
        numberOf(parts.at(0)) * 3600 + numberOf(parts.at(1)) * 60 + numberOf(parts.at(2));
    // The tag tells where the stream ends, so its start is taken off: an end of 3.04 s with a
    // start of 0.04 s is a length of 3 s.
    const double d = end - numberOf(stream.value("start_time"));
    return d > 0 ? d : 0.0;
}

// The counter numbers subtitle streams alone, as ffmpeg's "0:s:N" does, while streamIndex is the
// position among all streams. The label joins what is known, for example "eng (Signs) · ass", with
// "und" for a missing language.
SubtitleStream subtitleOf(const QJsonObject &stream, int counter)
{
    const QJsonObject tags = stream.value("tags").toObject();
    SubtitleStream s;
    s.index = counter;
    s.streamIndex = stream.value("index").toInt();
    s.codec = stream.value("codec_name").toString();
    s.language = tags.value("language").toString();
    QString label = s.language.isEmpty() ? QStringLiteral("und") : s.language;
    const QString title = tags.value("title").toString();
    if (!title.isEmpty())
        label += QStringLiteral(" (%1)").arg(title);
    if (!s.codec.isEmpty())
        label += QStringLiteral(" · %1").arg(s.codec);
    s.label = label;
    return s;
}

VideoStreamInfo videoOf(const QJsonObject &stream)
{
    VideoStreamInfo v;
    v.streamIndex = stream.value("index").toInt();
    v.codec = stream.value("codec_name").toString();
    v.width = stream.value("width").toInt();
    v.height = stream.value("height").toInt();
    v.pixelFormat = stream.value("pix_fmt").toString();
    v.fieldOrder = stream.value("field_order").toString();
    v.colorTransfer = stream.value("color_transfer").toString();
    v.colorPrimaries = stream.value("color_primaries").toString();
    v.colorSpace = stream.value("color_space").toString();
    v.sampleAspect = stream.value("sample_aspect_ratio").toString();
    v.rotation = rotationOf(stream);
    // The average rate comes first; r_frame_rate steps in when the average is "0/0" or missing.
    v.frameRate = rateOf(stream.value("avg_frame_rate").toString());
    if (v.frameRate <= 0)
        v.frameRate = rateOf(stream.value("r_frame_rate").toString());
    v.startTime = numberOf(stream.value("start_time"));
    v.duration = streamDurationOf(stream);
    return v;
}

} // namespace

// Returns false only when the text is not a JSON object, and then leaves *info untouched.
// Otherwise *info is reset first, so nothing of an earlier probe remains, and even an object
// without streams gives true.
bool parseMediaInfo(const QByteArray &json, MediaInfo *info)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    *info = MediaInfo();
    info->duration = numberOf(root.value("format").toObject().value("duration"));
    info->formatName = root.value("format").toObject().value("format_name").toString();
    int subtitleCounter = 0;
    for (const QJsonValue &value : root.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value("codec_type").toString();
        if (type == QLatin1String("video")) {
            // Cover art is listed as a video stream; without this test a music file with a picture
            // would count as a video.
            const bool coverArt =
                stream.value("disposition").toObject().value("attached_pic").toInt() == 1;
            // The first real video stream wins and later ones are ignored.
            if (!coverArt && !info->hasVideo) {
                info->hasVideo = true;
                info->video = videoOf(stream);
            }
        } else if (type == QLatin1String("audio")) {
            // The values are matched to the fields by position, so their order must follow the
            // declaration of the audio stream type.
            info->audio.append(
                {stream.value("codec_name").toString(), stream.value("channels").toInt(),
                 countOf(stream.value("sample_rate")),
                 stream.value("tags").toObject().value("language").toString(),
                 stream.value("index").toInt(), stream.value("channel_layout").toString(),
                 numberOf(stream.value("start_time")), streamDurationOf(stream),
                 countOf(stream.value("bit_rate"))});
        } else if (type == QLatin1String("subtitle")) {
            info->subtitles.append(subtitleOf(stream, subtitleCounter++));
        }
    }
    return true;
}

bool isInterlaced(const VideoStreamInfo &video)
{
    // "progressive", "unknown" and an empty field order are not in the list and so count as not
    // interlaced.
    static const QStringList orders = {"tt", "bb", "tb", "bt"};
    return orders.contains(video.fieldOrder);
}

bool isHdr(const VideoStreamInfo &video)
{
    // These are the transfer names of PQ and HLG; primaries and bit depth play no part in the
    // decision.
    return video.colorTransfer == QLatin1String("smpte2084") ||
           video.colorTransfer == QLatin1String("arib-std-b67");
}

QString codecDisplayName(const QString &codecName)
{
    static const QHash<QString, QString> names = {
        {"h264", "H.264"},        {"hevc", "H.265"},        {"vp9", "VP9"},
        {"vp8", "VP8"},           {"av1", "AV1"},           {"mpeg4", "MPEG-4"},
        {"mpeg2video", "MPEG-2"}, {"mpeg1video", "MPEG-1"}, {"prores", "ProRes"},
        {"mjpeg", "MJPEG"},       {"gif", "GIF"},           {"theora", "Theora"},
        {"vc1", "VC-1"},          {"wmv1", "WMV7"},         {"wmv2", "WMV8"},
        {"wmv3", "WMV9"},         {"dvvideo", "DV"},        {"h263", "H.263"},
        {"flv1", "FLV1"},         {"msmpeg4v3", "DivX 3"},  {"aac", "AAC"},
        {"mp3", "MP3"},           {"mp2", "MP2"},           {"opus", "Opus"},
        {"vorbis", "Vorbis"},     {"flac", "FLAC"},         {"alac", "ALAC"},
        {"ac3", "AC3"},           {"eac3", "E-AC3"},        {"dts", "DTS"},
        {"truehd", "TrueHD"},     {"wmav1", "WMA"},         {"wmav2", "WMA"},
        {"amr_nb", "AMR"},        {"amr_wb", "AMR-WB"}};
    if (const auto it = names.constFind(codecName); it != names.constEnd())
        return *it;
    // PCM has many variants, such as pcm_s16le and pcm_s24be, which share one name here. Other
    // unlisted codecs show their ffprobe name in capitals.
    if (codecName.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("PCM");
    return codecName.isEmpty() ? QStringLiteral("-") : codecName.toUpper();
}

QString mediaCodecText(const MediaInfo &info)
{
    // The video codec stands for the whole file; the first audio track is named only when there is
    // no video.
    if (info.hasVideo)
        return codecDisplayName(info.video.codec);
    if (!info.audio.isEmpty())
        return codecDisplayName(info.audio.first().codec);
    return QStringLiteral("-");
}

QString mediaResolutionText(const MediaInfo &info)
{
    if (!info.hasVideo || info.video.width <= 0 || info.video.height <= 0)
        return QStringLiteral("-");
    // Shows the size as seen when played: 1920x1080 with a rotation of 90 reads "1080x1920".
    const bool sideways = info.video.rotation == 90 || info.video.rotation == 270;
    const int w = sideways ? info.video.height : info.video.width;
    const int h = sideways ? info.video.width : info.video.height;
    return QStringLiteral("%1x%2").arg(w).arg(h);
}

QString mediaLengthText(const MediaInfo &info)
{
    return info.duration > 0 ? clockText(info.duration) : QStringLiteral("-");
}

QString clockText(double seconds)
{
    // Rounding happens once, on the whole time, so 59.6 s becomes 00:01:00 and never shows 60
    // seconds. For 3725.6 s the total is 3726, shown as 01:02:06. Negative times show as zero, and
    // hours above 99 simply take more digits.
    const qint64 total = qint64(std::llround(std::max(seconds, 0.0)));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tovana
