/*
 * Runs real ffmpeg commands to check how subtitle cues are cut to a trimmed segment. cueCutArgs
 * writes the cues that fall in the segment to a separate file beside the output, and the encode
 * then reads that file as an input. The tests compare the cues in it, make sure that the earlier
 * passes work before it exists, and check its name. The source cues are written once and shared
 * through the temporary folder.
 */
#include "core/command/cuecut.h"
#include "core/command/ffmpegargs.h"
#include "core/command/targetsize.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/sandbox.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// Each cue is named for where it lies against the segment from 3 s to 5 s.
const char *const cues = "1\n00:00:01,000 --> 00:00:02,000\nbefore\n\n"
                         "2\n00:00:02,500 --> 00:00:03,500\nacross the start\n\n"
                         "3\n00:00:03,500 --> 00:00:04,000\ninside\n\n"
                         "4\n00:00:04,500 --> 00:00:05,000\nto the end\n\n"
                         "5\n00:00:04,800 --> 00:00:07,000\npast the end\n\n"
                         "6\n00:00:05,000 --> 00:00:06,000\nafter\n\n";

// Builds the expected text of one cue. The hours and minutes are fixed at zero, so from and to
// hold only seconds and milliseconds, as in "01,500".
QString cue(int n, const char *from, const char *to, const char *text)
{
    return QStringLiteral("%1\n00:00:%2 --> 00:00:%3\n%4\n\n").arg(n).arg(from, to, text);
}

} // namespace

class CueCutTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(test::writeFile(dir.filePath("cues.srt"), cues));
    }

    // The cut of a seeked input keeps what the segment shows, timed from its start.
    void keepsWhatTheSegmentShows_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("kept");
        // Three seconds are taken off each time and the result is held within 0 to 2 s. The cue
        // from 2.5 to 3.5 would start at -0.5 and becomes 0 to 0.5; the one from 4.8 to 7 becomes
        // 1.8 to 2. Cues that end before 3 s or start at 5 s are dropped, and the rest are
        // numbered again from 1.
        QTest::newRow("from 3 s to 5 s")
            << "3"
            << "5"
            << cue(1, "00,000", "00,500", "across the start") +
                   cue(2, "00,500", "01,000", "inside") + cue(3, "01,500", "02,000", "to the end") +
                   cue(4, "01,800", "02,000", "past the end");
        QTest::newRow("from the file's start to 4 s")
            << ""
            << "4"
            << cue(1, "01,000", "02,000", "before") +
                   cue(2, "02,500", "03,500", "across the start") +
                   cue(3, "03,500", "04,000", "inside");
        // Both times lie after 7 s, where the last cue ends, so no cue is left.
        QTest::newRow("between the cues") << "7.5"
                                          << "7.9"
                                          << "";
    }
    void keepsWhatTheSegmentShows()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, kept);
        QStringList seek;
        if (!start.isEmpty())
            seek << "-ss" << start;
        seek << "-to" << end;
        // An empty start converts to 0, so the row without one gets a length of 4 s.
        const double length = end.toDouble() - start.toDouble();
        // The row's name goes into the output path, which gives each row a cut file of its own.
        const QString file = cueFilePath(dir.filePath(QTest::currentDataTag() + QString(".mp4")));
        QString error;
        QVERIFY2(test::runFfmpeg(
                     cueCutArgs({dir.filePath("cues.srt")}, seek, {{0, 0, "copy"}}, length, file),
                     &error),
                 qPrintable(error));
        QCOMPARE(test::subtitleCues(file), kept);
        // Readable with no cue in it too, the track the encode maps first.
        QCOMPARE(test::probeValues({"-show_entries", "stream=codec_type", file}),
                 QString("subtitle\naudio"));
    }

    // A target size's sound and first pass run before the cut: without its file, they still run.
    void passesBeforeTheCutNeedNoCutFile()
    {
        const QString clip = dir.filePath("clip.mkv");
        QVERIFY(test::makeClip(dir.filePath("plain.mkv"), 2.0));
        // The subtitle is mapped after the clip's own streams, video 0 and audio 1, so it becomes
        // stream 2.
        QVERIFY(test::runFfmpeg({"-i", dir.filePath("plain.mkv"), "-i", dir.filePath("cues.srt"),
                                 "-map", "0", "-map", "1", "-c", "copy", clip}));
        SourceFile source(clip);
        // The media facts are filled in by hand instead of probed, so they must match the clip
        // made above, above all the subtitle's stream index.
        MediaInfo media;
        media.hasVideo = true;
        media.video.codec = "h264";
        media.audio.append(test::soundTrack("aac", 1, 1));
        SubtitleStream subtitle;
        subtitle.codec = "subrip";
        subtitle.streamIndex = 2;
        media.subtitles << subtitle;
        media.duration = 2;
        source.media = media;
        ConversionSettings s;
        s.subEmbed = SubtitleEmbed::Embedded;
        s.trim = TrimMode::Segment;
        s.trimStart = "0.5";
        s.trimEnd = "1.5";
        const FfmpegCommand command = buildFfmpegCommand(s, {}, source, dir.filePath("out.mp4"));
        // Building the command only names the cut file; nothing has written it yet, which is the
        // state the two early passes meet.
        QVERIFY(!command.cueArgs.isEmpty() && !QFileInfo::exists(command.cueFile));
        // ffmpeg fails on an input that does not exist, so the cut file must be gone from the
        // arguments before either pass uses them.
        const QStringList uncut = withoutCueInput(command.args, command.cueFile);
        QVERIFY(!uncut.contains(command.cueFile));
        QString error;
        QVERIFY2(test::runFfmpeg(soundOnlyArgs(uncut, dir.filePath("sound.m4a")), &error),
                 qPrintable(error));
        QVERIFY2(
            test::runFfmpeg(firstPassArgs(uncut, dir.filePath("pass"), dir.filePath("scratch.mp4")),
                            &error),
            qPrintable(error));
        // ffmpeg adds "-0.log" to the pass prefix, so this file shows that the first pass really
        // wrote its statistics.
        QVERIFY(QFileInfo::exists(dir.filePath("pass-0.log")));
    }

    // The cut file's name stays short and apart for every output beside it.
    void fileNameIsShortAndItsOwn()
    {
        // 200 Hangul syllables take 600 bytes in UTF-8, more than the 255 that common Linux file
        // systems allow in a name, so the cut file cannot simply extend the output's name.
        const QString longName = QString(200, QChar(0xD55C)) + ".mp4";
        const QString a = cueFilePath("/out/" + longName);
        QVERIFY(a.startsWith("/out/.") && a.endsWith(".mkv"));
        QVERIFY(a.size() < 40);
        QVERIFY(a != cueFilePath("/out/other.mp4"));
        // The same output has to give the same name on every call.
        QCOMPARE(cueFilePath("/out/other.mp4"), cueFilePath("/out/other.mp4"));
    }
};

TOVANA_CORE_TEST_MAIN(CueCutTest)
#include "tst_cuecut.moc"
