/*
 * Decides which subtitles go into an output as separate tracks, and with which codec and language.
 * softTracks gathers the embedded streams and then the side-car file, asking outputCodec about
 * each; an empty codec means the container cannot take it and the track is dropped. A side-car has
 * no probed codec or language, so both are derived from its file name. The order of the returned
 * list matters, because the side-car's default flag depends on what was kept before it.
 */
#include "core/subtitles/softsubtitles.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace tovana {

namespace {

const QStringList textCodecs = {
    "subrip",    "srt",        "ass",     "ssa",  "webvtt", "mov_text", "text", "microdvd", "sami",
    "subviewer", "subviewer1", "jacosub", "mpl2", "pjs",    "realtext", "stl",  "vplayer"};
const QStringList bitmapCodecs = {"dvd_subtitle", "hdmv_pgs_subtitle", "dvb_subtitle"};
// What Matroska stores as it is.
const QStringList matroskaCopies = {
    "subrip", "ass", "ssa", "webvtt", "dvd_subtitle", "hdmv_pgs_subtitle", "dvb_subtitle"};

// How a cut holds a text subtitle (see SoftTrack::cutCodec).
QString cutCodecOf(const QString &codec)
{
    // Bitmap and unknown codecs end here with no cut codec. Among text codecs, "subrip" gives
    // "copy" and "mov_text" gives "srt".
    if (!textCodecs.contains(codec))
        return {};
    return matroskaCopies.contains(codec) ? QStringLiteral("copy") : QStringLiteral("srt");
}

// The codec a side-car file's type reads as.
QString sideCarCodec(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("srt"))
        return QStringLiteral("subrip");
    if (ext == QLatin1String("ass") || ext == QLatin1String("ssa"))
        return QStringLiteral("ass");
    if (ext == QLatin1String("vtt"))
        return QStringLiteral("webvtt");
    // The generic name is in the text list but not among the Matroska copies, so such a file is
    // converted in every container that takes text: "srt" in MKV, "webvtt" in WebM, "mov_text" in
    // MP4 and MOV.
    return QStringLiteral("text");
}

// The output codec of one source subtitle; empty when the container cannot take it.
QString outputCodec(Container container, const QString &codec)
{
    const bool text = textCodecs.contains(codec);
    switch (container) {
    case Container::Mkv:
        // Tested before the text case so that formats Matroska holds, bitmap ones included, are
        // not converted.
        if (matroskaCopies.contains(codec))
            return QStringLiteral("copy");
        return text ? QStringLiteral("srt") : QString();
    case Container::WebM:
        return text ? (codec == QLatin1String("webvtt") ? QStringLiteral("copy")
                                                        : QStringLiteral("webvtt"))
                    : QString();
    case Container::Mp4:
    case Container::Mov:
        return text ? QStringLiteral("mov_text") : QString();
    default:
        return {};
    }
}

} // namespace

QString iso6392(const QString &code)
{
    static const QList<std::pair<const char *, const char *>> codes = {
        {"ko", "kor"},     {"en", "eng"},   {"ja", "jpn"},   {"zh", "chi"},     {"fr", "fre"},
        {"de", "ger"},     {"es", "spa"},   {"it", "ita"},   {"ru", "rus"},     {"pt", "por"},
        {"vi", "vie"},     {"th", "tha"},   {"id", "ind"},   {"ar", "ara"},     {"hi", "hin"},
        {"한국어", "kor"}, {"한글", "kor"}, {"영어", "eng"}, {"일본어", "jpn"}, {"중국어", "chi"}};
    const QString c = code.trimmed().toLower();
    for (const auto &[from, to] : codes) {
        // Either column matches, so "ko", "KOR" and "한국어" all give "kor".
        if (c == QString::fromUtf8(from) || c == QLatin1String(to))
            return QLatin1String(to);
    }
    if (c == QLatin1String("zho"))
        return QStringLiteral("chi");
    if (c == QLatin1String("kor") || c == QLatin1String("eng") || c == QLatin1String("jpn"))
        return c;
    return {};
}

QString subtitleLanguageFromName(const QString &path)
{
    // "movie.ko.srt": the word before the type, after the last dot or underscore.
    const QString base = QFileInfo(path).completeBaseName();
    // lastIndexOf gives -1 for a missing separator, so the larger result is the last one present,
    // and -1 means there is none. "movie.ko.srt" has the base "movie.ko", cut at 5, which leaves
    // "ko" and gives "kor".
    const qsizetype cut =
        std::max(base.lastIndexOf(QLatin1Char('.')), base.lastIndexOf(QLatin1Char('_')));
    return cut < 0 ? QString() : iso6392(base.mid(cut + 1));
}

QList<SoftTrack> softTracks(Container container, const RowSubtitle &row, const QString &sideCar,
                            const std::optional<MediaInfo> &media)
{
    QList<SoftTrack> tracks;
    // Refusing subtitles for the row also leaves out the side-car.
    if (row.off)
        return tracks;
    if (media) {
        const QList<SubtitleStream> &streams = media->subtitles;
        const auto add = [&](const SubtitleStream &stream, bool isDefault) {
            const QString codec = outputCodec(container, stream.codec);
            if (codec.isEmpty())
                return;
            // MP4 keeps three-letter codes only; other tags stay as the source has them.
            const QString language =
                stream.language.size() == 2 ? iso6392(stream.language) : QString();
            tracks.append(
                {0, stream.streamIndex, codec, language, isDefault, cutCodecOf(stream.codec)});
        };
        // -1 stands for no choice. A track number beyond the list is passed over as well, and then
        // no embedded track is marked default.
        const int chosen = row.track.value_or(-1);
        if (chosen >= 0 && chosen < streams.size())
            add(streams.at(chosen), true);
        for (const SubtitleStream &stream : streams) {
            // `chosen` is used as a list position above and compared with `index` here, so the two
            // must agree; otherwise a stream could be added twice or left out.
            if (stream.index != chosen)
                add(stream, false);
        }
    }
    if (!sideCar.isEmpty()) {
        const QString read = sideCarCodec(sideCar);
        const QString codec = outputCodec(container, read);
        // isEmpty() is evaluated before the append, so the side-car is the default only when no
        // embedded track was kept. A source whose only subtitles are bitmaps, going into MP4,
        // therefore leaves the side-car as default.
        if (!codec.isEmpty())
            tracks.append({1, 0, codec, subtitleLanguageFromName(sideCar), tracks.isEmpty(),
                           cutCodecOf(read)});
    }
    return tracks;
}

} // namespace tovana
