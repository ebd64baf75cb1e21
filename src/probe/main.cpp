// tovana-probe: reads media files for a parent that keeps it running, so that probing a file
// costs no program start. Each request on standard input is a path ended by a NUL byte; each
// reply on standard output is a line "<status> <json bytes> <log bytes>" followed by the JSON
// that "ffprobe -v error -show_format -show_streams -of json" prints of the fields the program
// reads, and the error lines ffprobe would have written. Status is ffprobe's exit code.
// Standard input ending ends the program.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
// The unlocked read saves taking the stream's lock for each byte; main is the only reader of
// standard input.
#define getchar_unlocked _getchar_nolock
#endif

namespace {

// Longer requests are no path; they are read to their end and refused.
constexpr size_t maxRequestBytes = 64 * 1024;
// What the parent takes of one reply (16 MiB); past it the reply is a refusal.
constexpr size_t maxJsonBytes = 16 * 1024 * 1024 - 4096;
// The limit applies to the newest text: keepLog drops the oldest bytes first.
constexpr size_t maxLogBytes = 16 * 1024;

// Holds the error text of the request in hand. keepLog and probe add to it, reply sends it, and
// main clears it before the next request.
std::string logLines;

void keepLog(void *avcl, int level, const char *format, va_list args)
{
    // Lower levels are graver in FFmpeg, so this keeps errors and worse. A custom callback has to
    // filter for itself, since av_log_set_level is applied by the default one.
    if (level > AV_LOG_ERROR)
        return;
    char line[2048];
    int printPrefix = 1;
    av_log_format_line(avcl, level, format, args, line, sizeof line, &printPrefix);
    logLines += line;
    // Cuts from the front, possibly inside a line: at 16400 bytes the first 16 go.
    if (logLines.size() > maxLogBytes)
        logLines.erase(0, logLines.size() - maxLogBytes);
}

// The length of a valid UTF-8 sequence at `s`, 0 when it is not one.
size_t utf8Length(const unsigned char *s, size_t left)
{
    const unsigned char c = s[0];
    // The lead byte's top bits give the length: 0xC3 shifted right by 5 is 6, so two bytes are
    // expected. A continuation byte such as 0x80 matches no pattern and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || n > left)
        return 0;
    // `n` was checked against `left` first, so this does not read past the end.
    for (size_t i = 1; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return 0;
    if (n == 2 && c < 0xC2)
        return 0; // overlong
    if (n == 3) {
        // Three bytes can also spell a value that fits in two, or a UTF-16 surrogate, neither of
        // which is valid UTF-8. 0xED 0xA0 0x80 gives 0xD800 and is refused.
        const unsigned cp = (c & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            return 0;
    }
    if (n == 4) {
        // The lead pattern allows values up to 0x1FFFFF, so both the overlong ones and those past
        // Unicode's last code point are sorted out here.
        const unsigned cp =
            (c & 0x07) << 18 | (s[1] & 0x3F) << 12 | (s[2] & 0x3F) << 6 | (s[3] & 0x3F);
        if (cp < 0x10000 || cp > 0x10FFFF)
            return 0;
    }
    return n;
}

// Builds JSON text by appending, with no tree behind it. One flag is enough for commas at any
// depth: open() sets it for the new container, and close() clears it because the closed container
// is itself an element of the one around it. After {"a": 1, "b": [] the next key therefore gets
// its comma. Callers must pair the brackets themselves and pass a null key for array elements and
// the outermost object.
class Json {
public:
    std::string text;

    void open(const char *key, char bracket)
    {
        comma();
        if (key)
            quoted(key), text += ": ";
        text += bracket;
        first = true;
    }
    void close(char bracket)
    {
        text += bracket;
        first = false;
    }
    void string(const char *key, const char *value)
    {
        comma();
        quoted(key);
        text += ": ";
        quoted(value);
    }
    void integer(const char *key, long long value)
    {
        comma();
        quoted(key);
        text += ": " + std::to_string(value);
    }
    // Written as a quoted string, unlike integer(), because ffprobe prints values such as bit_rate
    // and sample_rate that way.
    void number(const char *key, long long value) { string(key, std::to_string(value).c_str()); }
    // Seconds as ffprobe writes them ("%f"); nothing when unknown.
    void time(const char *key, int64_t ts, AVRational base)
    {
        // The unknown mark is a huge negative number and would otherwise come out as a nonsensical
        // time. A known one is scaled by its base: 90000 at 1/90000 gives "1.000000".
        if (ts == AV_NOPTS_VALUE)
            return;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", double(ts) * av_q2d(base));
        string(key, buf);
    }
    void ratio(const char *key, AVRational q, char separator)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d%c%d", q.num, separator, q.den);
        string(key, buf);
    }
    // A name from one of libavutil's tables; nothing when it has none (ffprobe leaves those out).
    void name(const char *key, const char *value)
    {
        if (value)
            string(key, value);
    }
    void tags(const AVDictionary *dict)
    {
        if (!dict)
            return;
        open("tags", '{');
        const AVDictionaryEntry *tag = nullptr;
        // The empty key with IGNORE_SUFFIX matches every entry, and passing the last one back
        // moves on to the next.
        while ((tag = av_dict_get(dict, "", tag, AV_DICT_IGNORE_SUFFIX)))
            string(tag->key, tag->value);
        close('}');
    }

private:
    void comma()
    {
        if (!first)
            text += ", ";
        first = false;
    }
    // ffprobe's escapes; invalid UTF-8 is left out as ffprobe's default validation does.
    void quoted(const char *value)
    {
        text += '"';
        const auto *s = reinterpret_cast<const unsigned char *>(value);
        size_t left = std::strlen(value);
        while (left > 0) {
            const unsigned char c = *s;
            const size_t n = utf8Length(s, left);
            if (n == 0) {
                // Only one byte is skipped, so reading picks up at the next valid character: 'a',
                // 0xFF, 'b' gives "ab".
                ++s, --left;
                continue;
            }
            if (c == '"' || c == '\\')
                text += '\\', text += char(c);
            else if (c == '\b')
                text += "\\b";
            else if (c == '\f')
                text += "\\f";
            else if (c == '\n')
                text += "\\n";
            else if (c == '\r')
                text += "\\r";
            else if (c == '\t')
                text += "\\t";
            else if (c < 32) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                text += buf;
            } else
                text.append(reinterpret_cast<const char *>(s), n);
            s += n, left -= n;
        }
        text += '"';
    }

    bool first = true;
};

// Gives null for an unknown order, which Json::name then leaves out of the reply.
const char *fieldOrderName(AVFieldOrder order)
{
    switch (order) {
    case AV_FIELD_PROGRESSIVE:
        return "progressive";
    case AV_FIELD_TT:
        return "tt";
    case AV_FIELD_BB:
        return "bb";
    case AV_FIELD_TB:
        return "tb";
    case AV_FIELD_BT:
        return "bt";
    default:
        return nullptr;
    }
}

void sideData(Json &json, const AVPacketSideData *data, int count)
{
    if (count <= 0)
        return;
    json.open("side_data_list", '[');
    for (int i = 0; i < count; ++i) {
        const AVPacketSideData &sd = data[i];
        json.open(nullptr, '{');
        json.name("side_data_type", av_packet_side_data_name(sd.type));
        // The matrix is nine 32-bit integers; a shorter block would be read past its end.
        if (sd.type == AV_PKT_DATA_DISPLAYMATRIX && sd.size >= 9 * 4) {
            const double degrees =
                av_display_rotation_get(reinterpret_cast<const int32_t *>(sd.data));
            // A matrix that cannot be inverted gives NaN, which has no defined conversion to an
            // integer, so 0 is written. Other angles lose their fraction.
            json.integer("rotation", std::isfinite(degrees) ? (long long)degrees : 0);
        }
        json.close('}');
    }
    json.close(']');
}

void stream(Json &json, AVFormatContext *format, AVStream *st)
{
    const AVCodecParameters *par = st->codecpar;
    json.open(nullptr, '{');
    json.integer("index", st->index);
    // An unknown codec has no descriptor, and the stream is then described without a codec name.
    if (const AVCodecDescriptor *cd = avcodec_descriptor_get(par->codec_id)) {
        json.string("codec_name", cd->name);
        json.name("codec_long_name", cd->long_name);
    }
    json.name("codec_type", av_get_media_type_string(par->codec_type));
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        json.integer("width", par->width);
        json.integer("height", par->height);
        // A numerator of 0 means that the aspect ratio is unknown, and the field is left out.
        if (const AVRational sar = av_guess_sample_aspect_ratio(format, st, nullptr); sar.num)
            json.ratio("sample_aspect_ratio", sar, ':');
        json.name("pix_fmt", av_get_pix_fmt_name(AVPixelFormat(par->format)));
        // libavutil has a name even for the unspecified value, so Json::name alone would not leave
        // it out. The same holds for the two fields below.
        if (par->color_space != AVCOL_SPC_UNSPECIFIED)
            json.name("color_space", av_color_space_name(par->color_space));
        if (par->color_trc != AVCOL_TRC_UNSPECIFIED)
            json.name("color_transfer", av_color_transfer_name(par->color_trc));
        if (par->color_primaries != AVCOL_PRI_UNSPECIFIED)
            json.name("color_primaries", av_color_primaries_name(par->color_primaries));
        json.name("field_order", fieldOrderName(par->field_order));
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        json.name("sample_fmt", av_get_sample_fmt_name(AVSampleFormat(par->format)));
        json.number("sample_rate", par->sample_rate);
        json.integer("channels", par->ch_layout.nb_channels);
        // Without a known order only the channel count is certain, and the description would be a
        // count rather than a layout's name.
        if (par->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
            char layout[128];
            if (av_channel_layout_describe(&par->ch_layout, layout, sizeof layout) >= 0)
                json.string("channel_layout", layout);
        }
    }
    // Rates are written even when unknown, so a reader must expect 0/0, as sound streams commonly
    // have.
    json.ratio("r_frame_rate", st->r_frame_rate, '/');
    json.ratio("avg_frame_rate", st->avg_frame_rate, '/');
    json.ratio("time_base", st->time_base, '/');
    json.time("start_time", st->start_time, st->time_base);
    json.time("duration", st->duration, st->time_base);
    if (par->bit_rate > 0)
        json.number("bit_rate", par->bit_rate);
    json.open("disposition", '{');
    static const std::pair<const char *, int> dispositions[] = {
        {"default", AV_DISPOSITION_DEFAULT},
        {"dub", AV_DISPOSITION_DUB},
        {"original", AV_DISPOSITION_ORIGINAL},
        {"comment", AV_DISPOSITION_COMMENT},
        {"lyrics", AV_DISPOSITION_LYRICS},
        {"karaoke", AV_DISPOSITION_KARAOKE},
        {"forced", AV_DISPOSITION_FORCED},
        {"hearing_impaired", AV_DISPOSITION_HEARING_IMPAIRED},
        {"visual_impaired", AV_DISPOSITION_VISUAL_IMPAIRED},
        {"clean_effects", AV_DISPOSITION_CLEAN_EFFECTS},
        {"attached_pic", AV_DISPOSITION_ATTACHED_PIC},
        {"timed_thumbnails", AV_DISPOSITION_TIMED_THUMBNAILS},
        {"captions", AV_DISPOSITION_CAPTIONS},
        {"descriptions", AV_DISPOSITION_DESCRIPTIONS},
        {"metadata", AV_DISPOSITION_METADATA},
        {"dependent", AV_DISPOSITION_DEPENDENT},
        {"still_image", AV_DISPOSITION_STILL_IMAGE},
    };
    // Each listed flag is written, as 0 when it is not set, so a reader finds the same keys for
    // every stream.
    for (const auto &[key, flag] : dispositions)
        json.integer(key, (st->disposition & flag) ? 1 : 0);
    json.close('}');
    json.tags(st->metadata);
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    sideData(json, par->coded_side_data, par->nb_coded_side_data);
#else
    sideData(json, st->side_data, st->nb_side_data);
#endif
    json.close('}');
}

// ffprobe's exit code for the file: 0 when it opened and its streams were looked at.
int probe(const char *path, Json &json)
{
    // The outer object is opened before anything can fail and closed on every path, so a file that
    // does not open still gives the valid text "{}".
    json.open(nullptr, '{');
    AVFormatContext *format = nullptr;
    AVDictionary *options = nullptr;
    // ffprobe sets this option too; it makes the MPEG-TS reader look at all program tables.
    av_dict_set(&options, "scan_all_pmts", "1", 0);
    // A relative name such as "pipe:0" would otherwise name a protocol.
    const std::string url = path[0] == '/' ? std::string(path) : "file:" + std::string(path);
    int err = avformat_open_input(&format, url.c_str(), nullptr, &options);
    // Opening leaves the options it did not use in the dictionary, so it is freed whether or not
    // the file opened.
    av_dict_free(&options);
    if (err >= 0) {
        err = avformat_find_stream_info(format, nullptr);
        if (err >= 0) {
            json.open("streams", '[');
            // Stops adding streams once the reply is too big; main then replaces the whole text,
            // so a cut list is not sent.
            for (unsigned i = 0; i < format->nb_streams && json.text.size() < maxJsonBytes; ++i)
                stream(json, format, format->streams[i]);
            json.close(']');
            json.open("format", '{');
            // The path as it was requested, without the "file:" put before a relative one.
            json.string("filename", path);
            json.integer("nb_streams", format->nb_streams);
            json.string("format_name", format->iformat->name);
            json.name("format_long_name", format->iformat->long_name);
            json.time("start_time", format->start_time, AV_TIME_BASE_Q);
            json.time("duration", format->duration, AV_TIME_BASE_Q);
            if (format->bit_rate > 0)
                json.number("bit_rate", format->bit_rate);
            json.integer("probe_score", format->probe_score);
            json.tags(format->metadata);
            json.close('}');
        }
        // Reached only after a successful open: a failed one frees the context itself.
        avformat_close_input(&format);
    }
    json.close('}');
    if (err < 0) {
        char reason[256];
        av_strerror(err, reason, sizeof reason);
        // Covers a failed open and a failed look at the streams alike, after any lines keepLog
        // took from the libraries.
        logLines += std::string(path) + ": " + reason + "\n";
        return 1;
    }
    return 0;
}

void reply(int status, const std::string &json)
{
    // The sizes let the parent read both parts without searching for an end mark. The refusal of a
    // long path, for example, starts with "1 2 35": status 1, two bytes of "{}" and 35 of log.
    std::printf("%d %zu %zu\n", status, json.size(), logLines.size());
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fwrite(logLines.data(), 1, logLines.size(), stdout);
    // Output to a pipe is buffered, so without the flush the parent could wait for a reply that is
    // still held here.
    std::fflush(stdout);
}

} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN); // a parent gone ends the program through a failed write
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(keepLog);
    std::string request;
    bool tooLong = false;
    for (int c; (c = getchar_unlocked()) != EOF;) {
        // Bytes gather until the NUL. A path cut off by the end of input has none and gets no
        // reply.
        if (c != 0) {
            // Exactly 65536 bytes are still accepted. Those beyond are read and dropped, so the
            // next request starts at the right place.
            if (request.size() < maxRequestBytes)
                request += char(c);
            else
                tooLong = true;
            continue;
        }
        logLines.clear();
        Json json;
        int status = 1;
        if (tooLong) {
            json.text = "{}";
            logLines = "tovana-probe: the path is too long\n";
        } else {
            status = probe(request.c_str(), json);
            // probe checks the size between streams only, so the last stream and the format part
            // can still carry the text past the limit. The refusal replaces the log too.
            if (json.text.size() > maxJsonBytes) {
                json.text = "{}";
                logLines = "tovana-probe: the description is too long\n";
                status = 1;
            }
        }
        reply(status, json.text);
        // Covers a failed write or flush in reply: with nobody to read the answers, going on has
        // no use.
        if (std::ferror(stdout))
            return 1;
        request.clear();
        // Reset with the request, or one overlong path would have the following ones refused too.
        tooLong = false;
    }
    return 0;
}
