#include "settings/panelrules.h"

namespace tovana {

bool isCustomChoice(const QString &comboText)
{
    return comboText.contains(QStringLiteral("사용자"));
}

bool showsCfrBox(const QString &fpsText)
{
    return fpsText != QStringLiteral("원본 유지");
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

QString subPosSummaryFromTexts(const QString &alignText, const QString &marginVText)
{
    const QString a = alignText.trimmed();
    const QString m = marginVText.trimmed();
    return subPosSummaryText(a.isEmpty() ? 2 : a.toInt(), m.isEmpty() ? 36 : m.toInt());
}

} // namespace tovana
