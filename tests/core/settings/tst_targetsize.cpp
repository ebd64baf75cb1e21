/*
 * Turns a size target typed as text into a video bit rate, and checks the ffmpeg arguments that
 * encode at that rate in two passes. The slots follow that path: the text is parsed to bytes, the
 * bytes and duration give a rate after the sound is taken off, a result over the target lowers the
 * rate, and the passes are built from one finished argument list. A target that can't be met comes
 * back as a refusal text with a rate of 0. Slots ending in _data fill the rows that the slot of
 * the same name runs through one by one.
 */
#include "core/command/targetsize.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

using namespace tovana;

namespace {

// Fills in a probe result by hand, so duration and audio tracks can be varied without a real clip.
// Fields not set here keep their defaults.
SourceFile probed(double seconds, const QList<AudioStreamInfo> &audio)
{
    SourceFile source(QStringLiteral("/clips/a.mp4"));
    MediaInfo media;
    media.duration = seconds;
    media.hasVideo = true;
    media.video.codec = QStringLiteral("h264");
    media.audio = audio;
    source.media = media;
    return source;
}

} // namespace

// QtTest finds the private slots through the meta-object, so Q_OBJECT and the moc include after
// the class belong together.
class TargetSizeTest : public QObject {
    Q_OBJECT

private slots:
    void sizeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("bytes"); // -1: refused
        QTest::newRow("plain megabytes") << "25" << qint64(25000000);
        QTest::newRow("decimals") << " 8.5 " << qint64(8500000);
        QTest::newRow("M") << "25M" << qint64(25000000);
        QTest::newRow("MB, lower case") << "25mb" << qint64(25000000);
        // K, M and G count in thousands, while the forms with iB count in 1024s: 24MiB is 25165824
        // bytes, more than the 25000000 of 25M.
        QTest::newRow("MiB") << "24MiB" << qint64(24 * 1048576);
        QTest::newRow("K") << "900K" << qint64(900000);
        QTest::newRow("KiB") << "900KiB" << qint64(900 * 1024);
        QTest::newRow("G") << "1G" << qint64(1000000000);
        // The LL matters: 2 * 1073741824 is 2147483648, one more than a 32-bit int holds.
        QTest::newRow("GiB") << "2GiB" << qint64(2LL * 1073741824);
        QTest::newRow("zero") << "0" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("negative") << "-5M" << qint64(-1);
        QTest::newRow("word") << "big" << qint64(-1);
        // The i needs a size letter before it and a B after it; either half alone is refused, not
        // read as plain megabytes.
        QTest::newRow("binary without a unit") << "25iB" << qint64(-1);
        QTest::newRow("Mi without B") << "25Mi" << qint64(-1);
        QTest::newRow("unknown unit") << "25T" << qint64(-1);
    }
    void sizeTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, bytes);
        const std::optional<qint64> parsed = parseSizeText(text);
        // A refused text is an empty optional, shown as -1. A parser that returned 0 for "0" would
        // therefore fail its row.
        QCOMPARE(parsed.value_or(-1), bytes);
    }

    // The rate fills the target less the sound and the container, and stays under it.
    void videoRates_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("audio");
        QTest::addColumn<int>("container");
        QTest::addColumn<QString>("refusal"); // a part of it; empty: met
        const int mp4 = int(Container::Mp4), mkv = int(Container::Mkv);
        // 25000000 bytes over 60 s are 3333 kbps in total. The 90 to 99 % window allows 3000 to
        // 3300, so with 128 for the sound the picture must get between 2872 and 3172.
        QTest::newRow("25 MB, 60 s, 128k audio") << qint64(25000000) << 60.0 << 128 << mp4 << "";
        QTest::newRow("8 MB, 10 minutes, no sound") << qint64(8000000) << 600.0 << 0 << mkv << "";
        QTest::newRow("1 MB, 12 s, copied 320k") << qint64(1000000) << 12.0 << 320 << mp4 << "";
        // 1000000 bytes over 60 s are 133 kbps, less than the 192 the sound alone needs.
        QTest::newRow("sound takes it all")
            << qint64(1000000) << 60.0 << 192 << mp4 << "목표 크기가 너무 작습니다";
        // 10000000 bytes over 7200 s are about 11 kbps, positive but under the floor named in the
        // refusal.
        QTest::newRow("two hours in 10 MB")
            << qint64(10000000) << 7200.0 << 0 << mkv << "최소 32 kbps";
        // Without a duration there is nothing to divide the bytes by, so zero seconds must be
        // refused before the rate is worked out.
        QTest::newRow("unknown length") << qint64(25000000) << 0.0 << 128 << mp4 << "길이를";
        QTest::newRow("no target") << qint64(0) << 10.0 << 0 << mp4 << "올바르지";
    }
    void videoRates()
    {
        QFETCH(qint64, target);
        QFETCH(double, seconds);
        QFETCH(int, audio);
        QFETCH(int, container);
        QFETCH(QString, refusal);
        const TargetRate rate = targetVideoRate(target, seconds, audio, Container(container));
        // A refusal and a usable rate exclude each other; callers may test either one.
        if (!refusal.isEmpty()) {
            QVERIFY2(rate.refusal.contains(refusal), qPrintable(rate.refusal));
            QCOMPARE(rate.videoKbps, 0);
            return;
        }
        QCOMPARE(rate.refusal, QString());
        QVERIFY(rate.videoKbps >= lowestVideoKbps);
        // Streams at exactly these rates fill between 90 % and 99 % of the target.
        const double streamBytes = (rate.videoKbps + audio) * 1000.0 / 8.0 * seconds;
        QVERIFY2(streamBytes < 0.99 * target && streamBytes > 0.90 * target,
                 qPrintable(QString::number(streamBytes / target)));
    }

    // The sound's share depends on what is written, not on what the source holds: encoded tracks
    // count at the chosen rate, copied ones at their own, and dropped ones at nothing.
    void soundRates()
    {
        ConversionSettings s;
        s.abitrate = AudioBitrate::K128;
        AudioStreamInfo aac = test::soundTrack("aac", 2, 1);
        aac.bitRate = 317000;
        // Two tracks encoded at 128k each, with room for ABR's strays.
        QCOMPARE(outputAudioKbps(s, probed(10, {aac, aac})), 2 * (128 + 6));
        // A copied track brings its own rate.
        s.acodec = AudioCodec::Copy;
        QCOMPARE(outputAudioKbps(s, probed(10, {aac})), 317);
        // Leaving the sound out wins over the Copy codec still set from the step before.
        s.extract = ExtractMode::VideoOnly;
        QCOMPARE(outputAudioKbps(s, probed(10, {aac})), 0);
        // The length given counts (the segment's, see makeJob), not the file's.
        ConversionSettings trimmed;
        trimmed.acodec = AudioCodec::None;
        trimmed.trim = TrimMode::Segment;
        trimmed.trimStart = QStringLiteral("00:00:10");
        trimmed.trimEnd = QStringLiteral("00:00:20");
        trimmed.targetSize = QStringLiteral("1M");
        const TargetRate whole = targetVideoRate(1000000, 100, 0, Container::Mp4);
        // The file lasts 100 s but 10 is passed, so 1000000 bytes give 800 kbps instead of 80
        // before the container's share. The factor of 9 below leaves room for that share and for
        // rounding.
        const TargetRate segment = targetRateFor(trimmed, probed(100, {aac}), 10);
        QCOMPARE(segment.videoKbps, targetVideoRate(1000000, 10, 0, Container::Mp4).videoKbps);
        QVERIFY(segment.videoKbps > 9 * whole.videoKbps);
        // Text that doesn't parse is quoted back in the refusal, so the user sees which entry was
        // wrong.
        trimmed.targetSize = QStringLiteral("huge");
        QVERIFY(
            targetRateFor(trimmed, probed(100, {}), 10).refusal.contains(QStringLiteral("huge")));
    }

    // The arguments are the rate just used, the bytes it produced and the bytes allowed.
    void retries()
    {
        // 10 % over: a tenth less and a little more; never up, never under the floor.
        QVERIFY(lowerVideoKbps(1000, 1100000, 1000000) <= 1000 * 0.91);
        QVERIFY(lowerVideoKbps(1000, 1100000, 1000000) > 800);
        // A miss of 0.01 % would scale the rate to 999.9 only, and the retry could miss again. The
        // expected 949 is that value less 5 %, rounded down.
        QCOMPARE(lowerVideoKbps(1000, 1000100, 1000000), 949);
        // Scaling 40 by a ninth gives about 4, so the floor is returned instead.
        QCOMPARE(lowerVideoKbps(40, 9000000, 1000000), lowestVideoKbps);
    }

    void passArguments()
    {
        // The output path is last and the video rate sits at index 6; the checks below rely on
        // both.
        const QStringList job{"-y",   "-i",  "in.mp4",    "-c:v",   "libx264",  "-b:v",     "500k",
                              "-c:a", "aac", "-progress", "pipe:1", "-nostats", "/o/.a.mp4"};
        QVERIFY(encodesInTwoPasses(job));
        // replaceInStrings edits in place and job is const, so withVideoKbps supplies a fresh list
        // to edit.
        QVERIFY(!encodesInTwoPasses(withVideoKbps(job, 1).replaceInStrings("libx264", "libx265")));
        QCOMPARE(withVideoKbps(job, 321).at(6), QStringLiteral("321k"));
        // The first pass drops the progress options, writes no sound or subtitles, and sends its
        // picture to a scratch file instead of the real output.
        QCOMPARE(
            firstPassArgs(job, "/p/7", "/p/7-picture.mp4"),
            (QStringList{"-y", "-i", "in.mp4", "-c:v", "libx264", "-b:v", "500k", "-c:a", "aac",
                         "-an", "-sn", "-pass", "1", "-passlogfile", "/p/7", "/p/7-picture.mp4"}));
        // The pass options must stand before the output path, and the log prefix must match the
        // first pass, whose statistics ffmpeg reads back.
        const QStringList second = secondPassArgs(job, "/p/7");
        QCOMPARE(second.last(), QStringLiteral("/o/.a.mp4"));
        QCOMPARE(second.mid(second.size() - 5, 4),
                 (QStringList{"-pass", "2", "-passlogfile", "/p/7"}));
        const QStringList sound = soundOnlyArgs(job, "/p/7-sound.mp4");
        QCOMPARE(sound.mid(sound.size() - 4), (QStringList{"-vn", "-sn", "-dn", "/p/7-sound.mp4"}));
        QVERIFY(!sound.contains("-progress"));
        QVERIFY(writesSound(job) && !writesSound(QStringList{"-an", "o.mp4"}));
        // 120000 bytes over 10 s are exactly 96 kbps. One byte more rounds up to 97, so the
        // measured sound is not counted too low.
        QCOMPARE(measuredAudioKbps(120000, 10.0), 96);
        QCOMPARE(measuredAudioKbps(120001, 10.0), 97);
        QCOMPARE(measuredAudioKbps(0, 10.0), 0);
    }
};

TOVANA_CORE_TEST_MAIN(TargetSizeTest)
#include "tst_targetsize.moc"
