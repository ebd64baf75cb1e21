/*
 * Checks how a codec, a rate mode and a rate in kbit/s become the audio rate arguments of the
 * ffmpeg command. The table rows feed one comparison of the whole argument list, so an extra,
 * missing or reordered argument fails its row. A second test pins the functions that turn a bit
 * rate into a quality number, and the encoder names.
 */
#include "core/command/audioargs.h"
#include "support/core/sandbox.h"

using namespace tovana;

class AudioArgsTest : public QObject {
    Q_OBJECT

private slots:
    // Each encoder with each mode it is asked for; one without the mode uses its nearest.
    void rateArgs_data()
    {
        // Codec and mode travel as plain int, and rateArgs() casts them back to their enums.
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<QStringList>("args");
        const int cbr = int(AudioRateMode::Cbr), abr = int(AudioRateMode::Abr),
                  vbr = int(AudioRateMode::Vbr);
        const int mp3 = int(AudioCodec::Mp3), opus = int(AudioCodec::Opus),
                  aac = int(AudioCodec::Aac), vorbis = int(AudioCodec::Vorbis);
        QTest::newRow("LAME CBR") << mp3 << cbr << 192 << QStringList{"-b:a", "192k"};
        QTest::newRow("LAME ABR") << mp3 << abr << 192 << QStringList{"-abr", "1", "-b:a", "192k"};
        // LAME's quality scale runs against the rate: 192 kbit/s gives 2, while 64 gives 9.
        QTest::newRow("LAME VBR from the rate") << mp3 << vbr << 192 << QStringList{"-q:a", "2"};
        // A rate of 0 means automatic. VBR still names a quality, because that argument is what
        // switches LAME to VBR; ABR without a rate passes nothing.
        QTest::newRow("LAME VBR, automatic rate") << mp3 << vbr << 0 << QStringList{"-q:a", "4"};
        QTest::newRow("LAME ABR, automatic rate") << mp3 << abr << 0 << QStringList{};
        QTest::newRow("Opus hard CBR")
            << opus << cbr << 128 << QStringList{"-b:a", "128k", "-vbr", "off"};
        QTest::newRow("Opus constrained")
            << opus << abr << 128 << QStringList{"-b:a", "128k", "-vbr", "constrained"};
        // The mode has an argument of its own here, so it stays when the rate is left out.
        QTest::newRow("Opus VBR, automatic rate") << opus << vbr << 0 << QStringList{"-vbr", "on"};
        QTest::newRow("AAC's one mode") << aac << vbr << 256 << QStringList{"-b:a", "256k"};
        QTest::newRow("AAC automatic") << aac << abr << 0 << QStringList{};
        QTest::newRow("Vorbis quality from the rate")
            << vorbis << abr << 128 << QStringList{"-q:a", "4"};
        // 10 is the top of the Vorbis scale, so a rate of 512 stops there.
        QTest::newRow("Vorbis at 512") << vorbis << vbr << 512 << QStringList{"-q:a", "10"};
        QTest::newRow("Vorbis automatic") << vorbis << vbr << 0 << QStringList{};
        QTest::newRow("MP2 CBR only")
            << int(AudioCodec::Mp2) << vbr << 256 << QStringList{"-b:a", "256k"};
        QTest::newRow("AC3") << int(AudioCodec::Ac3) << abr << 448 << QStringList{"-b:a", "448k"};
        QTest::newRow("WMA") << int(AudioCodec::Wma) << cbr << 128 << QStringList{"-b:a", "128k"};
        QTest::newRow("FLAC takes no rate") << int(AudioCodec::Flac) << cbr << 320 << QStringList{};
        QTest::newRow("ALAC takes no rate") << int(AudioCodec::Alac) << abr << 320 << QStringList{};
    }
    void rateArgs()
    {
        QFETCH(int, codec);
        QFETCH(int, mode);
        QFETCH(int, kbps);
        QFETCH(QStringList, args);
        QCOMPARE(audioRateArgs(AudioCodec(codec), AudioRateMode(mode), kbps), args);
    }

    void qualityNearestTheRate()
    {
        // 245 and 320 both land on 0, the best LAME quality.
        QCOMPARE(lameQuality(320), 0);
        QCOMPARE(lameQuality(245), 0);
        QCOMPARE(lameQuality(128), 5);
        QCOMPARE(lameQuality(64), 9);
        QCOMPARE(vorbisQuality(64), 0);
        QCOMPARE(vorbisQuality(192), 6);
        QCOMPARE(vorbisQuality(384), 9);
        QCOMPARE(audioEncoderName(AudioCodec::Opus), QStringLiteral("libopus"));
        QCOMPARE(audioEncoderName(AudioCodec::Copy), QString());
        QCOMPARE(audioEncoderName(AudioCodec::Auto), QString());
        // A value outside the enum must give an empty name, as Copy and Auto do.
        QCOMPARE(audioEncoderName(AudioCodec(-1)), QString());
    }
};

TOVANA_CORE_TEST_MAIN(AudioArgsTest)
#include "tst_audioargs.moc"
