/*
 * Converts between ASS alignment with margins and the centre of a draggable box on a 480 by 270
 * canvas, which stands for a 1920 by 1080 frame at a quarter of its size. placedCentre goes from
 * stored values to a point, clampCentre keeps the whole box on the canvas, and the functions that
 * take a point read alignment, margins and label text back. The expected centres keep 87 pixels
 * from the sides and 17 from top and bottom, half the box each way. Alignment follows from which
 * third of the canvas holds the centre, so moving the box can change it.
 */
#include "core/subtitles/subposgeometry.h"
#include "support/core/sandbox.h"

using namespace tovana::subpos;

namespace {

// Keeps the part of the label before the separator, the row and column names, so the rows needn't
// repeat the margins.
QString words(const QPointF &centre)
{
    return positionText(centre).section("   ·   ", 0, 0);
}

} // namespace

class SubPosGeometryTest : public QObject {
    Q_OBJECT
private slots:
    // Every case starts from placed values (or a raw centre, as a click gives), optionally moves by
    // `move` through the clamp, and reads alignment and margins back.
    void readBack_data()
    {
        QTest::addColumn<QList<int>>("placed"); // alignment, V, L, R; empty: start from `move`
        QTest::addColumn<QPointF>("move");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QList<int>>("readBack"); // alignment, V, L, R
        QTest::addColumn<QString>("words");

        using L = QList<int>;
        // A margin of 36 is 9 canvas pixels. The lowest centre is 253, so the box sits at 244.
        QTest::newRow("defaults") << L{2, 36, 0, 0} << QPointF() << QPointF(240, 244)
                                  << L{2, 36, 0, 0} << "위치: 하단 중앙";
        // A click in the corner would leave most of the box outside; the clamp moves it to the
        // nearest centre that fits, where both margins are 0.
        QTest::newRow("click at 0,0")
            << L{} << QPointF(0, 0) << QPointF(87, 17) << L{7, 0, 0, 0} << "위치: 상단 왼쪽";
        QTest::newRow("click past bottom right") << L{} << QPointF(900, 900) << QPointF(393, 253)
                                                 << L{3, 0, 0, 0} << "위치: 하단 오른쪽";

        // These two tables run row by row from the top left and must match the order and number of
        // snapPositions(), since the loop below indexes them with its counter.
        const QPointF snapCentres[] = {{97, 26},   {240, 26}, {383, 26},  {97, 135}, {240, 135},
                                       {383, 135}, {97, 244}, {240, 244}, {383, 244}};
        const QStringList snapWords = {"상단 왼쪽", "상단 중앙", "상단 오른쪽",
                                       "중앙 왼쪽", "중앙 중앙", "중앙 오른쪽",
                                       "하단 왼쪽", "하단 중앙", "하단 오른쪽"};
        const QList<SnapPosition> snaps = snapPositions();
        for (int i = 0; i < snaps.size(); ++i) {
            const SnapPosition &s = snaps[i];
            const L values{s.alignment, s.marginV, s.marginL, s.marginR};
            // The same values go in and are expected back, so a snap position has to survive the
            // round trip without losing a pixel.
            QTest::addRow("snap %s", qPrintable(s.text))
                << values << QPointF() << snapCentres[i] << values << "위치: " + snapWords[i];
        }

        // Borders belong to the centre column and the middle row.
        QTest::newRow("border x 160 y 90")
            << L{} << QPointF(160, 90) << QPointF(160, 90) << L{5, 0, 0, 0} << "위치: 중앙 중앙";
        QTest::newRow("border x 320 y 180")
            << L{} << QPointF(320, 180) << QPointF(320, 180) << L{5, 0, 0, 0} << "위치: 중앙 중앙";
        // Half a pixel past both borders leaves 72.5 canvas pixels to the left and bottom limits,
        // which is 290 in the frame.
        QTest::newRow("just outside the borders")
            << L{} << QPointF(159.5, 180.5) << QPointF(159.5, 180.5) << L{1, 290, 290, 0}
            << "위치: 하단 왼쪽";
        QTest::newRow("just above 90, right of 320")
            << L{} << QPointF(320.5, 89.5) << QPointF(320.5, 89.5) << L{9, 290, 0, 290}
            << "위치: 상단 오른쪽";
        // The largest margins the strict borders allow.
        QTest::newRow("bottom margin 291")
            << L{1, 291, 291, 0} << QPointF() << QPointF(159.75, 180.25) << L{1, 291, 291, 0}
            << "위치: 하단 왼쪽";
        // 292 is 73 canvas pixels, and 253 - 73 is exactly 180. That border belongs to the middle
        // row, so the margins are lost; 291 stops at 180.25 and keeps them.
        QTest::newRow("bottom margin 292 lands on the border")
            << L{3, 292, 0, 292} << QPointF() << QPointF(320, 180) << L{5, 0, 0, 0}
            << "위치: 중앙 중앙";

        // Dividing before multiplying loses a pixel for some values.
        QTest::newRow("vertical 39 reads 38") << L{2, 39, 0, 0} << QPointF() << QPointF(240, 243.25)
                                              << L{2, 38, 0, 0} << "위치: 하단 중앙";
        // 39 is 9.75 canvas pixels, but its share of the canvas height has no exact binary form.
        // The result falls just short of 39 and is cut, not rounded.
        QTest::newRow("top 39 reads 38") << L{8, 39, 0, 0} << QPointF() << QPointF(240, 26.75)
                                         << L{8, 38, 0, 0} << "위치: 상단 중앙";
        QTest::newRow("left 123 reads 122") << L{1, 36, 123, 0} << QPointF() << QPointF(117.75, 244)
                                            << L{1, 36, 122, 0} << "위치: 하단 왼쪽";
        QTest::newRow("right 123 reads 122")
            << L{3, 36, 0, 123} << QPointF() << QPointF(362.25, 244) << L{3, 36, 0, 122}
            << "위치: 하단 오른쪽";

        // Margins of the other rows and columns are ignored.
        QTest::newRow("middle row ignores V, centre ignores sides")
            << L{5, 500, 300, 300} << QPointF() << QPointF(240, 135) << L{5, 0, 0, 0}
            << "위치: 중앙 중앙";
        // An alignment of 0 is treated as bottom centre, where the side margins of 40 don't count.
        QTest::newRow("alignment 0 (not a number)")
            << L{0, 36, 40, 40} << QPointF() << QPointF(240, 244) << L{2, 36, 0, 0}
            << "위치: 하단 중앙";
        // Numbers outside 1 to 9 still give a column by their remainder: 11 leaves 2 for the
        // centre, and 10 leaves 1 for the left.
        QTest::newRow("alignment 11: middle row, centre column")
            << L{11, 36, 40, 40} << QPointF() << QPointF(240, 135) << L{5, 0, 0, 0}
            << "위치: 중앙 중앙";
        QTest::newRow("alignment 10: middle row, left column")
            << L{10, 36, 40, 0} << QPointF() << QPointF(97, 135) << L{4, 0, 40, 0}
            << "위치: 중앙 왼쪽";
        // -5 lands in the left column too, although -5 % 3 is -2 in C++, so comparing that
        // remainder with 1 would miss it.
        QTest::newRow("alignment -5: middle row, left column")
            << L{-5, 36, 0, 0} << QPointF() << QPointF(87, 135) << L{4, 0, 0, 0}
            << "위치: 중앙 왼쪽";

        // Clamping can carry the box into another row or column.
        QTest::newRow("huge bottom margin clamps to the top")
            << L{2, 5000, 0, 0} << QPointF() << QPointF(240, 17) << L{8, 0, 0, 0}
            << "위치: 상단 중앙";
        // The box stops at the right limit, and its place there decides the alignment: 4 becomes
        // 6, with a right margin of 0.
        QTest::newRow("huge left margin clamps to the right")
            << L{4, 0, 99999, 0} << QPointF() << QPointF(393, 135) << L{6, 0, 0, 0}
            << "위치: 중앙 오른쪽";
        // -100 would push the box 25 pixels beyond each edge, so it comes back as 0.
        QTest::newRow("negative margin clamps to the edge")
            << L{1, -100, -100, 0} << QPointF() << QPointF(87, 253) << L{1, 0, 0, 0}
            << "위치: 하단 왼쪽";

        // Arrow keys: 4 canvas pixels (16 reference), 16 with Shift (64 reference).
        QTest::newRow("Up") << L{2, 36, 0, 0} << QPointF(0, -arrowStep(false)) << QPointF(240, 240)
                            << L{2, 52, 0, 0} << "위치: 하단 중앙";
        // 16 canvas pixels up from 244 is 228, and the margin grows by 64 from 36 to 100.
        QTest::newRow("Shift+Up") << L{2, 36, 0, 0} << QPointF(0, -arrowStep(true))
                                  << QPointF(240, 228) << L{2, 100, 0, 0} << "위치: 하단 중앙";
        // From 383 there are 10 pixels left to the limit, so a step of 16 is cut short and the
        // margin ends at 0.
        QTest::newRow("Shift+Right from bottom right")
            << L{3, 36, 0, 40} << QPointF(arrowStep(true), 0) << QPointF(393, 244) << L{3, 36, 0, 0}
            << "위치: 하단 오른쪽";
        QTest::newRow("Left from bottom left")
            << L{1, 36, 40, 0} << QPointF(-arrowStep(false), 0) << QPointF(93, 244)
            << L{1, 36, 24, 0} << "위치: 하단 왼쪽";
    }
    void readBack()
    {
        QFETCH(QList<int>, placed);
        QFETCH(QPointF, move);
        QFETCH(QPointF, centre);
        QFETCH(QList<int>, readBack);
        QFETCH(QString, words);

        // With nothing placed the start is the origin, so `move` is then the clicked point itself.
        QPointF c =
            placed.isEmpty() ? QPointF() : placedCentre(placed[0], placed[1], placed[2], placed[3]);
        // Unmoved cases pass through the clamp as well; the rows with huge or negative margins
        // depend on that.
        c = clampCentre(c.x() + move.x(), c.y() + move.y());
        QCOMPARE(c, centre);
        const QList<int> got{alignmentAt(c), marginVAt(c), marginLAt(c), marginRAt(c)};
        QCOMPARE(got, readBack);
        // The fetched variable hides the helper of the same name, hence the leading colons.
        QCOMPARE(::words(c), words);
    }

    // Pins the full label, including the separator that words() splits at. Above the middle the
    // same margin is measured from the top.
    void positionLabelText()
    {
        QCOMPARE(positionText(placedCentre(2, 36, 0, 0)),
                 QStringLiteral("위치: 하단 중앙   ·   아래/위 여백 36,  좌 0,  우 0"));
        QCOMPARE(positionText(placedCentre(7, 36, 40, 0)),
                 QStringLiteral("위치: 상단 왼쪽   ·   아래/위 여백 36,  좌 40,  우 0"));
    }

    // Nothing on the canvas reads back a margin above 291 or below 0.
    void marginsStayInRange()
    {
        // A step of 0.25 is one pixel of the frame, so every vertical margin is visited. Both
        // steps are exact in binary, so the sums don't drift and y reaches 270 itself.
        for (double y = 0; y <= 270; y += 0.25) {
            for (double x = 0; x <= 480; x += 2.25) {
                const QPointF c = clampCentre(x, y);
                for (int m : {marginVAt(c), marginLAt(c), marginRAt(c)}) {
                    QVERIFY(m >= 0);
                    QVERIFY(m <= 291);
                }
                QVERIFY(alignmentAt(c) >= 1 && alignmentAt(c) <= 9);
            }
        }
    }
};

TOVANA_CORE_TEST_MAIN(SubPosGeometryTest)
#include "tst_subposgeometry.moc"
