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

bool showsCfrBox(FrameRate rate)
{
    return rate != FrameRate::Original;
}

QString crfLabelText(int value)
{
    return QStringLiteral("%1  (낮을수록 고화질)").arg(value);
}

QString subPosSummaryText(int alignment, int marginV)
{
    static const char *const rows[] = {"하단", "중앙", "상단"};
    static const char *const columns[] = {"왼쪽", "중앙", "오른쪽"};
    if (alignment < 1 || alignment > 9)
        alignment = 2;
    return QStringLiteral("%1 %2 · 여백 %3")
        .arg(QString::fromUtf8(rows[(alignment - 1) / 3]),
             QString::fromUtf8(columns[(alignment - 1) % 3]), QString::number(marginV));
}

} // namespace tovana
