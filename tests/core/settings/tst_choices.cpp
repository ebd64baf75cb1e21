#include "core/command/ffmpegargs.h"
#include "core/settings/compat.h"
#include "core/settings/snapshot.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace tovana;

// The software item names the encoders it stands for on this platform.
#ifdef Q_OS_WIN
const QString softwareEncoderLabel = QStringLiteral("소프트웨어 (OpenH264·SVT)");
#else
const QString softwareEncoderLabel = QStringLiteral("소프트웨어 (x264·x265)");
#endif

using S = ConversionSettings;

namespace {

const QString IN = QDir::rootPath() + QStringLiteral("in/v.mkv");
const QString OUT = QDir::rootPath() + QStringLiteral("out/v.mp4");

QStringList argsOf(const S &s)
{
    return buildFfmpegCommand(s, {}, IN, OUT).args;
}

// The value that follows `flag` in the command, empty when the flag is missing.
QString valueOf(const QStringList &args, const char *flag)
{
    const qsizetype i = args.indexOf(QLatin1String(flag));
    return i >= 0 ? args.value(i + 1) : QString();
}

} // namespace

class ChoicesTest : public QObject {
    Q_OBJECT

private slots:
    // The item texts of every list, in order. A stored snapshot holds item numbers, so an item
    // moved or dropped would change what the user's saved settings mean.
    void labels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("preset") << "preset" << choiceLabels(presetChoices)
                                << QStringList{"MP4 · H.264 고화질", "MP4 · H.264 일반(권장)",
                                               "MP4 · H.265 고효율", "WebM · VP9",
                                               "GIF 만들기",         "오디오만 추출 (MP3)",
                                               "사용자 지정"};
        QTest::newRow("container") << "container" << choiceLabels(containerChoices)
                                   << QStringList{"MP4", "MKV", "WebM", "MOV", "GIF"};
        QTest::newRow("concurrent")
            << "concurrent" << choiceLabels(concurrencyChoices)
            << QStringList{"자동", "1개씩 (순차)", "2개 동시", "3개 동시", "4개 동시"};
        QTest::newRow("vcodec") << "vcodec" << choiceLabels(videoCodecChoices)
                                << QStringList{"H.264", "H.265", "VP9", "AV1",
                                               "복사 (재인코딩 없음)"};
        QTest::newRow("encoder") << "encoder" << choiceLabels(videoEncoderChoices)
                                 << QStringList{softwareEncoderLabel, "NVIDIA NVENC (GPU)",
                                                "Intel QuickSync (QSV)", "AMD AMF (VCE)"};
        QTest::newRow("resolution")
            << "resolution" << choiceLabels(resolutionChoices)
            << QStringList{"원본 유지",  "3840 x 2160", "2560 x 1440", "1920 x 1080",
                           "1280 x 720", "854 x 480",   "사용자 지정"};
        QTest::newRow("fps") << "fps" << choiceLabels(frameRateChoices)
                             << QStringList{"원본 유지", "60", "50",         "30",
                                            "25",        "24", "사용자 지정"};
        QTest::newRow("threads") << "threads" << choiceLabels(threadsChoices)
                                 << QStringList{
                                        "자동 (모든 코어)", "1", "2", "4", "6", "8", "12", "16"};
        QTest::newRow("resizeFilter") << "resizeFilter" << choiceLabels(resizeFilterChoices)
                                      << QStringList{"자동",
                                                     "Bicubic",
                                                     "Bilinear",
                                                     "Lanczos",
                                                     "Spline",
                                                     "Area (축소 최적)",
                                                     "Neighbor (픽셀 유지)"};
        QTest::newRow("aspectMode")
            << "aspectMode" << choiceLabels(aspectModeChoices)
            << QStringList{"그대로 (늘려 채움)", "레터박스 (검은 여백)", "잘라내기 (크롭)"};
        QTest::newRow("acodec") << "acodec" << choiceLabels(audioCodecChoices)
                                << QStringList{"자동 (컨테이너 기본)",
                                               "AAC",
                                               "Opus",
                                               "MP3",
                                               "MP2",
                                               "AC3",
                                               "FLAC",
                                               "ALAC",
                                               "WMA",
                                               "Vorbis",
                                               "복사 (재인코딩 없음)",
                                               "없음 (무음)"};
        QTest::newRow("arateMode") << "arateMode" << choiceLabels(audioRateModeChoices)
                                   << QStringList{"CBR (고정)", "ABR (평균)", "VBR (가변 품질)"};
        QTest::newRow("abitrate") << "abitrate" << choiceLabels(audioBitrateChoices)
                                  << QStringList{"자동",     "64 kbps",  "96 kbps",  "128 kbps",
                                                 "160 kbps", "192 kbps", "256 kbps", "320 kbps",
                                                 "384 kbps", "448 kbps", "512 kbps"};
        QTest::newRow("achannels") << "achannels" << choiceLabels(audioChannelsChoices)
                                   << QStringList{"원본 유지", "모노", "스테레오", "5.1 채널"};
        QTest::newRow("asamplerate")
            << "asamplerate" << choiceLabels(sampleRateChoices)
            << QStringList{"원본 유지", "48000 Hz", "44100 Hz", "32000 Hz", "22050 Hz", "16000 Hz"};
        QTest::newRow("subEmbed") << "subEmbed" << choiceLabels(subtitleEmbedChoices)
                                  << QStringList{"사용 안 함",
                                                 "내장 자막 — 파일 추가 후 언어 선택"};
        QTest::newRow("subFont") << "subFont" << choiceLabels(subtitleFontChoices)
                                 << QStringList{"맑은 고딕", "나눔고딕", "본고딕", "Noto Sans"};
        QTest::newRow("subSize") << "subSize" << choiceLabels(subtitleSizeChoices)
                                 << QStringList{"20", "24", "28", "32", "40"};
        QTest::newRow("rotateMode")
            << "rotateMode" << choiceLabels(rotateModeChoices)
            << QStringList{"90° 시계 방향", "90° 반시계 방향", "180°", "좌우 뒤집기"};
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
        QVERIFY(snapshotValueProblem(key, 0).isEmpty());
        QVERIFY(snapshotValueProblem(key, last).isEmpty());
        QVERIFY(!snapshotValueProblem(key, last + 1).isEmpty());
        QCOMPARE(toSnapshot(applySnapshot(S(), {{key, last}})).value(key), QVariant(last));
        QCOMPARE(toSnapshot(applySnapshot(S(), {{key, last + 1}})).value(key), QVariant(-1));
    }

    void labelsOutsideTheList()
    {
        QCOMPARE(choiceLabel(containerChoices, Container::Gif), QStringLiteral("GIF"));
        QCOMPARE(choiceLabel(containerChoices, Container(-1)), QString());
        QCOMPARE(choiceLabel(containerChoices, Container(5)), QString());
        QVERIFY(!choiceAt(audioCodecChoices, AudioCodec(12)));
    }

    // Where an item's text names a number, the command line uses that number.
    void labelsAgreeWithTheCommand()
    {
        for (int i = 0; i < choiceCount(resolutionChoices); ++i) {
            const ResolutionChoice &c = resolutionChoices[i];
            S s;
            s.resolution = Resolution(i);
            const QString vf = valueOf(argsOf(s), "-vf");
            if (c.width > 0) {
                QCOMPARE(QString::fromUtf8(c.label),
                         QStringLiteral("%1 x %2").arg(c.width).arg(c.height));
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
            QCOMPARE(valueOf(argsOf(s), "-r"), QString::fromLatin1(c.rate));
        }
        for (int i = 0; i < choiceCount(audioBitrateChoices); ++i) {
            const AudioBitrateChoice &c = audioBitrateChoices[i];
            S s;
            s.abitrate = AudioBitrate(i);
            if (c.kbps > 0) {
                QCOMPARE(QString::fromUtf8(c.label), QStringLiteral("%1 kbps").arg(c.kbps));
                QCOMPARE(valueOf(argsOf(s), "-b:a"), QStringLiteral("%1k").arg(c.kbps));
            } else {
                QVERIFY(!argsOf(s).contains("-b:a"));
            }
        }
        for (int i = 0; i < choiceCount(sampleRateChoices); ++i) {
            const SampleRateChoice &c = sampleRateChoices[i];
            S s;
            s.asamplerate = SampleRate(i);
            if (c.hertz > 0)
                QCOMPARE(QString::fromUtf8(c.label), QStringLiteral("%1 Hz").arg(c.hertz));
            QCOMPARE(valueOf(argsOf(s), "-ar"), c.hertz > 0 ? QString::number(c.hertz) : "");
        }
        for (int i = 0; i < choiceCount(audioChannelsChoices); ++i) {
            const AudioChannelsChoice &c = audioChannelsChoices[i];
            S s;
            s.achannels = AudioChannels(i);
            QCOMPARE(valueOf(argsOf(s), "-ac"), c.channels > 0 ? QString::number(c.channels) : "");
        }
        for (int i = 0; i < choiceCount(resizeFilterChoices); ++i) {
            const ResizeFilterChoice &c = resizeFilterChoices[i];
            S s;
            s.resolution = Resolution::R720;
            s.resizeFilter = ResizeFilter(i);
            const QString flags = *c.flags ? QStringLiteral(":flags=") + c.flags : QString();
            QCOMPARE(valueOf(argsOf(s), "-vf"), "scale=1280:720" + flags + ",setsar=1");
        }
        // The first font is the platform's own Korean font where it is not installed.
        for (int i = 0; i < choiceCount(subtitleFontChoices); ++i) {
            S s;
            s.subFont = SubtitleFont(i);
            const char *name = i == 0 ? defaultSubtitleFont : subtitleFontChoices[i].label;
            QVERIFY(subtitleStyle(s).startsWith(QStringLiteral("force_style=FontName=") +
                                                QString::fromUtf8(name) + "\\,"));
        }
        for (int i = 0; i < choiceCount(subtitleSizeChoices); ++i) {
            S s;
            s.subSize = SubtitleSize(i);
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
        for (int i = 1; i < choiceCount(concurrencyChoices); ++i) {
            S s;
            s.concurrent = Concurrency(i);
            QCOMPARE(concurrentFiles(s), i);
            QVERIFY(QString::fromUtf8(concurrencyChoices[i].label)
                        .startsWith(QString::number(i) + QStringLiteral("개")));
        }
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
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("clip.mp4")); // AAC sound, for copy
        QVERIFY(test::makeClip(clip, 1.0));
        for (int i = 0; i < choiceCount(audioCodecChoices); ++i) {
            if (AudioCodec(i) == AudioCodec::None)
                continue;
            S s;
            s.extract = ExtractMode::AudioOnly;
            s.acodec = AudioCodec(i);
            const QString out = dir.filePath(QStringLiteral("out%1.").arg(i) + outputExtension(s));
            const FfmpegCommand cmd = buildFfmpegCommand(s, {}, clip, out);
            QProcess ffmpeg;
            ffmpeg.setWorkingDirectory(cmd.workDir);
            ffmpeg.start(QStringLiteral("ffmpeg"), cmd.args);
            ffmpeg.closeWriteChannel();
            QVERIFY(ffmpeg.waitForFinished(60000));
            const QString label = QString::fromUtf8(audioCodecChoices[i].label);
            QVERIFY2(
                ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0,
                qPrintable(label + " → " + out + "\n" + ffmpeg.readAllStandardError().right(300)));
            QVERIFY2(QFileInfo(out).size() > 0, qPrintable(label));
        }
    }
};

TOVANA_CORE_TEST_MAIN(ChoicesTest)
#include "tst_choices.moc"
