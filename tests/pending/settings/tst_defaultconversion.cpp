/*
 * Takes the arguments a fresh window builds, runs the real ffmpeg with them and asks ffprobe what
 * came out. It shows that the default settings work in practice and not just as text.
 */
#include "app/mainwindow.h"
#include "support/fixtures.h"
#include "support/sandbox.h"

#include <QProcess>
#include <QTemporaryDir>

// The settings a fresh window starts with convert a file with the ffmpeg installed here.
class DefaultConversionTest : public QObject {
    Q_OBJECT

private slots:
    // Saved settings would otherwise replace the defaults under test.
    void initTestCase() { tovana::test::clearSettings(); }

    void freshPanelConverts()
    {
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("원본 clip.mkv"));
        QVERIFY(tovana::test::makeClip(clip, 2.0));
        // An absolute path, because ffmpeg runs in `workDir` and would resolve a relative one from
        // there.
        const QString out = dir.filePath(QStringLiteral("결과.mp4"));

        tovana::MainWindow w;
        QString workDir;
        const QStringList args = w.buildArgs(clip, out, 0, &workDir);
        QCOMPARE(workDir, dir.path());

        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(workDir);
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        // ffmpeg reads commands from its standard input; closing the channel makes sure it does
        // not wait there.
        ffmpeg.closeWriteChannel();
        QVERIFY(ffmpeg.waitForFinished(60000));
        // On failure the last 2000 bytes of the error output are shown, where ffmpeg usually names
        // the reason.
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().right(2000).constData());
        // The arguments send progress reports to standard output; the closing "end" report shows
        // that the option is in place and the run was completed.
        QVERIFY(ffmpeg.readAllStandardOutput().contains("progress=end"));

        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
                    {"-v", "error", "-show_entries", "stream=codec_name:format=format_name", "-of",
                     "default=noprint_wrappers=1", out});
        QVERIFY(probe.waitForFinished(30000));
        const QString info = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(info.contains("codec_name=h264"), qPrintable(info));
        QVERIFY2(info.contains("codec_name=aac"), qPrintable(info));
        // ffprobe gives one joint list of names for this container family, so the start of the
        // list is compared.
        QVERIFY2(info.contains("format_name=mov,mp4"), qPrintable(info));
    }
};

TOVANA_TEST_MAIN(DefaultConversionTest)
#include "tst_defaultconversion.moc"
