/*
 * Decides from plain setting values which optional fields the panel shows and what its Korean
 * labels and notes say. Each function works from its arguments alone and touches no widget, so the
 * panel has to ask again after a change.
 */
#include "core/settings/panelrules.h"

namespace tovana {

bool showsCustomSize(Resolution resolution)
{
    return resolution == Resolution::Custom;
}

bool showsCustomRate(FrameRate rate)
{
    return rate == FrameRate::Custom;
}

// The box matters only once a rate is chosen, since the command line adds the option only beside
// "-r".
bool showsCfrBox(FrameRate rate)
{
    return rate != FrameRate::Original;
}

QString crfLabelText(int value)
{
    return QStringLiteral("%1  (낮을수록 고화질)").arg(value);
}

QString subPosSummaryText(int alignment, int marginV, int marginL, int marginR)
{
    static const char *const rows[] = {"하단", "중앙", "상단"};
    static const char *const columns[] = {"왼쪽", "중앙", "오른쪽"};
    // A value outside the keypad would index past the tables, so it counts as 2, bottom centre.
    // For 9, 8 / 3 and 8 % 3 both give 2: "상단 오른쪽".
    if (alignment < 1 || alignment > 9)
        alignment = 2;
    QString text =
        QStringLiteral("%1 %2 · 세로 여백 %3")
            .arg(QString::fromUtf8(rows[(alignment - 1) / 3]),
                 QString::fromUtf8(columns[(alignment - 1) % 3]), QString::number(marginV));
    if (marginL != 0)
        text += QStringLiteral(" · 왼쪽 여백 %1").arg(marginL);
    if (marginR != 0)
        text += QStringLiteral(" · 오른쪽 여백 %1").arg(marginR);
    return text;
}

QString colourName(const QString &rgb)
{
    static const std::pair<const char *, const char *> names[] = {
        {"#FFFFFF", "흰색"},   {"#000000", "검은색"}, {"#FFFF00", "노란색"}, {"#FF0000", "빨간색"},
        {"#00FF00", "초록색"}, {"#0000FF", "파란색"}, {"#00FFFF", "하늘색"}, {"#FF00FF", "자홍색"}};
    const QString upper = rgb.toUpper();
    for (const auto &[code, name] : names) {
        if (upper == QLatin1String(code))
            return QString::fromUtf8(name);
    }
    // A valid colour without a name shows its code in capitals; text that is no colour shows as
    // white.
    return isColourText(rgb) ? upper : QString::fromUtf8(names[0].second);
}

QString trimNoteText(const ConversionSettings &settings)
{
    // A copy counts only when a picture is written to a container other than GIF.
    const bool copies = settings.vcodec == VideoCodec::Copy &&
                        settings.extract != ExtractMode::AudioOnly &&
                        settings.container != Container::Gif;
    if (!copies || settings.trim != TrimMode::Segment)
        return {};
    return QStringLiteral("영상을 복사하면 구간은 시작점 바로 앞의 키프레임부터 잘립니다. "
                          "키프레임 색인이 없는 파일(MPEG-TS 등)은 다시 인코딩합니다.");
}

QString percentText(int value)
{
    // Negative numbers bring their own sign and zero gets none: "+20%", "0%", "-20%".
    return value > 0 ? QStringLiteral("+%1%").arg(value) : QStringLiteral("%1%").arg(value);
}

} // namespace tovana
