#pragma once

#include <QList>
#include <QPointF>
#include <QString>

// Subtitle placement on the position dialog's quarter-scale canvas of a 1920x1080 frame.
// Positions are the caption box centre in canvas pixels; margins are reference-frame pixels.
// Alignment numbers follow the numeric keypad (1 bottom left ... 9 top right).
namespace tovana::subpos {

inline constexpr double canvasWidth = 480;
inline constexpr double canvasHeight = 270;
inline constexpr double boxHalfWidth = 87;
inline constexpr double boxHalfHeight = 17;
inline constexpr double referenceWidth = 1920;
inline constexpr double referenceHeight = 1080;

enum Row { BottomRow = 0, MiddleRow = 1, TopRow = 2 };
enum Column { LeftColumn = 0, CentreColumn = 1, RightColumn = 2 };

// Keeps the whole box on the canvas.
QPointF clampCentre(double x, double y);

// Where the box centre goes for these values, before clamping. Only the margin of the chosen row
// or column is used; an alignment outside 1..9 falls back to the middle row or centre column.
QPointF placedCentre(int alignment, int marginV, int marginL, int marginR);

// Row and column of a centre; the borders themselves belong to the middle row / centre column.
Row rowAt(double y);
Column columnAt(double x);

// Read-outs of a centre, truncated to whole pixels, never negative.
int alignmentAt(const QPointF &centre);
int marginVAt(const QPointF &centre);
int marginLAt(const QPointF &centre);
int marginRAt(const QPointF &centre);

// "위치: 하단 중앙   ·   아래/위 여백 36,  좌 0,  우 0"
QString positionText(const QPointF &centre);

// Arrow-key step in canvas pixels.
inline constexpr double arrowStep(bool shift)
{
    return shift ? 16 : 4;
}

struct SnapPosition {
    QString text;
    int alignment;
    int marginV;
    int marginL;
    int marginR;
};

// The nine snap buttons, row by row from the top left.
QList<SnapPosition> snapPositions();

} // namespace tovana::subpos
