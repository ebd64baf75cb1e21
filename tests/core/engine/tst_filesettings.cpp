#include "core/media/tools.h"
#include "core/settings/builtinpresets.h"
#include "support/core/batchharness.h"
#include "support/core/faketool.h"
#include "support/core/mediacheck.h"
#include "support/core/parallelrun.h"
#include "support/core/sandbox.h"

#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tovana;

// Files with settings of their own convert with them in the same batch as the rest, and a look
// at a source before its encode (crop detection) runs in the background with the batch.
class FileSettingsTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of what the test makes

    QTemporaryDir dir;
    QString plain;
    QString letterboxed;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        plain = dir.filePath(QStringLiteral("plain.mp4"));
        letterboxed = dir.filePath(QStringLiteral("boxed.mp4"));
        QCOMPARE(
            test::runFfmpegAll(
                {{"-f", "lavfi", "-i", "testsrc=s=160x90:r=25:d=1", "-f", "lavfi", "-i", "sine=d=1",
                  "-shortest", "-c:v", "libx264", "-c:a", "aac", plain},
                 {"-f", "lavfi", "-i",
                  "testsrc=s=160x90:r=25:d=2,lutyuv=y='clip(val,60,235)',pad=160:122:0:16:black",
                  "-f", "lavfi", "-i", "sine=d=2", "-shortest", "-c:v", "libx264", "-c:a", "aac",
                  letterboxed}}),
            QString());
    }
    void cleanup() { toolsInUse = Tools::located(); }

    void rowsConvertWithTheirOwnSettings()
    {
        test::BatchHarness b(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                             toolsInUse);
        const QList<quint64> ids = b.add({plain, letterboxed, plain});
        QVERIFY(b.waitForProbes());
        ConversionSettings webm = withBuiltInPreset({}, Preset::WebM);
        ConversionSettings cropped;
        cropped.container = Container::Mkv;
        cropped.fltCrop = true;
        b.model.setOwnSettings(ids.at(0), webm);
        b.model.setOwnSettings(ids.at(1), cropped);
        b.settings.concurrent = Concurrency::Three;
        b.output.folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(b.start());
        QVERIFY(b.waitForEnd());
        QVERIFY(b.summary && b.summary->ok());

        const QString out = b.output.folder + QLatin1Char('/');
        QCOMPARE(test::probeValues({"-show_entries", "stream=codec_name", out + "plain.webm"}),
                 QStringLiteral("vp9\nopus"));
        QCOMPARE(test::probeValues({"-show_entries", "stream=codec_name,width,height",
                                    "-select_streams", "v", out + "boxed.mkv"}),
                 QStringLiteral("h264\n160\n90"));
        // The third row has none of its own: the batch's settings.
        QCOMPARE(test::probeValues({"-show_entries", "stream=codec_name", out + "plain.mp4"}),
                 QStringLiteral("h264\naac"));
    }

    // A batch cancelled, or a row removed, while its source is being looked at: the look ends,
    // the file never starts and stays waiting.
    void lookEndsWithTheBatch()
    {
        QTemporaryDir tools;
        const QString real = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QVERIFY(!real.isEmpty());
        // cropdetect takes for ever here; everything else is the real ffmpeg.
        QVERIFY(test::writeFakeTool(tools.path(), QStringLiteral("ffmpeg"),
                                    "case \"$*\" in *cropdetect*) exec sleep 60;; esac\nexec " +
                                        real.toUtf8() + " \"$@\""));
        toolsInUse = Tools::located(tools.path());
        for (bool cancel : {true, false}) {
            test::BatchHarness b(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                                 toolsInUse);
            const QList<quint64> ids = b.add({letterboxed});
            QVERIFY(b.waitForProbes());
            b.settings.fltCrop = true;
            b.output.folder = dir.filePath(QStringLiteral("cancelled"));
            QVERIFY(b.start());
            QTest::qWait(300);
            QVERIFY(b.started.isEmpty());
            if (cancel)
                b.session()->cancel();
            else
                b.model.remove({0});
            QVERIFY(b.waitForEnd(5000));
            QVERIFY(b.started.isEmpty());
            if (cancel) {
                QVERIFY(b.summary->canceled);
                QCOMPARE(b.state(0), QStringLiteral("Waiting"));
            } else {
                QCOMPARE(b.model.count(), 0);
            }
            QVERIFY(b.model.find(ids.first()) == nullptr || cancel);
        }
    }
};

TOVANA_CORE_TEST_MAIN(FileSettingsTest)
#include "tst_filesettings.moc"
