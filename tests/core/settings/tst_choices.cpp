/*
 * Checks that the lists of choices offered for the settings agree with the expected item texts,
 * with the stored snapshot form and with the ffmpeg command built from them. Most tests walk a
 * choice table and cast the position to the enum, so table order and enum order have to match. The
 * last test runs the installed ffmpeg on a generated clip, once for each audio codec that can
 * write sound.
 */
#include "core/command/ffmpegargs.h"
#include "core/settings/compat.h"
#include "core/settings/settingfields.h"
#include "core/settings/snapshot.h"
#include "support/core/choicetexts.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"
#include "support/core/settingsargs.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace tovana;

using S = ConversionSettings;

namespace {

// The value that follows `flag` in the command, empty when the flag is missing.
QString valueOf(const QStringList &args, const char *flag)
{
    // Looks at the first occurrence only. When the flag is the last argument, value() returns an
    // empty string instead of reading past the end.
    const qsizetype i = args.indexOf(QLatin1String(flag));
    return i >= 0 ? args.value(i + 1) : QString();
}

} // namespace

class ChoicesTest : public QObject {
    Q_OBJECT

private slots:
    // The item texts of every list, in order.
    void labels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("expected");
        // A row is named by the key of its list. Each key has to belong to a known field, since
        // the result of settingField() is dereferenced at once.
        for (const test::ChoiceTexts &list : test::expectedChoiceTexts())
            QTest::newRow(list.key) << QString::fromLatin1(list.key)
                                    << settingField(QLatin1String(list.key))->items << list.labels;
    }
    void labels()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, expected);
        QCOMPARE(labels, expected);
        // The stored form takes exactly the items of the list; "동시 인코딩" keeps its first,
        // "자동", in a key of its own ("concurrentAuto"), so its stored items are the numbers.
        const int last = int(labels.size()) - (key == QLatin1String("concurrent") ? 2 : 1);
        // Tries both ends and the first position past the end. With 5 labels, last is 4, or 3 for
        // "concurrent", so that position is accepted and the next one is reported as a problem.
        QVERIFY(snapshotValueProblem(key, 0).isEmpty());
        QVERIFY(snapshotValueProblem(key, last).isEmpty());
        QVERIFY(!snapshotValueProblem(key, last + 1).isEmpty());
        // An accepted item survives the trip into the settings and back. One past the end reads
        // back as -1; it is not pulled down to the last item.
        QCOMPARE(toSnapshot(applySnapshot(S(), {{key, last}})).value(key), QVariant(last));
        QCOMPARE(toSnapshot(applySnapshot(S(), {{key, last + 1}})).value(key), QVariant(-1));
    }

    void labelsOutsideTheList()
    {
        // Values outside a list do reach these lookups, since a refused snapshot item reads back
        // as -1. They must give an empty label or no entry, not a neighbouring one.
        QCOMPARE(choiceLabel(containerChoices, Container::Gif), QStringLiteral("GIF"));
        QCOMPARE(choiceLabel(containerChoices, Container(-1)), QString());
        QCOMPARE(choiceLabel(containerChoices, Container(5)), QString());
        QVERIFY(!choiceAt(audioCodecChoices, AudioCodec(12)));
    }

    // Where an item's text names a number, the command line uses that number.
    void labelsAgreeWithTheCommand()
    {
        // The loop position serves both as table index and as enum value. An entry without a width
        // must produce no video filter at all.
        for (int i = 0; i < choiceCount(resolutionChoices); ++i) {
            const ResolutionChoice &c = resolutionChoices[i];
            S s;
            s.resolution = Resolution(i);
            const QString vf = valueOf(test::argsOfSettings(s), "-vf");
            if (c.width > 0) {
                QCOMPARE(QString::fromUtf8(c.label),
                         QStringLiteral("%1 x %2").arg(c.width).arg(c.height));
                // The scale filter alone would adjust the sample aspect ratio to keep the old
                // shape; setsar=1 makes the pixels square, so the picture really shows at the size
                // the label names.
                QCOMPARE(vf, QStringLiteral("scale=%1:%2,setsar=1").arg(c.width).arg(c.height));
            } else {
                QVERIFY2(vf.isEmpty(), c.label);
            }
        }
        for (int i = 0; i < choiceCount(frameRateChoices); ++i) {
            const FrameRateChoice &c = frameRateChoices[i];
            S s;
            s.fps = FrameRate(i);
            if (*c.rate)
                QCOMPARE(QString::fromUtf8(c.label), QString::fromLatin1(c.rate));
            // An entry without a rate holds an empty string, which is also what valueOf() returns
            // for a missing flag, so one comparison covers both cases. The sample rate and channel
            // loops below work the same way.
            QCOMPARE(valueOf(test::argsOfSettings(s), "-r"), QString::fromLatin1(c.rate));
        }
        for (int i = 0; i < choiceCount(audioBitrateChoices); ++i) {
            const AudioBitrateChoice &c = audioBitrateChoices[i];
            S s;
            s.abitrate = AudioBitrate(i);
            if (c.kbps > 0) {
                QCOMPARE(QString::fromUtf8(c.label), QStringLiteral("%1 kbps").arg(c.kbps));
                QCOMPARE(valueOf(test::argsOfSettings(s), "-b:a"),
                         QStringLiteral("%1k").arg(c.kbps));
            } else {
                // Looks for the flag itself, because valueOf() could not tell a missing flag from
                // one with an empty value.
                QVERIFY(!test::argsOfSettings(s).contains("-b:a"));
            }
        }
        for (int i = 0; i < choiceCount(sampleRateChoices); ++i) {
            const SampleRateChoice &c = sampleRateChoices[i];
            S s;
            s.asamplerate = SampleRate(i);
            if (c.hertz > 0)
                QCOMPARE(QString::fromUtf8(c.label), QStringLiteral("%1 Hz").arg(c.hertz));
            QCOMPARE(valueOf(test::argsOfSettings(s), "-ar"),
                     c.hertz > 0 ? QString::number(c.hertz) : "");
        }
        for (int i = 0; i < choiceCount(audioChannelsChoices); ++i) {
            const AudioChannelsChoice &c = audioChannelsChoices[i];
            S s;
            s.achannels = AudioChannels(i);
            QCOMPARE(valueOf(test::argsOfSettings(s), "-ac"),
                     c.channels > 0 ? QString::number(c.channels) : "");
        }
        for (int i = 0; i < choiceCount(resizeFilterChoices); ++i) {
            const ResizeFilterChoice &c = resizeFilterChoices[i];
            S s;
            // The resize flags are part of the scale filter, so a size has to be chosen before
            // they can appear. An entry without flags gives "scale=1280:720,setsar=1".
            s.resolution = Resolution::R720;
            s.resizeFilter = ResizeFilter(i);
            const QString flags = *c.flags ? QStringLiteral(":flags=") + c.flags : QString();
            QCOMPARE(valueOf(test::argsOfSettings(s), "-vf"),
                     "scale=1280:720" + flags + ",setsar=1");
        }
        // The first font is the platform's own Korean font where it is not installed.
        for (int i = 0; i < choiceCount(subtitleFontChoices); ++i) {
            S s;
            s.subFont = SubtitleFont(i);
            const char *name = i == 0 ? defaultSubtitleFont : subtitleFontChoices[i].label;
            // The comma is escaped because a bare one would end the filter. Matching it as well
            // makes a font fail when its name merely begins with the expected one.
            QVERIFY(subtitleStyle(s).startsWith(QStringLiteral("force_style=FontName=") +
                                                QString::fromUtf8(name) + "\\,"));
        }
        for (int i = 0; i < choiceCount(subtitleSizeChoices); ++i) {
            S s;
            s.subSize = SubtitleSize(i);
            // Matching the separators on both sides keeps a size from passing as the beginning of
            // a longer number.
            QVERIFY(subtitleStyle(s).contains(QStringLiteral("\\,FontSize=") +
                                              subtitleSizeChoices[i].label + "\\,"));
        }
        for (int i = 0; i < choiceCount(threadsChoices); ++i) {
            const ThreadsChoice &c = threadsChoices[i];
            if (c.threads > 0)
                QCOMPARE(QString::fromUtf8(c.label), QString::number(c.threads));
        }
    }

    void concurrentFilesFollowTheList()
    {
        // "자동" comes first; the fixed numbers follow it.
        QCOMPARE(int(Concurrency::Auto), 0);
        QCOMPARE(concurrencyChoices[0].files, 0);
        // Starts after the automatic entry. From there the position is the number of files: entry
        // 3 must run 3 files and have a label that starts with "3개".
        for (int i = 1; i < choiceCount(concurrencyChoices); ++i) {
            S s;
            s.concurrent = Concurrency(i);
            QCOMPARE(concurrentFiles(s), i);
            QVERIFY(QString::fromUtf8(concurrencyChoices[i].label)
                        .startsWith(QString::number(i) + QStringLiteral("개")));
        }
        // A value outside the list runs one file at a time, while untouched settings start out as
        // automatic.
        S none;
        none.concurrent = Concurrency(-1);
        QCOMPARE(concurrentFiles(none), 1);
        none.concurrent = Concurrency(5);
        QCOMPARE(concurrentFiles(none), 1);
        QCOMPARE(S().concurrent, Concurrency::Auto);
    }

    // Extracting only the sound with each audio codec writes a file of the extension the list
    // gives, with the ffmpeg installed here. "없음" has no sound to write and is left out.
    void audioOnlyExtensionTakesItsCodec()
    {
        // The directory and the files written into it are removed when this object goes out of
        // scope, also when a check fails halfway.
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("clip.mp4")); // AAC sound, for copy
        QVERIFY(test::makeClip(clip, 1.0));
        for (int i = 0; i < choiceCount(audioCodecChoices); ++i) {
            if (AudioCodec(i) == AudioCodec::None)
                continue;
            S s;
            s.extract = ExtractMode::AudioOnly;
            s.acodec = AudioCodec(i);
            // The position in the name keeps the outputs apart where two codecs share an
            // extension.
            const QString out = dir.filePath(QStringLiteral("out%1.").arg(i) + outputExtension(s));
            const FfmpegCommand cmd = buildFfmpegCommand(s, {}, clip, out);
            QProcess ffmpeg;
            // The command brings the directory it is to run in, which has to be set before start()
            // to take effect.
            ffmpeg.setWorkingDirectory(cmd.workDir);
            ffmpeg.start(QStringLiteral("ffmpeg"), cmd.args);
            // With its input closed, ffmpeg cannot sit waiting for an answer until the timeout.
            ffmpeg.closeWriteChannel();
            QVERIFY(ffmpeg.waitForFinished(60000));
            const QString label = QString::fromUtf8(audioCodecChoices[i].label);
            // The exit code means something only after a normal exit, so both are checked. The
            // message carries the end of the error output, where ffmpeg reports why it stopped.
            QVERIFY2(
                ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0,
                qPrintable(label + " → " + out + "\n" + ffmpeg.readAllStandardError().right(300)));
            // A successful exit alone does not prove that anything was written.
            QVERIFY2(QFileInfo(out).size() > 0, qPrintable(label));
        }
    }
};

TOVANA_CORE_TEST_MAIN(ChoicesTest)
#include "tst_choices.moc"
