/*
 * Translates the names a user may give for a list setting into item numbers, and writes the same
 * names out for help and errors. One table, built by lists(), holds the names and labels of each
 * key, and the public functions all read from it, so what is accepted and what is shown stay in
 * step. An item's position in its list is the number handed back, so the names must follow the
 * order of the choice table they describe.
 */
#include "core/cli/setvalues.h"

#include "core/cli/clisettings.h"
#include "core/settings/choices.h"

#include <algorithm>
#include <array>

namespace tovana {

namespace {

// `names` and `labels` run in parallel: the same index in both is the same item, and setValueIndex
// reads both with one index.
struct ListNames {
    const char *key;
    QList<QStringList> names; // per item: its names ("h265|hevc" gives two)
    QStringList labels;       // the items' labels, which name them too
};

// One name list per choice table; the count must match the table's.
template <typename T, std::size_t N>
ListNames list(const char *key, const T (&table)[N], const std::array<const char *, N> &names)
{
    ListNames r{key, {}, choiceLabels(table)};
    for (const char *name : names)
        r.names << QString::fromLatin1(name).split(QLatin1Char('|'));
    return r;
}

// For lists whose labels serve as names: each item has its label as its one name, so the help
// shows the labels themselves.
template <typename T, std::size_t N> ListNames labelled(const char *key, const T (&table)[N])
{
    ListNames r{key, {}, choiceLabels(table)};
    for (const QString &label : r.labels)
        r.names << QStringList{label};
    return r;
}

// "동시 인코딩" is stored without its first item, "자동" (that is "concurrentAuto"): its stored
// items are the fixed numbers.
ListNames fixedConcurrencies()
{
    // Dropping the first label shifts the numbers: "concurrent=1" is item 0 and "concurrent=4" is
    // item 3. The names below must be as many as the labels left here.
    ListNames r{"concurrent", {}, choiceLabels(concurrencyChoices).mid(1)};
    for (const char *name : {"1", "2", "3", "4"})
        r.names << QStringList{QString::fromLatin1(name)};
    return r;
}

// list() needs a std::array whose size matches the table's. The size is part of the type, so a
// preset added to only one of presetAliases and presetChoices stops the build.
std::array<const char *, std::size(presetAliases)> presetNames()
{
    std::array<const char *, std::size(presetAliases)> names{};
    std::copy(std::begin(presetAliases), std::end(presetAliases), names.begin());
    return names;
}

const QList<ListNames> &lists()
{
    // Built on the first call and kept until the program ends, so the pointers listNamed gives out
    // stay valid. The order here is the order of the help lines, and each key may appear only
    // once, since a lookup stops at the first match.
    static const QList<ListNames> all = {
        list("preset", presetChoices, presetNames()),
        list("container", containerChoices, {"mp4", "mkv", "webm", "mov", "gif"}),
        fixedConcurrencies(),
        list("vcodec", videoCodecChoices, {"h264|avc", "h265|hevc", "vp9", "av1", "copy"}),
        list("encoder", videoEncoderChoices, {"software", "nvenc", "qsv", "amf"}),
        list("resolution", resolutionChoices,
             {"original", "3840x2160|2160p|4k", "2560x1440|1440p", "1920x1080|1080p",
              "1280x720|720p", "854x480|480p", "custom"}),
        list("fps", frameRateChoices, {"original", "60", "50", "30", "25", "24", "custom"}),
        list("threads", threadsChoices, {"auto|0", "1", "2", "4", "6", "8", "12", "16"}),
        list("resizeFilter", resizeFilterChoices,
             {"auto", "bicubic", "bilinear", "lanczos", "spline", "area", "neighbor"}),
        list("aspectMode", aspectModeChoices, {"stretch", "letterbox", "crop"}),
        list("acodec", audioCodecChoices,
             {"auto", "aac", "opus", "mp3", "mp2", "ac3", "flac", "alac", "wma", "vorbis", "copy",
              "none"}),
        list("arateMode", audioRateModeChoices, {"cbr", "abr", "vbr"}),
        list("abitrate", audioBitrateChoices,
             {"auto", "64k|64", "96k|96", "128k|128", "160k|160", "192k|192", "256k|256",
              "320k|320", "384k|384", "448k|448", "512k|512"}),
        list("achannels", audioChannelsChoices, {"original", "mono|1", "stereo|2", "5.1|6"}),
        list("asamplerate", sampleRateChoices,
             {"original", "48000", "44100", "32000", "22050", "16000"}),
        list("subEmbed", subtitleEmbedChoices, {"off", "embedded"}),
        labelled("subFont", subtitleFontChoices),
        labelled("subSize", subtitleSizeChoices),
        list("rotateMode", rotateModeChoices, {"clockwise", "counterclockwise", "180", "mirror"}),
    };
    return all;
}

// Keys are compared with their case, unlike the values in setValueIndex. A null result is how the
// callers learn that a key is no list.
const ListNames *listNamed(const QString &key)
{
    for (const ListNames &l : lists()) {
        if (key == QLatin1String(l.key))
            return &l;
    }
    return nullptr;
}

} // namespace

QList<QStringList> setValueNames(const QString &key)
{
    const ListNames *l = listNamed(key);
    return l ? l->names : QList<QStringList>();
}

// With "threads=4" the name 4 matches at item 3, so 3 is returned. "threads=3" is no name, so it
// is read as item number 3, the item named 4. "threads=9" is neither, as the eight items end at
// number 7.
std::optional<int> setValueIndex(const QString &key, const QString &text)
{
    const ListNames *l = listNamed(key);
    if (!l)
        return std::nullopt;
    const QString wanted = text.trimmed();
    for (int i = 0; i < l->names.size(); ++i) {
        const bool named = std::any_of(l->names.at(i).cbegin(), l->names.at(i).cend(),
                                       [&wanted](const QString &name) {
                                           return wanted.compare(name, Qt::CaseInsensitive) == 0;
                                       });
        if (named || wanted.compare(l->labels.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    bool ok = false;
    const int index = wanted.toInt(&ok);
    // Text that is no number, a negative number and one past the last item all give no value, so a
    // returned index can be used on the list directly.
    return ok && index >= 0 && index < l->names.size() ? std::optional<int>(index) : std::nullopt;
}

QString setValueNamesText(const QString &key)
{
    QStringList shown;
    // first() needs at least one name per item, which list() and labelled() both provide.
    for (const QStringList &names : setValueNames(key))
        shown << names.first();
    return shown.join(QStringLiteral(", "));
}

// Empty for a key that is no list. The highest number shown is the count less one: the five items
// of "vcodec" give 0 to 4.
QString setValueProblem(const QString &key)
{
    const ListNames *l = listNamed(key);
    if (!l)
        return {};
    return QStringLiteral("%1 가운데 하나여야 합니다 (또는 0부터 %2까지의 번호)")
        .arg(setValueNamesText(key))
        .arg(l->names.size() - 1);
}

QStringList setValueHelpLines()
{
    QStringList lines;
    for (const ListNames &l : lists())
        lines << QStringLiteral("%1: %2").arg(QLatin1String(l.key), setValueNamesText(l.key));
    return lines;
}

} // namespace tovana
