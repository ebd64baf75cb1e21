#pragma once

#include <QString>

// Small rules of the settings panel, kept apart from the widgets that show them.
namespace tovana {

// "사용자 지정" items reveal their custom fields.
bool isCustomChoice(const QString &comboText);

// The CFR box makes sense only once a frame rate is chosen.
bool showsCfrBox(const QString &fpsText);

// "23  (낮을수록 고화질)"
QString crfLabelText(int value);

// "하단 중앙 · 여백 36" for alignment 1..9 (numeric-keypad order) and a vertical margin.
QString subPosSummaryText(int alignment, int marginV);

// The same from the stored placement texts; an empty or unusable alignment shows the default
// placement, an empty margin the default margin, as the command line would use them.
QString subPosSummaryFromTexts(const QString &alignText, const QString &marginVText);

} // namespace tovana
