/*
 * Runs one command built from default-constructed settings on a generated two-second clip, under
 * names with Korean letters and a space, then checks the run itself and the codecs, container and
 * length of the file it wrote.
 */
#include "core/command/ffmpegargs.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/runconversion.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

// The settings a fresh panel starts with convert a file with the ffmpeg installed here.
class DefaultConversionTest : public QObject {
    Q_OBJECT

private slots:
    void defaultSettingsConvert()
    {
        QTemporaryDir dir;
        const QString clip = dir.filePath("원본 clip.mkv");
        QVERIFY(test::makeClip(clip, 2.0));
        const QString out = dir.filePath("결과.mp4");

        const FfmpegCommand command = buildFfmpegCommand(ConversionSettings(), {}, clip, out);
        QCOMPARE(command.workDir, dir.path());
        const test::ConversionRun run = test::runConversion(command);
        QVERIFY2(run.ok, qPrintable(run.log));
        // ffmpeg closes its -progress report with this line, so the report must have arrived
        // whole, not just the exit been good.
        QVERIFY(run.progress.contains("progress=end"));

        QCOMPARE(test::probeValues({"-show_entries", "stream=codec_name", out}),
                 QString("h264\naac"));
        QCOMPARE(test::probeValues({"-show_entries", "format=format_name", out}),
                 QString("mov,mp4,m4a,3gp,3g2,mj2"));
        // Frames and audio packets rarely end exactly on 2 s, so lengths between 1.85 and 2.15 s
        // pass.
        QVERIFY(qAbs(test::probeDuration(out) - 2.0) < 0.15);
    }
};

TOVANA_CORE_TEST_MAIN(DefaultConversionTest)
#include "tst_defaultconversion.moc"
