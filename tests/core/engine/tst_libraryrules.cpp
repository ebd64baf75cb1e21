/*
 * Checks two decisions with hand-made values: whether a source already meets the settings and can
 * be skipped, and what becomes of an encoded file once its size is known. In the first table each
 * row is a small edit applied to fresh settings and a fresh MP4 description, so the row shows
 * which difference changes the answer. The second table fills the size fields of an EncodeJob and
 * compares the returned decision. No media file is opened, since sizes and probe results are
 * passed in as plain values.
 */
#include "core/engine/afterencode.h"
#include "core/engine/skiprules.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <functional>

using namespace tovana;

namespace {

using Tweak = std::function<void(ConversionSettings &, SourceFile &)>;

// An MP4 with H.264 and AAC, as ffprobe reports one.
SourceFile mp4Source()
{
    SourceFile source(QStringLiteral("/library/휴가/a.mp4"));
    MediaInfo media;
    media.duration = 30;
    media.hasVideo = true;
    media.video.codec = QStringLiteral("h264");
    media.video.width = 1280;
    media.video.height = 720;
    // Several rows write to audio[0], so the list needs a track here before a tweak runs.
    media.audio = {test::soundTrack("aac", 2, 1)};
    media.formatName = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
    source.media = media;
    return source;
}

} // namespace

// Data columns store their values by meta type, so the std::function has to be declared as one.
// The macro belongs at global scope, ahead of the first addColumn<Tweak>.
Q_DECLARE_METATYPE(Tweak)

class LibraryRulesTest : public QObject {
    Q_OBJECT

private slots:
    void alreadyInTarget_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<bool>("skipped");
        // The expected result comes before the tweak so that a long lambda can end the call. The
        // values are still streamed in column order, tweak first, because Qt Test matches them to
        // the columns by position and type.
        const auto row = [](const char *name, bool skipped, Tweak tweak) {
            QTest::newRow(name) << tweak << skipped;
        };
        row("the default MP4 · H.264 · AAC", true, [](auto &, auto &) {});
        // Copy names no codec to match, so mpeg4 and mp3 pass where the default settings would
        // want H.264 and AAC.
        row("copy takes any codec", true, [](ConversionSettings &s, SourceFile &f) {
            s.vcodec = VideoCodec::Copy;
            s.acodec = AudioCodec::Copy;
            f.media->video.codec = QStringLiteral("mpeg4");
            f.media->audio[0].codec = QStringLiteral("mp3");
        });
        row("auto sound is the container's AAC", true,
            [](ConversionSettings &s, SourceFile &) { s.acodec = AudioCodec::Auto; });
        row("no sound where none is asked", true, [](ConversionSettings &s, SourceFile &f) {
            s.acodec = AudioCodec::None;
            f.media->audio.clear();
        });
        // Path, format name and both codecs move together with the settings; leaving one at its
        // MP4 value would make this a mismatch row.
        row("MKV with VP9 and Opus", true, [](ConversionSettings &s, SourceFile &f) {
            s.container = Container::Mkv;
            s.vcodec = VideoCodec::Vp9;
            s.acodec = AudioCodec::Opus;
            f.path = QStringLiteral("/library/a.mkv");
            f.media->formatName = QStringLiteral("matroska,webm");
            f.media->video.codec = QStringLiteral("vp9");
            f.media->audio[0].codec = QStringLiteral("opus");
        });
        // The size compared is the 5000000 bytes that alreadyInTarget() passes, as the source
        // built here carries none. A target of 25 lies above it and the 0.001 of the next row
        // below it.
        row("a target size the file is under", true, [](ConversionSettings &s, SourceFile &) {
            s.rateMode = RateMode::TargetSize;
            s.targetSize = QStringLiteral("25");
        });
        row("a target size the file is over", false, [](ConversionSettings &s, SourceFile &) {
            s.rateMode = RateMode::TargetSize;
            s.targetSize = QStringLiteral("0.001");
        });
        row("another container", false,
            [](ConversionSettings &s, SourceFile &) { s.container = Container::Mkv; });
        // The path still ends in .mp4, so this row fails if the extension alone is believed
        // instead of the probed format name.
        row("an MPEG-TS named .mp4", false, [](ConversionSettings &, SourceFile &f) {
            f.media->formatName = QStringLiteral("mpegts");
        });
        row("another video codec", false,
            [](ConversionSettings &s, SourceFile &) { s.vcodec = VideoCodec::H265; });
        row("another audio codec", false,
            [](ConversionSettings &s, SourceFile &) { s.acodec = AudioCodec::Mp3; });
        // The first track is still AAC and matches; the answer must come from looking at the later
        // tracks too.
        row("a second track in another codec", false, [](ConversionSettings &, SourceFile &f) {
            f.media->audio.append(test::soundTrack("ac3", 6, 2));
        });
        row("sound where none is asked", false,
            [](ConversionSettings &s, SourceFile &) { s.acodec = AudioCodec::None; });
        row("a new size", false,
            [](ConversionSettings &s, SourceFile &) { s.resolution = Resolution::R480; });
        row("a frame rate", false,
            [](ConversionSettings &s, SourceFile &) { s.fps = FrameRate::F30; });
        row("a segment", false, [](ConversionSettings &s, SourceFile &) {
            s.trim = TrimMode::Segment;
            s.trimEnd = QStringLiteral("10");
        });
        row("a filter", false, [](ConversionSettings &s, SourceFile &) { s.fltColor = true; });
        row("a sound layout", false,
            [](ConversionSettings &s, SourceFile &) { s.achannels = AudioChannels::Mono; });
        // Giving a path is enough to ask for burning, so this row leans on subBurn being on by
        // default. The next row keeps the path and switches it off.
        row("a subtitle to burn", false, [](ConversionSettings &s, SourceFile &) {
            s.subPath = QStringLiteral("/library/a.srt");
        });
        row("a burned subtitle turned off", true, [](ConversionSettings &s, SourceFile &) {
            s.subPath = QStringLiteral("/library/a.srt");
            s.subBurn = false;
        });
        row("not probed", false, [](ConversionSettings &, SourceFile &f) { f.media.reset(); });
        // The name, the format list and the AAC track all suit a sound file, but the picture is
        // still in the source, so it cannot be skipped.
        row("sound alone from a video", false, [](ConversionSettings &s, SourceFile &f) {
            s.extract = ExtractMode::AudioOnly;
            f.path = QStringLiteral("/library/a.m4a");
        });
    }
    void alreadyInTarget()
    {
        QFETCH(Tweak, tweak);
        QFETCH(bool, skipped);
        ConversionSettings s;
        // Settings and source are rebuilt for each row, so one tweak cannot leak into the next.
        // The call below needs its namespace because this slot has the same name and would hide
        // the function.
        s.skipIfTarget = true;
        SourceFile source = mp4Source();
        tweak(s, source);
        QCOMPARE(tovana::alreadyInTarget(s, {}, source, 5000000), skipped);
    }

    void afterEncode_data()
    {
        QTest::addColumn<qint64>("keepBelow");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<qint64>("output");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("trashes");
        // The kind column is an int, and a streamed value must have exactly the column's type, so
        // the enum values are turned into ints first.
        const int keep = AfterEncode::Keep, remove = AfterEncode::Remove,
                  retry = AfterEncode::Retry, fail = AfterEncode::Fail;
        // A zero in keepBelow or limit switches that rule off. Even with trash requested the
        // source stays, as there was no size to come in under.
        QTest::newRow("nothing asked")
            << qint64(0) << true << qint64(0) << 0 << qint64(9e6) << keep << false;
        QTest::newRow("smaller, kept, source to the trash")
            << qint64(1000) << true << qint64(0) << 0 << qint64(999) << keep << true;
        QTest::newRow("smaller, kept, source stays")
            << qint64(1000) << false << qint64(0) << 0 << qint64(999) << keep << false;
        // The bound is exclusive: 999 bytes against 1000 is kept, while 1000 against 1000 is
        // removed and the source is left alone.
        QTest::newRow("as big as the source")
            << qint64(1000) << true << qint64(0) << 0 << qint64(1000) << remove << false;
        QTest::newRow("bigger than the source")
            << qint64(1000) << true << qint64(0) << 0 << qint64(5000) << remove << false;
        // The target is inclusive, unlike the bound above: 1000000 bytes is kept and one byte more
        // asks for a retry.
        QTest::newRow("at the target")
            << qint64(0) << false << qint64(1000000) << 0 << qint64(1000000) << keep << false;
        QTest::newRow("over, first try")
            << qint64(0) << false << qint64(1000000) << 0 << qint64(1000001) << retry << false;
        QTest::newRow("over, second try")
            << qint64(0) << false << qint64(1000000) << 1 << qint64(1100000) << retry << false;
        // Attempts count from 0, so 0 and 1 may retry and 2 fails, which makes three encodes at
        // most.
        QTest::newRow("over after two more")
            << qint64(0) << false << qint64(1000000) << 2 << qint64(1100000) << fail << false;
        // Over the target and smaller than the source: the target decides first.
        QTest::newRow("over the target, under the source")
            << qint64(5000000) << true << qint64(1000000) << 0 << qint64(1200000) << retry << false;
    }
    void afterEncode()
    {
        QFETCH(qint64, keepBelow);
        QFETCH(bool, trash);
        QFETCH(qint64, limit);
        QFETCH(int, attempt);
        QFETCH(qint64, output);
        QFETCH(int, kind);
        QFETCH(bool, trashes);
        EncodeJob job;
        job.keepBelowBytes = keepBelow;
        job.trashSource = trash;
        job.sizeLimit = limit;
        job.videoKbps = 800;
        job.attempt = attempt;
        const AfterEncode after = tovana::afterEncode(job, output);
        QCOMPARE(int(after.kind), kind);
        QCOMPARE(after.trashSource, trashes);
        // A retry has to lower the bitrate from the job's 800 yet keep it above zero, or the next
        // encode would repeat the same result or have no rate to use.
        if (kind == AfterEncode::Retry)
            QVERIFY(after.videoKbps > 0 && after.videoKbps < 800);
        if (kind == AfterEncode::Remove)
            QCOMPARE(after.note, QStringLiteral("원본이 더 작음"));
        // The text is the 1000000-byte limit in decimal megabytes. A new Fail row with another
        // limit would need this line changed.
        if (kind == AfterEncode::Fail)
            QVERIFY2(after.note.contains(QStringLiteral("목표 크기 1.00 MB")),
                     qPrintable(after.note));
    }
};

TOVANA_CORE_TEST_MAIN(LibraryRulesTest)
#include "tst_libraryrules.moc"
