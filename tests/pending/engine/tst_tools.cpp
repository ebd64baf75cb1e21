/*
 * Checks how the ffmpeg and ffprobe programs are found, started and read. Fake tools in a
 * temporary folder cover the lookup and the availability check, fixed byte strings cover the two
 * output parsers, and small clips made on the spot cover the real programs. The tool folder is
 * state shared by the whole process, so cleanup() resets it after each test; the tests with real
 * media depend on that and on both programs being in the search path.
 */
#include "engine/tools.h"
#include "faketool.h"
#include "support/fixtures.h"
#include "support/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

class ToolsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test also calls this after a failed test and after each data row, so no fake tool leaks
    // into the next one.
    void cleanup() { setToolDirectory({}); }

    void toolPathPrefersProgramFolder()
    {
        QTemporaryDir dir;
        setToolDirectory(dir.path());
        // The folder is set but still empty, so the bare name comes back and the system's search
        // path decides.
        QCOMPARE(toolPath("ffmpeg"), QString("ffmpeg"));
        QVERIFY(test::writeFakeTool(dir.path(), "ffmpeg", "exit 0"));
        // The same call now gives the full path, so the lookup must look at the folder again each
        // time instead of keeping its first answer.
        QCOMPARE(toolPath("ffmpeg"), QDir::toNativeSeparators(dir.filePath("ffmpeg")));
        QCOMPARE(ffmpegPath(), toolPath("ffmpeg"));
        // Each tool is looked up by itself: a folder holding ffmpeg alone does not redirect
        // ffprobe.
        QCOMPARE(toolPath("ffprobe"), QString("ffprobe"));
    }

    void toolPathWithoutOverrideLooksBesideTheExecutable()
    {
        // The test binary's folder holds no ffmpeg: the search path decides.
        QCOMPARE(toolPath("ffmpeg"), QString("ffmpeg"));
    }

    void availability_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("available");
        QTest::newRow("exit 0") << QByteArray("exit 0") << true << true;
        QTest::newRow("exit 1") << QByteArray("exit 1") << true << false;
        // The file exists but lacks the execute permission, so the start itself fails.
        QTest::newRow("cannot start") << QByteArray("exit 0") << false << false;
    }
    void availability()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, executable);
        QFETCH(bool, available);
        QTemporaryDir dir;
        QVERIFY(test::writeFakeTool(dir.path(), "ffmpeg", script, executable));
        setToolDirectory(dir.path());
        // realFfmpegIsAvailable() expects a working ffmpeg in the search path, so the false rows
        // also show that a broken tool in the folder is not replaced by that one.
        QCOMPARE(ffmpegAvailable(), available);
    }

    void realFfmpegIsAvailable() { QVERIFY(ffmpegAvailable()); }

    void noFfmpegAnywhere()
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        const bool available = ffmpegAvailable();
        const double duration = probeDuration("/nonexistent/a.mp4");
        // Restored before the checks: a failing QVERIFY returns at once and would leave the later
        // tests without a usable PATH. That is why both results are stored first.
        qputenv("PATH", path);
        QVERIFY(!available);
        // A probe that cannot start gives 0, the same value as for unreadable output.
        QCOMPARE(duration, 0.0);
    }

    void durationOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<double>("seconds");
        QTest::newRow("decimal") << QByteArray("12.345000\n") << 12.345;
        // Blanks and line ends around the number are dropped before it is read.
        QTest::newRow("blanks") << QByteArray("  3\r\n") << 3.0;
        QTest::newRow("empty") << QByteArray() << 0.0;
        QTest::newRow("N/A") << QByteArray("N/A\n") << 0.0;
        // The whole output has to be one number; the first line is not picked out of several.
        QTest::newRow("two lines") << QByteArray("1.0\n2.0\n") << 0.0;
        // Qt's number parsing accepts "nan", so a successful conversion alone is not enough to
        // take the value.
        QTest::newRow("nan") << QByteArray("nan") << 0.0;
    }
    void durationOutput()
    {
        QFETCH(QByteArray, output);
        QFETCH(double, seconds);
        QCOMPARE(parseDurationOutput(output), seconds);
    }

    void subtitleListing_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("no streams") << QByteArray(R"({"streams":[]})") << QStringList{};
        QTest::newRow("no member") << QByteArray(R"({})") << QStringList{};
        QTest::newRow("not json") << QByteArray("error") << QStringList{};
        // A stream without tags is still listed, with "und" as its language; a missing title or
        // codec is left out of the label along with its brackets or dot.
        QTest::newRow("no tags") << QByteArray(R"({"streams":[{}]})") << QStringList{"und"};
        QTest::newRow("language and codec")
            << QByteArray(R"({"streams":[{"codec_name":"subrip","tags":{"language":"kor"}}]})")
            << QStringList{"kor · subrip"};
        QTest::newRow("title")
            << QByteArray(
                   R"({"streams":[{"codec_name":"subrip","tags":{"language":"kor","title":"Signs"}}]})")
            << QStringList{"kor (Signs) · subrip"};
        // An entry that is not an object keeps its place as "und". Skipping it would give the
        // entry after it index 0 instead of 1, and the index would point to the wrong stream.
        QTest::newRow("non-object counts")
            << QByteArray(R"({"streams":[3,{"tags":{"title":"T"}}]})")
            << QStringList{"und", "und (T)"};
    }
    void subtitleListing()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, labels);
        const QList<SubtitleStream> streams = parseSubtitleStreams(json);
        QStringList got;
        for (int i = 0; i < streams.size(); ++i) {
            // The index counts subtitle streams alone, starting at 0, and equals the position in
            // the list.
            QCOMPARE(streams[i].index, i);
            got << streams[i].label;
        }
        QCOMPARE(got, labels);
    }

    void probesRealFiles()
    {
        QTemporaryDir dir;
        // The blank and the Korean letters show that the path reaches ffprobe as one intact
        // argument.
        const QString clip = dir.filePath("클립 a.mkv");
        QVERIFY(test::makeClip(clip, 2.0));
        // The muxed length can differ a little from the requested 2 s, so a tenth of a second is
        // allowed.
        QVERIFY(qAbs(probeDuration(clip) - 2.0) < 0.1);
        QVERIFY(probeSubtitleStreams(clip).isEmpty());
        QCOMPARE(probeDuration(dir.filePath("missing.mkv")), 0.0);

        // Video, audio, subtitle, audio, subtitle: the subtitles are streams 2 and 4.
        const QString srt = dir.filePath("a.srt");
        QVERIFY(test::writeSrt(srt));
        const QString muxed = dir.filePath("muxed.mkv");
        // The -map order sets the stream order, and the second pair of maps takes the same audio
        // and subtitle again. The later -c:s replaces the general copy for the subtitle streams.
        QVERIFY(test::runFfmpeg({"-i",
                                 clip,
                                 "-i",
                                 srt,
                                 "-map",
                                 "0:v",
                                 "-map",
                                 "0:a",
                                 "-map",
                                 "1:s",
                                 "-map",
                                 "0:a",
                                 "-map",
                                 "1:s",
                                 "-c",
                                 "copy",
                                 "-c:s",
                                 "srt",
                                 "-metadata:s:s:0",
                                 "language=kor",
                                 "-metadata:s:s:0",
                                 "title=Signs",
                                 muxed}));
        const QList<SubtitleStream> streams = probeSubtitleStreams(muxed);
        // Stops the test before the entries below are read from a list that is too short.
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[0].index, 0);
        QCOMPARE(streams[0].label, QString("kor (Signs) · subrip"));
        // This is stream 4 of the file but the second subtitle, so its index is 1.
        QCOMPARE(streams[1].index, 1);
    }

    void probesSideBySideKeepTheOrder()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.mp4");
        const QString b = dir.filePath("b, c.mkv");
        QVERIFY(test::makeClip(a, 2.0));
        QVERIFY(test::makeClip(b, 3.0));
        // A missing file in the middle should give 0 in its own place; if it were dropped, the
        // later durations would move up by one. The repeated paths show that duplicates get their
        // own results.
        const QStringList paths{a, dir.filePath("missing.mp4"), b, a, b};
        // Covers one probe at a time, fewer probes than files, and more probes than the five
        // files.
        for (int parallel : {1, 2, 8}) {
            const QList<double> d = probeDurations(paths, parallel);
            QCOMPARE(d.size(), paths.size());
            for (int i = 0; i < paths.size(); ++i)
                QCOMPARE(d[i], probeDuration(paths[i]));
        }
        QVERIFY(probeDurations({}, 4).isEmpty());
    }

    void frameGrabArguments()
    {
        // -ss stands before -i, so ffmpeg seeks in the input instead of decoding up to that point.
        // The height of -1 follows from the width of 480 and the picture's proportions.
        QCOMPARE(frameGrabArgs(83.4567, "in.mp4", "out.jpg"),
                 (QStringList{"-y", "-ss", "83.4567", "-i", "in.mp4", "-frames:v", "1", "-vf",
                              "scale=480:-1", "-q:v", "4", "out.jpg"}));
        QCOMPARE(frameGrabArgs(0, "i", "o").at(2), QString("0"));
        // Times are written with six significant digits, so 1234.5678 is rounded to 1234.57 and a
        // very small time appears with an exponent.
        QCOMPARE(frameGrabArgs(1234.5678, "i", "o").at(2), QString("1234.57"));
        QCOMPARE(frameGrabArgs(0.00001, "i", "o").at(2), QString("1e-05"));
    }
};

TOVANA_TEST_MAIN(ToolsTest)
#include "tst_tools.moc"
