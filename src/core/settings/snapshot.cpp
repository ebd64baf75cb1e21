#include "core/settings/snapshot.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <climits>
#include <functional>

namespace tovana {

namespace {

using S = ConversionSettings;

enum class Kind { Combo, Text, Number, Check, Radio, Slider, Colour, Shown };

// One stored key: how it reads from and lands in the settings value.
struct Field {
    const char *key;
    Kind kind;
    std::function<QVariant(const S &)> read;
    std::function<void(S &, const QVariant &)> write;
    int minimum = 0; // combo boxes: 0 .. items - 1; the slider: its range
    int maximum = 0;
};

template <typename E, typename T, std::size_t N>
Field combo(const char *key, E S::*member, const T (&)[N])
{
    return {key,
            Kind::Combo,
            [member](const S &s) { return QVariant(int(s.*member)); },
            [member](S &s, const QVariant &v) {
                const int index = v.toInt();
                s.*member = E(index >= 0 && index < int(N) ? index : -1);
            },
            0,
            int(N) - 1};
}

Field text(const char *key, QString S::*member)
{
    return {key, Kind::Text, [member](const S &s) { return QVariant(s.*member); },
            [member](S &s, const QVariant &v) { s.*member = v.toString(); }};
}

// A whole number stored as text; empty text means `whenEmpty`, other text that is no number 0.
Field number(const char *key, int S::*member, int whenEmpty)
{
    return {key, Kind::Number,
            [member](const S &s) { return QVariant(QString::number(s.*member)); },
            [member, whenEmpty](S &s, const QVariant &v) {
                const QString t = v.toString().trimmed();
                s.*member = t.isEmpty() ? whenEmpty : t.toInt();
            }};
}

Field check(const char *key, bool S::*member)
{
    return {key, Kind::Check, [member](const S &s) { return QVariant(s.*member); },
            [member](S &s, const QVariant &v) { s.*member = v.toBool(); }};
}

// A box whose state follows from other settings: it is stored for readers of the snapshot and
// ignored when one is applied.
Field shown(const char *key, bool (*state)(const S &))
{
    return {key, Kind::Shown, [state](const S &s) { return QVariant(state(s)); },
            [](S &, const QVariant &) {}};
}

Field slider(const char *key, int S::*member, int minimum, int maximum)
{
    return {key,
            Kind::Slider,
            [member](const S &s) { return QVariant(s.*member); },
            [member, minimum, maximum](S &s, const QVariant &v) {
                s.*member = std::clamp(v.toInt(), minimum, maximum);
            },
            minimum,
            maximum};
}

Field colour(const char *key, QString S::*member)
{
    return {key, Kind::Colour, [member](const S &s) { return QVariant(s.*member); },
            [member](S &s, const QVariant &v) { s.*member = v.toString(); }};
}

// "동시 인코딩" as stored before "자동" came first: items 0-3 are one to four files, and "자동" is
// a box of its own, so a stored index keeps its meaning and older readers find a number they know.
constexpr int fixedConcurrencies = int(std::size(concurrencyChoices)) - 1;

Field concurrencyField()
{
    return {"concurrent",
            Kind::Combo,
            [](const S &s) {
                const int item = int(s.concurrent);
                return QVariant(item > 0 ? item - 1 : item == 0 ? 0 : -1);
            },
            [](S &s, const QVariant &v) {
                const int index = v.toInt();
                s.concurrent = index >= 0 && index < fixedConcurrencies ? Concurrency(index + 1)
                                                                        : Concurrency(-1);
            },
            0,
            fixedConcurrencies - 1};
}

// Read after "concurrent": when set, it wins; cleared, it leaves the number standing.
Field concurrentAutoField()
{
    return {"concurrentAuto", Kind::Check,
            [](const S &s) { return QVariant(s.concurrent == Concurrency::Auto); },
            [](S &s, const QVariant &v) {
                if (v.toBool())
                    s.concurrent = Concurrency::Auto;
                else if (s.concurrent == Concurrency::Auto)
                    s.concurrent = Concurrency::One;
            }};
}

template <typename E> Field radio(const char *key, E S::*member, E value)
{
    return {key, Kind::Radio, [member, value](const S &s) { return QVariant(s.*member == value); },
            [member, value](S &s, const QVariant &v) {
                if (v.toBool())
                    s.*member = value;
            }};
}

// In the order the panel's controls take them; within a radio group the later checked button
// wins, as with the buttons themselves.
const QList<Field> &fields()
{
    static const QList<Field> all = {
        combo("preset", &S::preset, presetChoices),
        combo("container", &S::container, containerChoices),
        concurrencyField(),
        combo("vcodec", &S::vcodec, videoCodecChoices),
        combo("encoder", &S::encoder, videoEncoderChoices),
        combo("resolution", &S::resolution, resolutionChoices),
        combo("fps", &S::fps, frameRateChoices),
        combo("threads", &S::threads, threadsChoices),
        combo("resizeFilter", &S::resizeFilter, resizeFilterChoices),
        combo("aspectMode", &S::aspectMode, aspectModeChoices),
        combo("acodec", &S::acodec, audioCodecChoices),
        combo("arateMode", &S::arateMode, audioRateModeChoices),
        combo("abitrate", &S::abitrate, audioBitrateChoices),
        combo("achannels", &S::achannels, audioChannelsChoices),
        combo("asamplerate", &S::asamplerate, sampleRateChoices),
        combo("subEmbed", &S::subEmbed, subtitleEmbedChoices),
        combo("subFont", &S::subFont, subtitleFontChoices),
        combo("subSize", &S::subSize, subtitleSizeChoices),
        text("resW", &S::resW),
        text("resH", &S::resH),
        text("fpsEdit", &S::fpsEdit),
        text("keyint", &S::keyint),
        text("vbitrate", &S::vbitrate),
        text("trimStart", &S::trimStart),
        text("trimEnd", &S::trimEnd),
        text("subPath", &S::subPath),
        number("subAlign", &S::subAlign, 2),
        number("subMarginV", &S::subMarginV, 36),
        number("subMarginL", &S::subMarginL, 0),
        number("subMarginR", &S::subMarginR, 0),
        check("cfr", &S::cfr),
        check("tonemap", &S::tonemap),
        check("opencl", &S::opencl),
        check("subBurn", &S::subBurn),
        check("subOutline", &S::subOutline),
        check("fltCrop", &S::fltCrop),
        shown("fltResize", &resizesPicture),
        check("fltRotate", &S::fltRotate),
        check("fltDeinterlace", &S::fltDeinterlace),
        check("fltColor", &S::fltColor),
        radio("modeQuality", &S::rateMode, RateMode::Quality),
        radio("modeBitrate", &S::rateMode, RateMode::Bitrate),
        radio("trimWhole", &S::trim, TrimMode::Whole),
        radio("trimSeg", &S::trim, TrimMode::Segment),
        radio("exAV", &S::extract, ExtractMode::AudioVideo),
        radio("exVideoOnly", &S::extract, ExtractMode::VideoOnly),
        radio("exAudioOnly", &S::extract, ExtractMode::AudioOnly),
        slider("crf", &S::crf, crfMinimum, crfMaximum),
        // Added after the first 48: a stored snapshot without them keeps these defaults.
        combo("rotateMode", &S::rotateMode, rotateModeChoices),
        slider("colorBrightness", &S::colorBrightness, colorMinimum, colorMaximum),
        slider("colorContrast", &S::colorContrast, colorMinimum, colorMaximum),
        slider("colorSaturation", &S::colorSaturation, colorMinimum, colorMaximum),
        text("subFontFamily", &S::subFontFamily),
        colour("subColor", &S::subColor),
        concurrentAutoField(),
    };
    return all;
}

const Field *fieldNamed(const QString &key)
{
    for (const Field &f : fields()) {
        if (key == QLatin1String(f.key))
            return &f;
    }
    return nullptr;
}

QString rangeProblem(const Field &f)
{
    return QStringLiteral("%1부터 %2까지의 정수여야 합니다").arg(f.minimum).arg(f.maximum);
}

} // namespace

bool ConversionSettings::operator==(const ConversionSettings &other) const
{
    return toSnapshot(*this) == toSnapshot(other);
}

QVariantMap toSnapshot(const ConversionSettings &settings)
{
    QVariantMap snapshot;
    for (const Field &f : fields())
        snapshot.insert(QLatin1String(f.key), f.read(settings));
    return snapshot;
}

ConversionSettings applySnapshot(ConversionSettings base, const QVariantMap &snapshot)
{
    for (const Field &f : fields()) {
        const auto it = snapshot.constFind(QLatin1String(f.key));
        if (it != snapshot.constEnd())
            f.write(base, it.value());
    }
    return base;
}

QStringList snapshotKeys()
{
    return toSnapshot(ConversionSettings()).keys();
}

QString snapshotValueProblem(const QString &key, const QVariant &value)
{
    const Field *f = fieldNamed(key);
    if (!f)
        return QStringLiteral("알 수 없는 설정입니다");
    const auto whole = [&value](int *n) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // A number past what an int holds is no whole number here (nor could it convert).
        if (!ok || value.typeId() == QMetaType::Bool || !(d >= INT_MIN && d <= INT_MAX))
            return false;
        *n = int(d);
        return d == double(*n);
    };
    int n = 0;
    switch (f->kind) {
    case Kind::Combo:
    case Kind::Slider:
        if (!whole(&n) || n < f->minimum || n > f->maximum)
            return rangeProblem(*f);
        return {};
    case Kind::Number:
        if (!value.toString().trimmed().isEmpty() && !whole(&n))
            return QStringLiteral("정수여야 합니다");
        return {};
    case Kind::Text:
        if (value.typeId() != QMetaType::QString && !whole(&n))
            return QStringLiteral("글자여야 합니다");
        return {};
    case Kind::Colour:
        if (!isColourText(value.toString()))
            return QStringLiteral("#RRGGBB 형식의 색이어야 합니다 (예: #FFFFFF)");
        return {};
    case Kind::Check:
    case Kind::Radio:
    case Kind::Shown: // stored by the window; the setting it follows decides
        if (value.typeId() != QMetaType::Bool)
            return QStringLiteral("true 또는 false여야 합니다");
        if (f->kind == Kind::Radio && !value.toBool())
            return QStringLiteral("함께 고르는 항목 가운데 하나를 true로 고르세요");
        return {};
    }
    return {};
}

QVariant snapshotValueFromText(const QString &key, const QString &text, QString *problem)
{
    const Field *f = fieldNamed(key);
    QVariant value;
    if (f && (f->kind == Kind::Combo || f->kind == Kind::Slider)) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        value = ok ? QVariant(n) : QVariant(text);
    } else if (f && (f->kind == Kind::Check || f->kind == Kind::Radio || f->kind == Kind::Shown)) {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            value = true;
        else if (t == QLatin1String("false") || t == QLatin1String("0"))
            value = false;
        else
            value = text;
    } else {
        value = text;
    }
    *problem = snapshotValueProblem(key, value);
    return problem->isEmpty() ? value : QVariant();
}

QString snapshotToJson(const QVariantMap &snapshot)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(snapshot)).toJson(QJsonDocument::Compact));
}

QVariantMap snapshotFromJson(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

bool settingsChangedSince(const QVariantMap &baseline, const QVariantMap &current)
{
    return !current.isEmpty() && current != baseline;
}

} // namespace tovana
