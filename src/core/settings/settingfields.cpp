/*
 * Builds the table that describes the conversion settings and answers lookups and comparisons from
 * it. Small factories wrap a ConversionSettings member pointer in closures that read, write and
 * compare that member, and makeFields lists their results. settingFields builds the table on first
 * use and keeps it, settingField searches it by key, and operator== asks each entry's `same`.
 * Several entries write the same member, so code that applies them in turn depends on their order.
 */
#include "core/settings/settingfields.h"

#include <algorithm>
#include <iterator>

namespace tovana {

namespace {

using S = ConversionSettings;
using Tab = SettingsTab;

// The member pointer is captured by value, so the comparison stays valid after the factory that
// asked for it has returned.
template <typename M> auto sameMember(M S::*member)
{
    return [member](const S &a, const S &b) { return a.*member == b.*member; };
}

SettingField field(const char *key, StoredForm form, ControlKind control, Tab tab,
                   const char *label, std::function<QVariant(const S &)> shown,
                   std::function<void(S &, const QVariant &)> take,
                   std::function<bool(const S &, const S &)> same)
{
    // The values follow SettingField's declaration order, so a member added there must be added
    // here in the same place. shown and take go in twice, the second pair as stored and restore: a
    // field is stored just as its control holds it unless its factory replaces those two
    // afterwards.
    SettingField f{key,  form,  control, tab, QString::fromUtf8(label), {}, 0, 0, shown,
                   take, shown, take,    same};
    return f;
}

// The table's length N sets the labels, the maximum and the accepted indexes together, so
// lengthening a table needs no change here.
template <typename E, typename T, std::size_t N>
SettingField combo(const char *key, E S::*member, const T (&table)[N], Tab tab, const char *label)
{
    SettingField f = field(
        key, StoredForm::Item, ControlKind::ChoiceBox, tab, label,
        [member](const S &s) { return QVariant(int(s.*member)); },
        [member](S &s, const QVariant &v) {
            // toInt gives 0 for a value that is no number, so such a value selects the first item.
            const int index = v.toInt();
            // An index outside the table becomes -1, which is no item, instead of moving to a
            // neighbour. With 5 items, 4 is kept while 5 and -2 both become -1.
            s.*member = E(index >= 0 && index < int(N) ? index : -1);
        },
        sameMember(member));
    f.items = choiceLabels(table);
    f.maximum = int(N) - 1;
    return f;
}

// The text is kept exactly as given, neither trimmed nor checked, even where it stands for a
// number or a time. Checking is left to the code that reads the member.
SettingField text(const char *key, QString S::*member, Tab tab, const char *label,
                  ControlKind control = ControlKind::TextBox)
{
    return field(
        key, StoredForm::Text, control, tab, label,
        [member](const S &s) { return QVariant(s.*member); },
        [member](S &s, const QVariant &v) { s.*member = v.toString(); }, sameMember(member));
}

// A whole number stored as text, set by a dialog; empty text means `whenEmpty`, other text that
// is no number 0.
SettingField number(const char *key, int S::*member, int whenEmpty, Tab tab, const char *label)
{
    return field(
        key, StoredForm::Number, ControlKind::Own, tab, label,
        [member](const S &s) { return QVariant(QString::number(s.*member)); },
        [member, whenEmpty](S &s, const QVariant &v) {
            // With whenEmpty 36, " 120 " gives 120, blanks alone give 36, and "12px" gives 0
            // because toInt refuses trailing letters.
            const QString t = v.toString().trimmed();
            s.*member = t.isEmpty() ? whenEmpty : t.toInt();
        },
        sameMember(member));
}

// toBool takes text as well as a bool: empty text, "0" and "false" read as false, other text as
// true.
SettingField check(const char *key, bool S::*member, Tab tab, const char *label)
{
    return field(
        key, StoredForm::Check, ControlKind::CheckBox, tab, label,
        [member](const S &s) { return QVariant(s.*member); },
        [member](S &s, const QVariant &v) { s.*member = v.toBool(); }, sameMember(member));
}

// A box whose state follows from other settings.
SettingField shown(const char *key, bool (*state)(const S &), Tab tab, const char *label)
{
    // take does nothing and same answers true because no member belongs to this entry. The
    // settings it follows from are written and compared through their own entries.
    return field(
        key, StoredForm::Derived, ControlKind::Own, tab, label,
        [state](const S &s) { return QVariant(state(s)); }, [](S &, const QVariant &) {},
        [](const S &, const S &) { return true; });
}

SettingField slider(const char *key, int S::*member, int minimum, int maximum, Tab tab,
                    const char *label)
{
    SettingField f = field(
        key, StoredForm::Range, ControlKind::Slider, tab, label,
        [member](const S &s) { return QVariant(s.*member); },
        [member, minimum, maximum](S &s, const QVariant &v) {
            // Unlike a choice index, a value out of range moves to the nearest bound: with bounds
            // 0 and 50, 70 becomes 50 and -3 becomes 0. std::clamp requires that minimum is not
            // above maximum.
            s.*member = std::clamp(v.toInt(), minimum, maximum);
        },
        sameMember(member));
    // The same bounds are published for the control, so slider and clamp agree.
    f.minimum = minimum;
    f.maximum = maximum;
    return f;
}

SettingField colour(const char *key, QString S::*member, Tab tab, const char *label)
{
    // Only the form marks this as a colour. The closures are those of a text field, so take
    // accepts any string and does not check for "#RRGGBB".
    SettingField f = text(key, member, tab, label, ControlKind::Own);
    f.form = StoredForm::Colour;
    return f;
}

// A radio button set to false changes nothing: checking its partner is what unchecks it.
template <typename E>
SettingField radio(const char *key, E S::*member, E value, Tab tab, const char *label)
{
    return field(
        key, StoredForm::Radio, ControlKind::RadioButton, tab, label,
        [member, value](const S &s) { return QVariant(s.*member == value); },
        [member, value](S &s, const QVariant &v) {
            // When every button of a group is given as false, the member keeps the value it had.
            // The comparison looks at the whole member, so each button of a group gives the same
            // answer.
            if (v.toBool())
                s.*member = value;
        },
        sameMember(member));
}

// "동시 인코딩" as stored before "자동" came first: items 0-3 are one to four files, and "자동" is
// a box of its own, so a stored index keeps its meaning and older readers find a number they know.
constexpr int fixedConcurrencies = int(std::size(concurrencyChoices)) - 1;

SettingField concurrencyField()
{
    SettingField f =
        combo("concurrent", &S::concurrent, concurrencyChoices, Tab::Quick, "동시 인코딩");
    // The control counts "자동" as item 0, the stored form does not, so the index drops by one: item
    // 3 is stored as 2. "자동" is stored as 0, the same as one file, and only "concurrentAuto" tells
    // the two apart. A negative item stays -1.
    f.stored = [](const S &s) {
        const int item = int(s.concurrent);
        return QVariant(item > 0 ? item - 1 : item == 0 ? 0 : -1);
    };
    // Shifts the other way: stored 2 becomes item 3. With five choices in the table, 0 to 3 are
    // accepted and anything else becomes -1. This never yields "자동"; the next field restores that.
    f.restore = [](S &s, const QVariant &v) {
        const int index = v.toInt();
        s.concurrent =
            index >= 0 && index < fixedConcurrencies ? Concurrency(index + 1) : Concurrency(-1);
    };
    // The maximum describes the stored index, so it is 3 here, although items still holds all five
    // labels for the control.
    f.maximum = fixedConcurrencies - 1;
    return f;
}

// Read after "concurrent": when set, it wins; cleared, it leaves the number standing. The list
// of "동시 인코딩" shows it.
SettingField concurrentAutoField()
{
    return field(
        "concurrentAuto", StoredForm::Check, ControlKind::Own, Tab::Quick, "자동",
        [](const S &s) { return QVariant(s.concurrent == Concurrency::Auto); },
        [](S &s, const QVariant &v) {
            // A false value changes only a member that is Auto, since that would contradict the
            // cleared box; it falls back to One. After a stored number 2 has been restored as
            // three files, false leaves three files and true makes it Auto.
            if (v.toBool())
                s.concurrent = Concurrency::Auto;
            else if (s.concurrent == Concurrency::Auto)
                s.concurrent = Concurrency::One;
        },
        [](const S &, const S &) { return true; }); // "concurrent" compares the member
}

// Keys must be unique, because settingField returns the first match. concurrentAutoField has to
// stay after concurrencyField: the other way round, restoring the number would overwrite Auto. New
// entries also take part in operator== through their `same`.
QList<SettingField> makeFields()
{
    return {
        combo("preset", &S::preset, presetChoices, Tab::Quick, "프리셋"),
        combo("container", &S::container, containerChoices, Tab::Quick, "컨테이너"),
        concurrencyField(),
        combo("vcodec", &S::vcodec, videoCodecChoices, Tab::Video, "코덱"),
        combo("encoder", &S::encoder, videoEncoderChoices, Tab::Video, "인코더(가속)"),
        combo("resolution", &S::resolution, resolutionChoices, Tab::Video, "해상도"),
        combo("fps", &S::fps, frameRateChoices, Tab::Video, "프레임레이트"),
        combo("threads", &S::threads, threadsChoices, Tab::Video, "스레드"),
        combo("resizeFilter", &S::resizeFilter, resizeFilterChoices, Tab::Video, "리사이즈 필터"),
        combo("aspectMode", &S::aspectMode, aspectModeChoices, Tab::Video, "화면비 처리"),
        combo("acodec", &S::acodec, audioCodecChoices, Tab::Audio, "코덱"),
        combo("arateMode", &S::arateMode, audioRateModeChoices, Tab::Audio, "비트레이트 방식"),
        combo("abitrate", &S::abitrate, audioBitrateChoices, Tab::Audio, "비트레이트"),
        combo("achannels", &S::achannels, audioChannelsChoices, Tab::Audio, "채널"),
        combo("asamplerate", &S::asamplerate, sampleRateChoices, Tab::Audio, "샘플레이트"),
        combo("subEmbed", &S::subEmbed, subtitleEmbedChoices, Tab::Subtitle, "내장 자막"),
        // Shown as the installed font it stands for, in a list of installed fonts.
        [] {
            SettingField f =
                combo("subFont", &S::subFont, subtitleFontChoices, Tab::Subtitle, "글꼴");
            // Changes only which control is made; the value is still stored as an item index of
            // subtitleFontChoices.
            f.control = ControlKind::Own;
            return f;
        }(),
        combo("subSize", &S::subSize, subtitleSizeChoices, Tab::Subtitle, "크기"),
        text("resW", &S::resW, Tab::Video, "너비"),
        text("resH", &S::resH, Tab::Video, "높이"),
        text("fpsEdit", &S::fpsEdit, Tab::Video, "프레임 레이트 (fps)"),
        text("keyint", &S::keyint, Tab::Video, "키프레임 간격"),
        text("vbitrate", &S::vbitrate, Tab::Video, "비디오 비트레이트 (kbps)"),
        text("trimStart", &S::trimStart, Tab::Trim, "시작 시간"),
        text("trimEnd", &S::trimEnd, Tab::Trim, "끝 시간"),
        text("subPath", &S::subPath, Tab::Subtitle, "자막 파일"),
        number("subAlign", &S::subAlign, 2, Tab::Subtitle, "자막 위치"),
        number("subMarginV", &S::subMarginV, 36, Tab::Subtitle, "세로 여백"),
        number("subMarginL", &S::subMarginL, 0, Tab::Subtitle, "왼쪽 여백"),
        number("subMarginR", &S::subMarginR, 0, Tab::Subtitle, "오른쪽 여백"),
        check("cfr", &S::cfr, Tab::Video, "CFR 고정"),
        check("tonemap", &S::tonemap, Tab::Video, "HDR→SDR 톤매핑"),
        check("opencl", &S::opencl, Tab::Video, "OpenCL 가속"),
        check("subBurn", &S::subBurn, Tab::Subtitle, "외부 자막을 영상에 입히기 (하드섭)"),
        check("subOutline", &S::subOutline, Tab::Subtitle, "검은 외곽선"),
        check("fltCrop", &S::fltCrop, Tab::Filter, "자르기 (크롭)"),
        shown("fltResize", &resizesPicture, Tab::Filter, "리사이즈 (위 해상도 적용)"),
        check("fltRotate", &S::fltRotate, Tab::Filter, "90도 회전 / 뒤집기"),
        check("fltDeinterlace", &S::fltDeinterlace, Tab::Filter, "디인터레이스"),
        check("fltColor", &S::fltColor, Tab::Filter, "밝기·대비·채도 보정"),
        radio("modeQuality", &S::rateMode, RateMode::Quality, Tab::Video,
              "화질 기준 (CRF · 퀀타이저)"),
        radio("modeBitrate", &S::rateMode, RateMode::Bitrate, Tab::Video, "비트레이트 지정"),
        radio("trimWhole", &S::trim, TrimMode::Whole, Tab::Trim, "전체 변환"),
        radio("trimSeg", &S::trim, TrimMode::Segment, Tab::Trim, "지정 구간만"),
        radio("exAV", &S::extract, ExtractMode::AudioVideo, Tab::Trim, "영상 + 오디오 (일반 변환)"),
        radio("exVideoOnly", &S::extract, ExtractMode::VideoOnly, Tab::Trim,
              "영상만 (오디오 제거)"),
        radio("exAudioOnly", &S::extract, ExtractMode::AudioOnly, Tab::Trim,
              "오디오만 추출 (mp3 · aac)"),
        slider("crf", &S::crf, crfMinimum, crfMaximum, Tab::Video, "화질 (CRF)"),
        // Added after the first 48: a stored snapshot without them keeps these defaults.
        combo("rotateMode", &S::rotateMode, rotateModeChoices, Tab::Filter, "회전 방식"),
        slider("colorBrightness", &S::colorBrightness, colorMinimum, colorMaximum, Tab::Filter,
               "밝기"),
        slider("colorContrast", &S::colorContrast, colorMinimum, colorMaximum, Tab::Filter, "대비"),
        slider("colorSaturation", &S::colorSaturation, colorMinimum, colorMaximum, Tab::Filter,
               "채도"),
        text("subFontFamily", &S::subFontFamily, Tab::Subtitle, "글꼴", ControlKind::Own),
        colour("subColor", &S::subColor, Tab::Subtitle, "색상"),
        concurrentAutoField(),
        radio("modeTargetSize", &S::rateMode, RateMode::TargetSize, Tab::Video, "목표 크기"),
        text("targetSize", &S::targetSize, Tab::Video, "목표 크기 (MB)"),
        check("skipIfTarget", &S::skipIfTarget, Tab::Quick, "이미 목표 형식이면 건너뛰기"),
        check("keepIfSmaller", &S::keepIfSmaller, Tab::Quick, "원본보다 작을 때만 저장"),
        check("trashSource", &S::trashSource, Tab::Quick, "원본을 휴지통으로"),
    };
}

} // namespace

const QList<SettingField> &settingFields()
{
    // Built on the first call and then kept unchanged until the program ends, so references and
    // pointers to its entries stay valid between calls.
    static const QList<SettingField> all = makeFields();
    return all;
}

// The match is case-sensitive. The pointer leads into the shared table, so the caller must not
// delete it.
const SettingField *settingField(const QString &key)
{
    for (const SettingField &f : settingFields()) {
        if (key == QLatin1String(f.key))
            return &f;
    }
    return nullptr;
}

// Only what the table lists is compared: a member without an entry can differ and the settings
// still count as equal. The search stops at the first field that differs.
bool ConversionSettings::operator==(const ConversionSettings &other) const
{
    const QList<SettingField> &fields = settingFields();
    return std::all_of(fields.begin(), fields.end(),
                       [&](const SettingField &f) { return f.same(*this, other); });
}

} // namespace tovana
