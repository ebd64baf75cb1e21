/*
 * Checks that the subtitle entry picked for a queued row decides what ends up in that row's
 * picture. initTestCase builds one movie with two subtitle streams and copies it under two more
 * names, giving two of the three files an .srt of the same base name. The tests queue these files
 * and wait for the probes first, because the entries are made from the probed streams. They then
 * pick entries by their text through choose, and either convert the batch and compare frames with
 * a row that shows no subtitle, or read the planned command.
 */
#include "core/queue/subtitlechoices.h"
#include "support/core/batchharness.h"
#include "support/core/fixtures.h"
#include "support/core/mediacheck.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

namespace {

// The kor stream shows only before 1 s, the eng stream only after 1.6 s: a frame tells them apart.
bool makeMovieWithTwoSubtitleStreams(const QString &dir, const QString &path)
{
    const QString clip = dir + "/clip.mkv";
    const QString kor = dir + "/kor.srt";
    const QString eng = dir + "/eng.srt";
    if (!test::makeClip(clip, 3.0) || !test::writeSrt(kor, "한국어 자막 줄입니다", 1.0))
        return false;
    QFile f(eng);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // This cue covers 1.6 s to 3 s, so of the two moments the tests look at, 2.2 s lies inside it
    // and 0.5 s outside.
    f.write("1\n00:00:01,600 --> 00:00:03,000\nENGLISH SUBTITLE LINE\n\n");
    f.close();
    // The order of the -map options numbers the streams: kor becomes subtitle stream 0 and eng
    // stream 1. The different codecs, languages and the one title give the two entries different
    // texts in the list.
    return test::runFfmpeg({"-i",
                            clip,
                            "-i",
                            kor,
                            "-i",
                            eng,
                            "-map",
                            "0:v",
                            "-map",
                            "0:a",
                            "-map",
                            "1",
                            "-map",
                            "2",
                            "-c:v",
                            "copy",
                            "-c:a",
                            "copy",
                            "-c:s:0",
                            "srt",
                            "-c:s:1",
                            "ass",
                            "-metadata:s:s:0",
                            "language=kor",
                            "-metadata:s:s:1",
                            "language=eng",
                            "-metadata:s:s:1",
                            "title=Full",
                            path});
}

} // namespace

// The subtitle chosen for one queued file decides what the real ffmpeg burns into that file.
class SubtitleTrackTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString movie;   // two subtitle streams and movie.srt beside it
    QString plain;   // same picture, no side-car
    QString withSrt; // same picture, its own side-car

    // Picks `text` from the row's subtitle list, as the row menu's list offers it.
    static bool choose(test::BatchHarness &b, int row, const QString &text)
    {
        const QueueItem &item = b.model.at(row);
        const SubtitleChoice choice =
            subtitleChoiceFor(text, item.media.subtitles, item.subtitle.path);
        // A text that matches no entry leaves the row untouched, and the caller's QVERIFY reports
        // it.
        if (choice.kind == SubtitleChoice::Invalid)
            return false;
        // The choice is laid over the row's present state instead of starting from an empty one.
        // That is how the side-car's path outlives "none" and can be offered again.
        b.model.setSubtitle(item.id, withSubtitleChoice(item.subtitle, choice));
        return true;
    }
    static const SubtitleState &subtitle(const test::BatchHarness &b, int row)
    {
        return b.model.at(row).subtitle;
    }
    bool runBatch(test::BatchHarness &b, const QString &outDir)
    {
        b.output.folder = outDir;
        // The order matters: the summary is read after the batch is known to have ended, and a
        // failed start or a timeout of two minutes returns false before that.
        return b.start() && b.waitForEnd(120000) && b.summary->ok();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        movie = dir.filePath("movie.mkv");
        plain = dir.filePath("plain.mkv");
        withSrt = dir.filePath("other.mkv");
        QVERIFY(makeMovieWithTwoSubtitleStreams(dir.path(), movie));
        // Byte copies give the rows the same picture, so a difference between two outputs comes
        // from the subtitle and unburned frames can be required to match exactly.
        QVERIFY(QFile::copy(movie, plain));
        QVERIFY(QFile::copy(movie, withSrt));
        QVERIFY(test::writeSrt(dir.filePath("movie.srt"), "SIDE CAR LINE"));
        QVERIFY(test::writeSrt(dir.filePath("other.srt"), "SIDE CAR LINE"));
    }

    // What the list offers comes from the probe and the side-car search.
    void choicesOfferedForQueuedFiles()
    {
        test::BatchHarness b;
        b.add({plain, movie});
        QVERIFY(b.waitForProbes());
        // Row 1 is movie.mkv, the second file added. Streams are numbered from 1 here, a title
        // follows its language in brackets, and the side-car comes after the streams.
        QCOMPARE(subtitleChoiceTexts(b.model.at(1).media.subtitles, b.model.at(1).subtitle.path),
                 (QStringList{"자막 입히지 않음", "내장 #1 · kor · subrip",
                              "내장 #2 · eng (Full) · ass", "외부 자막 (movie.srt)"}));
        QCOMPARE(
            subtitleChoiceTexts(b.model.at(0).media.subtitles, b.model.at(0).subtitle.path).size(),
            3); // plain.mkv: its streams, no external file
    }

    void embeddedStreamBurnsWithBurnOff()
    {
        test::BatchHarness b;
        b.add({movie, plain});
        QVERIFY(b.waitForProbes());
        // Burning is off for the batch as a whole. Row 0 must still burn the stream picked for it,
        // while plain.mkv stays bare and serves as the reference.
        b.settings.subBurn = false;

        QVERIFY(choose(b, 0, "내장 #2 · eng (Full) · ass"));
        QCOMPARE(subtitle(b, 0).language, QString("eng"));
        // The list's #2 is track 1, since tracks count from 0.
        QCOMPARE(subtitle(b, 0).track, std::optional<int>(1));
        QVERIFY(!subtitle(b, 0).off);

        QTemporaryDir out;
        QVERIFY(runBatch(b, out.path()));
        const QString burned = out.filePath("movie.mp4"), reference = out.filePath("plain.mp4");
        // Stream 1 (eng) is in the picture after 1.6 s; stream 0 (kor) before 1 s is not.
        QVERIFY(test::changedPixels(test::frameAt(burned, 2.2), test::frameAt(reference, 2.2)) >
                20);
        // Exactly 0 changed pixels: at 0.5 s the kor cue would show if the wrong stream had been
        // burned.
        QCOMPARE(test::changedPixels(test::frameAt(burned, 0.5), test::frameAt(reference, 0.5)), 0);
    }

    void noneStopsBurningForThatRowOnly()
    {
        // Row 0 gets "none", row 1 keeps its side-car without a choice, and row 2 has no side-car
        // and gives the reference picture.
        test::BatchHarness b;
        b.add({movie, withSrt, plain});
        QVERIFY(b.waitForProbes());
        QVERIFY(b.settings.subBurn);

        // A stream is picked first so that the later "none" has a track to clear.
        QVERIFY(choose(b, 0, "내장 #1 · kor · subrip"));
        QCOMPARE(subtitle(b, 0).track, std::optional<int>(0));
        QVERIFY(choose(b, 0, "자막 입히지 않음"));
        QVERIFY(!subtitle(b, 0).track);
        QVERIFY(subtitle(b, 0).off);
        // "None" keeps the path, which the last check of this test depends on.
        QCOMPARE(subtitle(b, 0).path, dir.filePath("movie.srt"));

        QTemporaryDir out;
        QVERIFY(runBatch(b, out.path()));
        const test::RgbFrame reference = test::frameAt(out.filePath("plain.mp4"), 0.5);
        QCOMPARE(test::changedPixels(test::frameAt(out.filePath("movie.mp4"), 0.5), reference), 0);
        // A second moment is needed: 0.5 s would show the kor stream, but the eng stream could be
        // seen at 2.2 s alone.
        QCOMPARE(test::changedPixels(test::frameAt(out.filePath("movie.mp4"), 2.2),
                                     test::frameAt(out.filePath("plain.mp4"), 2.2)),
                 0);
        // The untouched row still burns its side-car, so "none" did not spread from row 0 to the
        // batch.
        QVERIFY(test::changedPixels(test::frameAt(out.filePath("other.mp4"), 0.5), reference) > 20);

        // The external entry is still offered.
        QCOMPARE(
            subtitleChoiceTexts(b.model.at(0).media.subtitles, b.model.at(0).subtitle.path).last(),
            QString("외부 자막 (movie.srt)"));
    }

    // Choosing the side-car again after "none" burns it (the window switches burning on).
    void externalAfterNoneBurnsTheSideCar()
    {
        test::BatchHarness b;
        b.add({movie});
        QVERIFY(b.waitForProbes());
        QVERIFY(choose(b, 0, "자막 입히지 않음"));
        QVERIFY(choose(b, 0, "외부 자막 (movie.srt)"));
        QVERIFY(subtitle(b, 0).sideCarChosen);
        QVERIFY(subtitle(b, 0).chosenAfterOff); // its look stays that of "off"
        QVERIFY(!subtitle(b, 0).track);
        QVERIFY(!subtitle(b, 0).off);
        QCOMPARE(subtitle(b, 0).path, dir.filePath("movie.srt"));

        // Nothing is encoded here. The folder is prepared, the output planned and the job made
        // from that plan, and the checks then read the job's arguments.
        b.output.folder = dir.filePath("out");
        QVERIFY(prepareOutputFolder(b.output).isEmpty());
        const QList<PlannedFile> planned = planOutputs({b.model.at(0)}, b.settings, b.output);
        const EncodeJob job = makeJob(planned.first(), sourceOf(b.model.at(0)));
        // The filter names the file without its folder, which ffmpeg resolves against its working
        // directory. The two checks belong together: movie.srt is found because the job runs in
        // the folder that holds it.
        QVERIFY(job.args.join('\n').contains(QStringLiteral("subtitles=movie.srt:")));
        QCOMPARE(QDir(job.workDir), QDir(dir.path()));
    }
};

TOVANA_CORE_TEST_MAIN(SubtitleTrackTest)
#include "tst_subtitletrack.moc"
