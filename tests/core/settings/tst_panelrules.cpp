/*
 * Checks the functions that decide which optional fields a settings panel shows and the Korean
 * text it displays. Where there are many cases, a _data() slot fills a table and Qt Test runs the
 * slot of the same name once per row, fetching the columns by name. Enum values travel as plain
 * ints and are cast back, so those rows depend on the numbering of the enumerators. The slots
 * share no state.
 */
#include "core/settings/panelrules.h"
#include "support/core/sandbox.h"

using namespace tovana;

class PanelRulesTest : public QObject {
    Q_OBJECT

private slots:
    void customFields_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("fps");
        QTest::addColumn<bool>("sizeShown");
        QTest::addColumn<bool>("rateShown");
        QTest::addColumn<bool>("cfrShown");
        // Index 6 is the custom entry in both lists. The CFR box depends on the frame rate alone:
        // hidden at 0, shown for a fixed rate (3) as well as a custom one (6).
        QTest::newRow("defaults") << 0 << 0 << false << false << false;
        QTest::newRow("custom size, 30 fps") << 6 << 3 << true << false << true;
        QTest::newRow("1920x1080, custom rate") << 3 << 6 << false << true << true;
        QTest::newRow("custom both") << 6 << 6 << true << true << true;
    }
    void customFields()
    {
        QFETCH(int, resolution);
        QFETCH(int, fps);
        QFETCH(bool, sizeShown);
        QFETCH(bool, rateShown);
        QFETCH(bool, cfrShown);
        QCOMPARE(showsCustomSize(Resolution(resolution)), sizeShown);
        QCOMPARE(showsCustomRate(FrameRate(fps)), rateShown);
        QCOMPARE(showsCfrBox(FrameRate(fps)), cfrShown);
    }

    void crfLabel()
    {
        QCOMPARE(crfLabelText(23), QStringLiteral("23  (낮을수록 고화질)"));
        QCOMPARE(crfLabelText(51), QStringLiteral("51  (낮을수록 고화질)"));
    }

    void summaryText_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("text");
        // Alignment follows the numeric keypad: 1-3 bottom, 4-6 middle, 7-9 top, each running
        // left, centre, right. So 9 reads top right.
        QTest::newRow("2/36") << 2 << 36 << 0 << 0 << "하단 중앙 · 세로 여백 36";
        QTest::newRow("1/0") << 1 << 0 << 0 << 0 << "하단 왼쪽 · 세로 여백 0";
        QTest::newRow("3/10") << 3 << 10 << 0 << 0 << "하단 오른쪽 · 세로 여백 10";
        QTest::newRow("4/5") << 4 << 5 << 0 << 0 << "중앙 왼쪽 · 세로 여백 5";
        QTest::newRow("5/0") << 5 << 0 << 0 << 0 << "중앙 중앙 · 세로 여백 0";
        QTest::newRow("6/120") << 6 << 120 << 0 << 0 << "중앙 오른쪽 · 세로 여백 120";
        QTest::newRow("7/0") << 7 << 0 << 0 << 0 << "상단 왼쪽 · 세로 여백 0";
        QTest::newRow("8/36") << 8 << 36 << 0 << 0 << "상단 중앙 · 세로 여백 36";
        QTest::newRow("9/80") << 9 << 80 << 0 << 0 << "상단 오른쪽 · 세로 여백 80";
        // A side margin is named only when it is not 0, left before right, whereas the vertical
        // margin is printed even at 0.
        QTest::newRow("left margin named")
            << 1 << 100 << 80 << 0 << "하단 왼쪽 · 세로 여백 100 · 왼쪽 여백 80";
        QTest::newRow("right margin named")
            << 9 << 36 << 0 << 40 << "상단 오른쪽 · 세로 여백 36 · 오른쪽 여백 40";
        QTest::newRow("both sides")
            << 2 << 36 << 12 << 30 << "하단 중앙 · 세로 여백 36 · 왼쪽 여백 12 · 오른쪽 여백 30";
        // Only the place falls back, to that of alignment 2; the margin passed in is still shown.
        QTest::newRow("off the keypad shows the default place")
            << 12 << 4 << 0 << 0 << "하단 중앙 · 세로 여백 4";
        QTest::newRow("0 (not a number) shows the default place")
            << 0 << 36 << 0 << 0 << "하단 중앙 · 세로 여백 36";
    }
    void summaryText()
    {
        QFETCH(int, alignment);
        QFETCH(int, margin);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(QString, text);
        QCOMPARE(subPosSummaryText(alignment, margin, left, right), text);
    }

    void colourNames()
    {
        QCOMPARE(colourName("#FFFFFF"), QStringLiteral("흰색"));
        QCOMPARE(colourName("#ffff00"), QStringLiteral("노란색"));
        // A colour without a name comes back as its hex code in upper case.
        QCOMPARE(colourName("#12AB9f"), QStringLiteral("#12AB9F"));
        QCOMPARE(colourName("bogus"), QStringLiteral("흰색")); // what the style falls back to
        QCOMPARE(percentText(25), QStringLiteral("+25%"));
        QCOMPARE(percentText(0), QStringLiteral("0%"));
        QCOMPARE(percentText(-100), QStringLiteral("-100%"));
    }

    // A segment of a copied picture starts at a key frame: the panel says so.
    void trimNote()
    {
        ConversionSettings s;
        s.trim = TrimMode::Segment;
        // Needs the default codec to be something other than Copy, since a segment alone must give
        // no note.
        QCOMPARE(trimNoteText(s), QString());
        s.vcodec = VideoCodec::Copy;
        QVERIFY(trimNoteText(s).startsWith(QStringLiteral("영상을 복사하면 구간은")));
        s.trim = TrimMode::Whole;
        QCOMPARE(trimNoteText(s), QString());
        s.trim = TrimMode::Segment;
        // The codec is still Copy here, so the GIF container alone is what silences the note.
        s.container = Container::Gif;
        QCOMPARE(trimNoteText(s), QString());
    }
};

TOVANA_CORE_TEST_MAIN(PanelRulesTest)
#include "tst_panelrules.moc"
