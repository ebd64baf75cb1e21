#include "core/command/ffmpegargs.h"
#include "core/engine/sourceanalysis.h"
#include "core/subtitles/subposgeometry.h"
#include "support/core/mediacheck.h"
#include "support/core/parallelrun.h"
#include "support/core/sandbox.h"

#include <QFile>
#include <QRect>
#include <QTemporaryDir>

using namespace tovana;

using S = ConversionSettings;

namespace {

constexpr int frameWidth = 960; // half the position dialog's 1920x1080 reference
constexpr int frameHeight = 540;
constexpr double scale = frameWidth / subpos::referenceWidth;

// The text drawn on the flat grey frame: every pixel clearly away from the grey (the outline
// too), or only the white letters themselves.
QRect inkBox(const test::RgbFrame &f, bool lettersOnly = false)
{
    QRect box;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const qsizetype i = (qsizetype(y) * f.width + x) * 3;
            int away = 0, darkest = 255;
            for (int c = 0; c < 3; ++c) {
                away = std::max(away, std::abs(int(quint8(f.pixels[i + c])) - 128));
                darkest = std::min(darkest, int(quint8(f.pixels[i + c])));
            }
            if (lettersOnly ? darkest > 200 : away > 40)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

// Where the position dialog puts the caption box's edges for a placement, in output pixels.
struct Edges {
    double left, top, right, bottom;
};
Edges dialogEdges(int alignment, int marginV, int marginL, int marginR)
{
    const QPointF c = subpos::placedCentre(alignment, marginV, marginL, marginR);
    const double x = frameWidth / subpos::canvasWidth, y = frameHeight / subpos::canvasHeight;
    return {(c.x() - subpos::boxHalfWidth) * x, (c.y() - subpos::boxHalfHeight) * y,
            (c.x() + subpos::boxHalfWidth) * x, (c.y() + subpos::boxHalfHeight) * y};
}

S placed(int alignment, int marginV, int marginL, int marginR)
{
    S s;
    s.subAlign = alignment;
    s.subMarginV = marginV;
    s.subMarginL = marginL;
    s.subMarginR = marginR;
    return s;
}

} // namespace

// Burned subtitles land where the position dialog shows them, at the size the panel gives, in
// the font chosen: measured in real output frames.
class BurnPlacementTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString clip;
    QString srt;
    QString ass; // the same text as ASS, laid out in its own 1280x720 script

    // Burns `subtitle` into the clip with each of the settings; the frames, in order.
    QList<test::RgbFrame> burn(const QList<S> &settings, const QString &subtitle)
    {
        QList<FfmpegCommand> commands;
        QStringList outputs;
        const RowSubtitle row{{}, false, subtitle};
        for (const S &s : settings) {
            SourceFile source(clip);
            source.media = test::probeAll({clip}).first();
            // An ASS file's script resolution is read before the encode, as the batch does.
            const QList<AnalysisRun> runs = analysisRuns(s, row, source);
            if (!runs.isEmpty()) {
                SourceAnalyzer analyzer;
                std::optional<SourceFile> looked;
                connect(&analyzer, &SourceAnalyzer::finished, this,
                        [&looked](const SourceFile &f) { looked = f; });
                analyzer.start(source, runs);
                if (QTest::qWaitFor([&] { return looked.has_value(); }, analysisTimeoutMs))
                    source = *looked;
            }
            outputs << dir.filePath(QStringLiteral("burned%1.mp4").arg(commands.size()));
            commands << buildFfmpegCommand(s, row, source, outputs.last());
        }
        QList<test::RgbFrame> frames;
        const QList<test::ConversionRun> runs = test::runConversions(commands);
        for (int i = 0; i < runs.size(); ++i) {
            if (!runs.at(i).ok)
                qWarning().noquote() << runs.at(i).log;
            frames << (runs.at(i).ok ? test::frameAt(outputs.at(i), 0.2) : test::RgbFrame());
        }
        return frames;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        clip = dir.filePath(QStringLiteral("grey.mp4"));
        QCOMPARE(test::runFfmpegAll({{"-f", "lavfi", "-i",
                                      QStringLiteral("color=c=0x808080:s=%1x%2:r=10:d=0.4")
                                          .arg(frameWidth)
                                          .arg(frameHeight),
                                      "-c:v", "libx264", "-pix_fmt", "yuv420p", clip}}),
                 QString());
        // Latin letters with descenders next to Hangul: a missing font shows in the Latin ones.
        srt = dir.filePath(QStringLiteral("text.srt"));
        QFile s(srt);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("1\n00:00:00,000 --> 00:00:05,000\n자막 테스트 Hgy\n\n");
        s.close();
        ass = dir.filePath(QStringLiteral("text.ass"));
        QFile a(ass);
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("[Script Info]\nScriptType: v4.00+\nPlayResX: 1280\nPlayResY: 720\n\n"
                "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, "
                "Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
                "MarginV, Encoding\nStyle: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,"
                "&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n\n[Events]\nFormat: Layer, "
                "Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\nDialogue: 0,"
                "0:00:00.00,0:00:05.00,Default,,0,0,0,,자막 테스트 Hgy\n");
    }

    // The three placements that were 4-5 times off. The caption's line box sits at the
    // dialog's edge: the descenders reach its bottom, the Hangul and capitals stay a little
    // below its top (measured at margin 0), the glyphs reach its sides within a few pixels.
    void placementMatchesTheDialog()
    {
        const QList<S> settings{placed(2, 36, 0, 0), placed(9, 56, 0, 92), placed(4, 0, 40, 0),
                                placed(9, 20, 0, 20), placed(9, 0, 0, 0)};
        const QList<test::RgbFrame> frames = burn(settings, srt);
        QList<QRect> ink;
        // The letters, not their outline (which reaches past the line box by its width).
        for (const test::RgbFrame &f : frames) {
            QVERIFY(!f.isNull());
            ink << inkBox(f, true);
            QVERIFY(!ink.last().isEmpty());
        }

        const Edges bottom = dialogEdges(2, 36, 0, 0);
        QVERIFY2(std::abs((frameHeight - 1 - ink[0].bottom()) - (frameHeight - bottom.bottom)) <= 3,
                 qPrintable(QStringLiteral("gap %1, dialog %2")
                                .arg(frameHeight - 1 - ink[0].bottom())
                                .arg(frameHeight - bottom.bottom)));
        QVERIFY(std::abs(ink[0].center().x() - frameWidth / 2) <= 3);

        // Top right with margins 56 and 92: moved from margins of 20 by as much as the dialog
        // moves its box (the glyphs' own side bearings and ascent cancel out).
        const Edges far = dialogEdges(9, 56, 0, 92);
        const Edges near = dialogEdges(9, 20, 0, 20);
        const double top = ink[1].top() - ink[3].top();
        const double right = ink[3].right() - ink[1].right();
        QVERIFY2(std::abs(top - (far.top - near.top)) <= 3,
                 qPrintable(QStringLiteral("%1 against %2").arg(top).arg(far.top - near.top)));
        QVERIFY2(
            std::abs(right - (near.right - far.right)) <= 3,
            qPrintable(QStringLiteral("%1 against %2").arg(right).arg(near.right - far.right)));
        // At margin 0 the line box touches the frame: the ink starts within the font's own
        // space above the letters.
        QVERIFY2(ink[4].top() < 20 * scale + 4, qPrintable(QString::number(ink[4].top())));

        const Edges left = dialogEdges(4, 0, 40, 0);
        QVERIFY2(std::abs(ink[2].left() - left.left) <= 3,
                 qPrintable(QStringLiteral("%1 against %2").arg(ink[2].left()).arg(left.left)));
        QVERIFY(std::abs(ink[2].center().y() - frameHeight / 2) <= 6);
    }

    // An ASS file's own script resolution is read first, so the same settings place and size
    // it as they do SRT text.
    void assSideCarLikeSrt()
    {
        const QList<S> settings{placed(2, 36, 0, 0)};
        const QRect fromSrt = inkBox(burn(settings, srt).value(0));
        const QRect fromAss = inkBox(burn(settings, ass).value(0));
        QVERIFY(!fromSrt.isEmpty() && !fromAss.isEmpty());
        QVERIFY2(std::abs(fromAss.bottom() - fromSrt.bottom()) <= 3 &&
                     std::abs(fromAss.height() - fromSrt.height()) <= 3 &&
                     std::abs(fromAss.width() - fromSrt.width()) <= 12,
                 qPrintable(QStringLiteral("ASS %1,%2 %3x%4; SRT %5,%6 %7x%8")
                                .arg(fromAss.x())
                                .arg(fromAss.y())
                                .arg(fromAss.width())
                                .arg(fromAss.height())
                                .arg(fromSrt.x())
                                .arg(fromSrt.y())
                                .arg(fromSrt.width())
                                .arg(fromSrt.height())));
    }

    // The default is the installed Korean font; another family picked draws other glyphs, and
    // the size keeps the line height it had (28 of the 288-line script).
    void fontsDiffer()
    {
        S chosen = placed(2, 36, 0, 0);
        chosen.subFontFamily = QStringLiteral("Noto Serif CJK KR");
        S named = placed(2, 36, 0, 0);
        named.subFontFamily = QStringLiteral("Noto Sans CJK KR");
        S missing = placed(2, 36, 0, 0);
        missing.subFont = SubtitleFont::NanumGothic; // not installed here
        const QList<test::RgbFrame> frames =
            burn({placed(2, 36, 0, 0), chosen, named, missing}, srt);
        for (const test::RgbFrame &f : frames)
            QVERIFY(!f.isNull());
        QVERIFY(test::changedPixels(frames[0], frames[1]) > 500);
        QCOMPARE(test::changedPixels(frames[0], frames[2]), 0);
        QVERIFY(test::changedPixels(frames[0], frames[3]) > 500);
        // FontSize 28 is the line height in the 288-line script; the ink with its outline
        // fills about nine tenths of it.
        const double line = 28.0 * frameHeight / 288;
        const QRect ink = inkBox(frames[0]);
        QVERIFY2(std::abs(ink.height() - 0.9 * line) <= 4,
                 qPrintable(QString::number(ink.height())));
    }
};

TOVANA_CORE_TEST_MAIN(BurnPlacementTest)
#include "tst_burnplacement.moc"
