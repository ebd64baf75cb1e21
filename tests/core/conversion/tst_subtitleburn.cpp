/*
 * Converts small generated clips with the real ffmpeg and judges a burned subtitle by the picture.
 * initTestCase converts a clip without a subtitle and keeps its frame at 1 s in plainFrame, which
 * the later tests need. They put a subtitle or a movie under an awkward name and hand it to
 * burnAndCompare, which converts with the same default settings and counts the pixels that differ
 * from that frame.
 */
#include "core/command/ffmpegargs.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/runconversion.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

// Subtitle file names with every character the filter syntax knows must reach ffmpeg as the very
// file on disk: the real ffmpeg burns them, and the picture changes.
class SubtitleBurnTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString clip;
    test::RgbFrame plainFrame;
    // Counted up before use, so the first output is out-1.mp4 and no conversion writes over an
    // earlier one.
    int outputs = 0;

    QString nextOutput() { return dir.filePath(QStringLiteral("out-%1.mp4").arg(++outputs)); }

    // Burns with the default settings and checks exit code and picture.
    void burnAndCompare(const RowSubtitle &row, const QString &input, const QString &workDir)
    {
        const FfmpegCommand cmd =
            buildFfmpegCommand(ConversionSettings(), row, input, nextOutput());
        QCOMPARE(cmd.workDir, workDir);
        const test::ConversionRun run = test::runConversion(cmd);
        QVERIFY2(run.ok, qPrintable(run.log));
        // Relies on the command ending with its output path.
        const test::RgbFrame burned = test::frameAt(cmd.args.last(), 1);
        QVERIFY(!burned.isNull());
        // Equal sizes come first, so that the pixel count compares like with like.
        QCOMPARE(burned.width, plainFrame.width);
        QCOMPARE(burned.height, plainFrame.height);
        QVERIFY2(test::changedPixels(burned, plainFrame) > 20,
                 "the subtitle left no trace in the picture");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        clip = dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(test::makeClip(clip, 2.0));
        const FfmpegCommand plain =
            buildFfmpegCommand(ConversionSettings(), {}, clip, nextOutput());
        const test::ConversionRun run = test::runConversion(plain);
        QVERIFY2(run.ok, qPrintable(run.log));
        plainFrame = test::frameAt(plain.args.last(), 1);
        QVERIFY(!plainFrame.isNull());
    }

    void sideCarFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("all specials with Korean") << "자막, 테스트: it's [1]; 끝.srt";
        QTest::newRow("looks like a protocol") << "http:clip.srt";
        QTest::newRow("looks like an option") << "charenc=x.srt";
        QTest::newRow("backslash and quotes") << "a\\b 'c' \"d\".srt";
        QTest::newRow("blanks at both ends") << "  둘레 공백.srt ";
        QTest::newRow("percent signs") << "%1%2 진행률.srt";
    }
    void sideCarFile()
    {
        QFETCH(QString, name);
        const QString folder = dir.filePath(QStringLiteral("subs %1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        // Joined with + and not with arg(), because a name such as "%1%2 진행률.srt" has to keep its
        // percent signs.
        const QString path = folder + QLatin1Char('/') + name;
        QVERIFY(test::writeSrt(path));
        // The subtitle's folder is the expected working directory, although the clip lies
        // elsewhere.
        burnAndCompare({{}, false, path}, clip, folder);
    }

    // The embedded-track form names the input file itself.
    void embeddedTrack()
    {
        const QString srt = dir.filePath(QStringLiteral("track.srt"));
        QVERIFY(test::writeSrt(srt));
        const QString folder = dir.filePath(QStringLiteral("영상 [모음]"));
        QVERIFY(QDir().mkpath(folder));
        const QString movie = folder + QStringLiteral("/영화: 1편, it's [HD]; 끝.mkv");
        QVERIFY(test::runFfmpeg(
            {"-i", clip, "-i", srt, "-map", "0", "-map", "1", "-c", "copy", "-c:s", "srt", movie}));
        // Track 0 is the movie's first subtitle stream; with no subtitle path, the movie's own
        // folder is the working directory expected.
        burnAndCompare({0, false, {}}, movie, folder);
    }
};

TOVANA_CORE_TEST_MAIN(SubtitleBurnTest)
#include "tst_subtitleburn.moc"
