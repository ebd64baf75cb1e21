/*
 * Checks the looks taken at a source before encoding. analysisRuns decides from the settings, the
 * row's subtitle and the probed streams which runs are needed; parseCropDetect and combinedCrop
 * turn logged boxes into one crop; withAnalysis stores what the runs printed in a copy of the
 * source. Settings changes travel through the table as functions, applied to fresh
 * ConversionSettings for each row.
 */
#include "core/engine/sourceanalysis.h"
#include "support/core/sandbox.h"

#include <functional>

using namespace tovana;

using S = ConversionSettings;
using Tweak = std::function<void(S &)>;
// Qt Test keeps column values by meta type, so these types must be declared before addColumn and
// QFETCH can use them.
Q_DECLARE_METATYPE(Tweak)
Q_DECLARE_METATYPE(tovana::RowSubtitle)
Q_DECLARE_METATYPE(tovana::CropArea)

namespace {

// Builds a source that looks probed without reading a file: 320 x 240 h264, with one subtitle
// stream only when a codec is given.
SourceFile probed(double duration, const char *subtitleCodec = nullptr, int rotation = 0)
{
    SourceFile f(QStringLiteral("/v/in.mkv"));
    MediaInfo m;
    m.duration = duration;
    m.hasVideo = true;
    m.video.codec = QStringLiteral("h264");
    m.video.width = 320;
    m.video.height = 240;
    m.video.rotation = rotation;
    if (subtitleCodec) {
        SubtitleStream s;
        s.codec = QLatin1String(subtitleCodec);
        m.subtitles << s;
    }
    f.media = m;
    return f;
}

} // namespace

class SourceAnalysisTest : public QObject {
    Q_OBJECT

private slots:
    // A look only when the settings need one, and only at what the encode will use.
    void runs_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<RowSubtitle>("row");
        QTest::addColumn<QString>("subtitleCodec");
        QTest::addColumn<QStringList>("kinds"); // "crop@seconds", "header:input"
        const RowSubtitle none;
        const auto crop = [](S &s) { s.fltCrop = true; };
        // The lambda is wrapped in Tweak because the type streamed in must be exactly the column's
        // type, and a bare lambda has its own.
        QTest::newRow("nothing asked") << Tweak([](S &) {}) << none << "" << QStringList{};
        // The 8 s source is sampled at its quarters: 2, 4 and 6 s.
        QTest::newRow("crop: three frames away from the start")
            << Tweak(crop) << none << "" << QStringList{"crop@2.000", "crop@4.000", "crop@6.000"};
        QTest::newRow("crop, copied picture") << Tweak([](S &s) {
            s.fltCrop = true;
            s.vcodec = VideoCodec::Copy;
        }) << none << "" << QStringList{};
        QTest::newRow("crop, sound alone") << Tweak([](S &s) {
            s.fltCrop = true;
            s.extract = ExtractMode::AudioOnly;
        }) << none << "" << QStringList{};
        // Burned ASS needs its header read from the file holding it; SRT in the next row has no
        // such header and causes no run.
        QTest::newRow("embedded ASS burned") << Tweak([](S &) {}) << RowSubtitle{0, false, {}}
                                             << "ass" << QStringList{"header:/v/in.mkv"};
        QTest::newRow("embedded SRT burned")
            << Tweak([](S &) {}) << RowSubtitle{0, false, {}} << "subrip" << QStringList{};
        QTest::newRow("ASS side-car") << Tweak([](S &) {}) << RowSubtitle{{}, false, "/v/in.ass"}
                                      << "" << QStringList{"header:/v/in.ass"};
        QTest::newRow("ASS side-car, burning off")
            << Tweak([](S &s) { s.subBurn = false; }) << RowSubtitle{{}, false, "/v/in.ass"} << ""
            << QStringList{};
        QTest::newRow("ASS side-car as a soft track")
            << Tweak([](S &s) { s.subEmbed = SubtitleEmbed::Embedded; })
            << RowSubtitle{{}, false, "/v/in.ass"} << "" << QStringList{};
        // The typed path ends in a space that must be trimmed, both for the extension to be
        // recognised and for the path handed to -i.
        QTest::newRow("crop and a typed ASS path")
            << Tweak([](S &s) {
                   s.fltCrop = true;
                   s.subPath = "/typed/x.ssa ";
               })
            << none << ""
            << QStringList{"crop@2.000", "crop@4.000", "crop@6.000", "header:/typed/x.ssa"};
    }
    void runs()
    {
        QFETCH(Tweak, tweak);
        QFETCH(RowSubtitle, row);
        QFETCH(QString, subtitleCodec);
        QFETCH(QStringList, kinds);
        S s;
        tweak(s);
        // The pointer from qPrintable lives only until this statement ends, which is enough
        // because probed() copies the codec into a QString.
        const SourceFile source =
            probed(8.0, subtitleCodec.isEmpty() ? nullptr : qPrintable(subtitleCodec));
        QStringList got;
        for (const AnalysisRun &r : analysisRuns(s, row, source)) {
            // The value after -ss or -i identifies the run. If the option were absent, indexOf
            // would give -1 and the first argument would be compared, failing the row.
            if (r.kind == AnalysisRun::CropSample)
                got << "crop@" + r.args.value(r.args.indexOf("-ss") + 1);
            else
                got << "header:" + r.args.value(r.args.indexOf("-i") + 1);
        }
        QCOMPARE(got, kinds);
    }

    void cropDetectLog()
    {
        const QString log = QStringLiteral(
            "[Parsed_cropdetect_0 @ 0x1] x1:0 x2:319 y1:30 y2:209 w:320 h:180 x:0 y:30 pts:2560 "
            "t:0.2 crop=320:180:0:30\n[Parsed_cropdetect_0 @ 0x1] x1:2 x2:317 y1:32 y2:207 "
            "w:316 h:176 x:2 y:32 pts:3072 t:0.24 crop=316:176:2:32\nframe=5");
        // The last crop in the log wins, read as width, height, x, y. The extra parentheses keep
        // the macro from splitting at the commas.
        QCOMPARE(parseCropDetect(log), (CropArea{316, 176, 2, 32}));
        QVERIFY(!parseCropDetect(QStringLiteral("frame=5 fps=0")));
    }

    void combined_data()
    {
        QTest::addColumn<QList<CropArea>>("samples");
        QTest::addColumn<bool>("found");
        QTest::addColumn<CropArea>("area");
        QTest::newRow("all alike") << QList<CropArea>{{320, 180, 0, 30}, {320, 180, 0, 30}} << true
                                   << CropArea{320, 180, 0, 30};
        // A dark frame finds a smaller box inside the picture; the picture's box wins.
        QTest::newRow("a dark frame") << QList<CropArea>{{52, 32, 108, 68}, {320, 180, 0, 30}}
                                      << true << CropArea{320, 180, 0, 30};
        // A box with negative sides is left out, so it cannot widen the result.
        QTest::newRow("a black frame finds nothing")
            << QList<CropArea>{{-320, -240, 320, 240}, {300, 180, 10, 30}} << true
            << CropArea{300, 180, 10, 30};
        QTest::newRow("the whole frame")
            << QList<CropArea>{{320, 240, 0, 0}} << false << CropArea{};
        // Together the boxes span x 1 to 202 and y 30 to 131, so 201 x 101, cut down to 200 x 100
        // with the corner kept.
        QTest::newRow("odd sides made even")
            << QList<CropArea>{{200, 100, 1, 30}, {200, 100, 2, 31}} << true
            << CropArea{200, 100, 1, 30};
        QTest::newRow("nothing") << QList<CropArea>{} << false << CropArea{};
    }
    void combined()
    {
        QFETCH(QList<CropArea>, samples);
        QFETCH(bool, found);
        QFETCH(CropArea, area);
        const std::optional<CropArea> got = combinedCrop(samples, 320, 240);
        QCOMPARE(got.has_value(), found);
        if (found)
            QCOMPARE(*got, area);
    }

    // What the runs wrote lands in the source; a phone clip's crop is in its shown orientation.
    void resultsLand()
    {
        const SourceFile phone = probed(8.0, nullptr, 90);
        // Outputs are matched to runs by position, so the texts below must follow this order.
        const QList<AnalysisRun> runs{{AnalysisRun::CropSample, {}, {}},
                                      {AnalysisRun::SubtitleHeader, {}, {}}};
        const SourceFile looked = withAnalysis(
            phone, runs,
            {"crop=240:320:0:0\n", "[Script Info]\nPlayResX: 1280\nPlayResY: 720\n[V4+ Styles]\n"});
        QVERIFY(!looked.crop); // the whole frame as shown (240 x 320)
        QCOMPARE(looked.subtitleScript, (ScriptResolution{1280, 720}));
        // A run that printed nothing usable leaves its field unset.
        const SourceFile failed = withAnalysis(phone, runs, {"", "Invalid data"});
        QVERIFY(!failed.crop && !failed.subtitleScript);
    }
};

TOVANA_CORE_TEST_MAIN(SourceAnalysisTest)
#include "tst_sourceanalysis.moc"
