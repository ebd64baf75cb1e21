/*
 * Converts between subtitle settings (alignment and margins) and the centre of the caption box on
 * the dialog's canvas. placedCentre goes from settings to a point, and the read-out functions go
 * back. No state is kept: row and column are worked out anew from the point each time, and they
 * decide which margins count. A box moved into another zone thus changes its alignment as well.
 */
#include "core/subtitles/subposgeometry.h"

#include <algorithm>

namespace tovana::subpos {

namespace {

// The read-outs truncate; anything not positive counts as no margin.
int wholeMargin(double value)
{
    const int truncated = int(value);
    return truncated > 0 ? truncated : 0;
}

// Indexed by the Row and Column values, so the order must follow those enums.
const QString rowWords[] = {QStringLiteral("하단"), QStringLiteral("중앙"), QStringLiteral("상단")};
const QString columnWords[] = {QStringLiteral("왼쪽"), QStringLiteral("중앙"),
                               QStringLiteral("오른쪽")};

} // namespace

QPointF clampCentre(double x, double y)
{
    // Keeps x within 87..393 and y within 17..253, half a box from each edge.
    x = std::max(std::min(x, canvasWidth - boxHalfWidth), boxHalfWidth);
    y = std::max(std::min(y, canvasHeight - boxHalfHeight), boxHalfHeight);
    return {x, y};
}

QPointF placedCentre(int alignment, int marginV, int marginL, int marginR)
{
    // Divides before it multiplies, as the read-outs do: 39 and 123 come back one lower.
    const int i = alignment - 1;
    // Alignment 9 gives i = 8, so row 2 (top) and column 2 (right).
    const int row = i / 3;
    const int column = i % 3;
    double y = canvasHeight / 2;
    // Alignment 2 with marginV 36 gives 270 - 9 - 17 = 244. A large margin can leave the row: 400
    // gives about 153, which rowAt reads as the middle.
    if (row == BottomRow)
        y = canvasHeight - marginV / referenceHeight * canvasHeight - boxHalfHeight;
    else if (row == TopRow)
        y = marginV / referenceHeight * canvasHeight + boxHalfHeight;
    double x = canvasWidth / 2;
    if (column == LeftColumn)
        x = marginL / referenceWidth * canvasWidth + boxHalfWidth;
    else if (column == RightColumn)
        x = canvasWidth - marginR / referenceWidth * canvasWidth - boxHalfWidth;
    return {x, y};
}

Row rowAt(double y)
{
    // The limits here and in columnAt are thirds of the 270 x 480 canvas, written as literals;
    // they must change along with the canvas size.
    if (y > 180)
        return BottomRow;
    if (y < 90)
        return TopRow;
    return MiddleRow;
}

Column columnAt(double x)
{
    if (x < 160)
        return LeftColumn;
    if (x > 320)
        return RightColumn;
    return CentreColumn;
}

int alignmentAt(const QPointF &centre)
{
    return 3 * rowAt(centre.y()) + columnAt(centre.x()) + 1;
}

int marginVAt(const QPointF &centre)
{
    const double y = centre.y();
    switch (rowAt(y)) {
    case BottomRow:
        // Reverses placedCentre: y = 244 leaves 9 canvas pixels below the box, which is 36 in the
        // reference frame. As the bottom row begins above 180, the margin read stays below 292.
        return wholeMargin((canvasHeight - (y + boxHalfHeight)) / canvasHeight * referenceHeight);
    case TopRow:
        return wholeMargin((y - boxHalfHeight) / canvasHeight * referenceHeight);
    case MiddleRow:
        break;
    }
    return 0;
}

int marginLAt(const QPointF &centre)
{
    if (columnAt(centre.x()) != LeftColumn)
        return 0;
    return wholeMargin((centre.x() - boxHalfWidth) / canvasWidth * referenceWidth);
}

int marginRAt(const QPointF &centre)
{
    if (columnAt(centre.x()) != RightColumn)
        return 0;
    return wholeMargin((canvasWidth - (centre.x() + boxHalfWidth)) / canvasWidth * referenceWidth);
}

QString positionText(const QPointF &centre)
{
    // The two-string arg() fills %1 and %2 together, and each later call fills the lowest number
    // left, so the order of the calls matters.
    return QStringLiteral("위치: %1 %2   ·   아래/위 여백 %3,  좌 %4,  우 %5")
        .arg(rowWords[rowAt(centre.y())], columnWords[columnAt(centre.x())])
        .arg(marginVAt(centre))
        .arg(marginLAt(centre))
        .arg(marginRAt(centre));
}

QList<SnapPosition> snapPositions()
{
    return {{QStringLiteral("↖ 상단 왼쪽"), 7, 36, 40, 0},
            {QStringLiteral("↑ 상단 중앙"), 8, 36, 0, 0},
            {QStringLiteral("↗ 상단 오른쪽"), 9, 36, 0, 40},
            {QStringLiteral("← 중앙 왼쪽"), 4, 0, 40, 0},
            {QStringLiteral("● 정중앙"), 5, 0, 0, 0},
            {QStringLiteral("→ 중앙 오른쪽"), 6, 0, 0, 40},
            {QStringLiteral("↙ 하단 왼쪽"), 1, 36, 40, 0},
            {QStringLiteral("↓ 하단 중앙"), 2, 36, 0, 0},
            {QStringLiteral("↘ 하단 오른쪽"), 3, 36, 0, 40}};
}

} // namespace tovana::subpos
