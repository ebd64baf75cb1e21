#pragma once

#include "core/settings/conversionsettings.h"

#include <QString>

// Small rules of the settings panel, kept apart from the widgets that show them.
namespace tovana {

// "사용자 지정" reveals the typed width and height, or the typed frame rate.
bool showsCustomSize(Resolution resolution);
bool showsCustomRate(FrameRate rate);

// The CFR box makes sense only once a frame rate is chosen.
bool showsCfrBox(FrameRate rate);

// "23  (낮을수록 고화질)"
QString crfLabelText(int value);

// "하단 왼쪽 · 세로 여백 100 · 왼쪽 여백 80" for alignment 1..9 (numeric-keypad order), the
// vertical margin and each side margin that is set; an alignment outside 1..9 shows the default
// placement, as the command line would use it.
QString subPosSummaryText(int alignment, int marginV, int marginL = 0, int marginR = 0);

// What the colour button says: the colour's name for the common ones ("흰색"), else "#RRGGBB".
QString colourName(const QString &rgb);

// The note under the segment: a copied picture cuts at key frames.
QString trimNoteText(const ConversionSettings &settings);

// "+25%" beside a colour slider.
QString percentText(int value);

} // namespace tovana
