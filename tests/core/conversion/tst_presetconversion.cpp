/*
 * Lays a built-in preset over default settings, runs the resulting command and probes the file it
 * leaves. One two-second clip is made before the tests and feeds each conversion, directly or as a
 * copy under another name. The table-driven test compares extension, container and codecs, while
 * two further tests look at what a GIF needs beyond that: its frame count and its burned-in text.
 * They share convert(), whose empty return stands for a failed run and is checked before the path
 * is probed.
 */
#include "core/command/ffmpegargs.h"
#include "core/queue/queuefiles.h"
#include "core/settings/builtinpresets.h"
#include "core/settings/compat.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/runconversion.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

// Every built-in preset, picked over the default settings, converts a clip with the ffmpeg
// installed here into the file its name promises.
class PresetConversionTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString clip;
    // Shared by the tests and raised on each conversion, so that no output lands on an earlier
    // one.
    int outputs = 0;

    // Converts `input` with `settings`; returns the output path, or empty.
    QString convert(const ConversionSettings &settings, const QString &input,
                    const RowSubtitle &subtitle = {})
    {
        // The counter rises before it is used and the extension follows the settings: a GIF
        // converted first becomes out-1.gif.
        const QString out =
            dir.filePath(QStringLiteral("out-%1.%2").arg(++outputs).arg(outputExtension(settings)));
        const test::ConversionRun run =
            test::runConversion(buildFfmpegCommand(settings, subtitle, input, out));
        // Callers see only an empty path, so the log has to be printed here or the reason for the
        // failure is lost.
        if (!run.ok) {
            qWarning().noquote() << run.log;
            return {};
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        clip = dir.filePath(QStringLiteral("원본 clip.mkv"));
        QVERIFY(test::makeClip(clip, 2.0));
    }

    void presetConverts_data()
    {
        QTest::addColumn<Preset>("preset");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("streams"); // codec names, one line per stream
        // ffprobe gives the whole MP4 and MOV family this one format name, which is why the
        // extension has a column of its own.
        QTest::newRow("MP4 H.264 high quality") << Preset::HighQuality << "mp4"
                                                << "mov,mp4,m4a,3gp,3g2,mj2"
                                                << "h264\naac";
        QTest::newRow("MP4 H.265 efficient") << Preset::H265 << "mp4"
                                             << "mov,mp4,m4a,3gp,3g2,mj2"
                                             << "hevc\naac";
        QTest::newRow("WebM VP9") << Preset::WebM << "webm"
                                  << "matroska,webm"
                                  << "vp9\nopus";
        // A single codec line means a single stream: the clip's sound must not reach the GIF.
        QTest::newRow("GIF") << Preset::Gif << "gif"
                             << "gif"
                             << "gif";
        QTest::newRow("audio only MP3") << Preset::AudioMp3 << "mp3"
                                        << "mp3"
                                        << "mp3";
    }
    void presetConverts()
    {
        QFETCH(Preset, preset);
        QFETCH(QString, extension);
        QFETCH(QString, format);
        QFETCH(QString, streams);
        const ConversionSettings settings = withBuiltInPreset(ConversionSettings(), preset);
        QCOMPARE(outputExtension(settings), extension);
        const QString out = convert(settings, clip);
        QVERIFY(!out.isEmpty());
        QCOMPARE(test::probeValues({"-show_entries", "format=format_name", out}), format);
        QCOMPARE(test::probeValues({"-show_entries", "stream=codec_name", out}), streams);
    }

    // 15 frames a second over the 2 s clip.
    void gifKeepsItsFrameRate()
    {
        const QString out = convert(withBuiltInPreset(ConversionSettings(), Preset::Gif), clip);
        QVERIFY(!out.isEmpty());
        // -count_frames makes ffprobe decode the stream and count, instead of relying on a number
        // in the header. Empty output turns into 0 and fails the range below.
        const int frames =
            test::probeValues({"-count_frames", "-show_entries", "stream=nb_read_frames", out})
                .toInt();
        QVERIFY2(frames >= 29 && frames <= 31, qPrintable(QString::number(frames)));
    }

    // The subtitle found beside the video is burned into the GIF's picture too.
    void gifBurnsTheSideCarSubtitle()
    {
        const QString folder = dir.filePath(QStringLiteral("자막 폴더"));
        QVERIFY(QDir().mkpath(folder));
        const QString video = folder + QStringLiteral("/영상.mkv");
        QVERIFY(QFile::copy(clip, video));
        QVERIFY(test::writeSrt(folder + QStringLiteral("/영상.srt"), QStringLiteral("GIF 자막")));
        const QList<QueueFile> queued = queueFilesFor(video);
        QCOMPARE(queued.size(), 1);
        RowSubtitle subtitle;
        subtitle.path = queued.first().sideCars.firstPath;
        QCOMPARE(subtitle.path, folder + QStringLiteral("/영상.srt"));

        const ConversionSettings gif = withBuiltInPreset(ConversionSettings(), Preset::Gif);
        const QString burned = convert(gif, video, subtitle);
        QVERIFY(!burned.isEmpty());
        // The path stays set and only this flag changes, so the two GIFs differ in nothing but
        // whether the subtitle is used.
        subtitle.off = true;
        const QString plain = convert(gif, video, subtitle);
        QVERIFY(!plain.isEmpty());

        const test::RgbFrame withText = test::frameAt(burned, 1);
        const test::RgbFrame without = test::frameAt(plain, 1);
        QVERIFY(!withText.isNull() && !without.isNull());
        // Sizes are compared first, so that a difference in size can't pass for the subtitle's
        // trace.
        QCOMPARE(withText.width, without.width);
        QCOMPARE(withText.height, without.height);
        QVERIFY2(!(withText == without), "the subtitle left no trace in the GIF");
    }
};

TOVANA_CORE_TEST_MAIN(PresetConversionTest)
#include "tst_presetconversion.moc"
