/*
 * Runs MediaProbe against real clips and against shell scripts posing as ffprobe, and checks what
 * it reports, in which order and with how many processes at once. The clips are made once, before
 * the first test. A probing test picks its tools, builds a MediaProbe, hooks a Results to it
 * before the first enqueue, and then lets the event loop run until the expected reports are in.
 * The scripts leave evidence in files, a log of starts and ends or a list of process ids, from
 * which runs and overlaps are counted. These files and toolsInUse are shared between tests, so
 * they are reset around them.
 */
#include "core/media/mediaprobe.h"
#include "core/media/probecache.h"
#include "core/media/tools.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/pidfile.h"
#include "support/core/processes.h"
#include "support/core/sandbox.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

namespace {

// Every result a probe reports, by id and in the order they came.
struct Results {
    // Keeps repeats, so its size counts reports. byId would hide a second report for an id by
    // overwriting the first.
    QList<quint64> order;
    QHash<quint64, MediaProbeResult> byId;

    // The connected lambda holds this, so a Results must stay at its address while the probe can
    // report. Hook it up before enqueueing.
    explicit Results(MediaProbe &probe)
    {
        QObject::connect(&probe, &MediaProbe::finished,
                         [this](quint64 id, const MediaProbeResult &result) {
                             order << id;
                             byId.insert(id, result);
                         });
    }
};

// Describes a clip of about 2 s: knownFilesAnswerWithoutARun() checks that duration in a result
// made from it.
const QString recordedClip = QStringLiteral(TOVANA_TEST_DATA "/ffprobe/h264_aac.mp4.json");

} // namespace

class MediaProbeTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of what the test makes
    QTemporaryDir dir;
    // Where the scripts posing as ffprobe are written, next to the log and pids files they append
    // to. Several tests use the same file names here.
    QTemporaryDir tools;
    QString clipA; // 2 s
    QString clipB; // 3 s
    QString muxed; // video, audio, subtitle, audio, subtitle
    // 4096 bytes that ffprobe opens but cannot read as media, unlike a missing file, which fails
    // on opening.
    QString broken;

    // A stand-in ffprobe that logs "start <path>" and "end <path>" around `body`, then prints the
    // recorded document of a real clip.
    void fakeProbe(const QByteArray &body)
    {
        // Goes into the script between single quotes, so the temporary directory's path must not
        // hold one.
        const QByteArray log = tools.filePath("log").toUtf8();
        // $7 has to be the media file's path, so the script depends on how many arguments
        // MediaProbe puts before it; adding one there shifts the path and breaks the log checks.
        // Lines are appended, so scripts running side by side share one log, and a script killed
        // inside `body` leaves a start without an end.
        QVERIFY(test::writeFakeTool(tools.path(), "ffprobe",
                                    "echo \"start $7\" >> '" + log + "'\n" + body +
                                        "\necho \"end $7\" >> '" + log + "'\ncat '" +
                                        recordedClip.toUtf8() + "'"));
        // Affects MediaProbes built after this call, as they are handed toolsInUse on
        // construction; cleanup() puts the real tools back.
        toolsInUse = Tools::located(tools.path());
    }
    QStringList fakeLog() const
    {
        // No log means that no script has run since init(), which reads as an empty list and not
        // as an error.
        QFile f(tools.filePath("log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // These files are not created: the script answers whatever the path. A missing file has no
    // cache key, as cacheKeys() checks, so every probe of one is a real run that the log can
    // count.
    QString path(int n) const { return dir.filePath(QStringLiteral("f%1.mp4").arg(n)); }

private slots:
    void initTestCase()
    {
        // The names carry a space, Korean letters and a comma, so the real tools must get each
        // path as a single argument, unchanged.
        clipA = dir.filePath("클립 a.mkv");
        clipB = dir.filePath("b, c.mp4");
        QVERIFY(test::makeClip(clipA, 2.0));
        QVERIFY(test::makeClip(clipB, 3.0));
        const QString srt = dir.filePath("a.srt");
        QVERIFY(test::writeSrt(srt));
        muxed = dir.filePath("muxed.mkv");
        // "-c:s srt" comes after "-c copy" and overrides it for the subtitles alone. The language
        // and title are set on s:0, the first subtitle stream, so the second one shows what a
        // label looks like without them.
        QVERIFY(test::runFfmpeg({"-i",
                                 clipA,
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
        broken = dir.filePath("broken.mp4");
        QVERIFY(test::writeFileOfSize(broken, 4096));
    }
    // The scripts append to the log, so lines left by the previous test would be counted as runs
    // of this one.
    void init() { QFile::remove(tools.filePath("log")); }
    // Qt Test calls this after a failed test as well, so a fake ffprobe does not leak into the
    // next one.
    void cleanup() { toolsInUse = Tools::located(); }

    void realFilesReportByTheirIds()
    {
        MediaProbe probe(nullptr, MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                         toolsInUse);
        Results r(probe);
        // A QHash gives no fixed order, so the files are enqueued in any order and the checks go
        // by id alone.
        const QHash<quint64, QString> files{
            {11, clipA}, {5, muxed}, {8, dir.filePath("missing.mkv")}, {2, broken}};
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            probe.enqueue(it.key(), it.value());
        probe.enqueue(11, clipA); // already queued: once
        // Five enqueue calls, four reports: id 11 was still pending when it was enqueued again.
        QTRY_COMPARE_WITH_TIMEOUT(r.order.size(), 4, 20000);
        QCOMPARE(probe.pendingCount(), 0);

        const MediaProbeResult a = r.byId.value(11);
        QVERIFY(a.ok);
        // A container's duration rarely falls exactly on the length asked for, hence the tolerance
        // of 0.1 s.
        QVERIFY(qAbs(a.info.duration - 2.0) < 0.1);
        QVERIFY(a.info.hasVideo);
        QCOMPARE(mediaResolutionText(a.info), QString("160x90"));
        QVERIFY(a.info.subtitles.isEmpty());

        // The subtitles are streams 2 and 4, counted 0 and 1 among the subtitle streams.
        const QList<SubtitleStream> streams = r.byId.value(5).info.subtitles;
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[0].index, 0);
        // A label is the language, the title in brackets if there is one, and the codec. A stream
        // without a language shows "und", as the next one does.
        QCOMPARE(streams[0].label, QString("kor (Signs) · subrip"));
        QCOMPARE(streams[1].index, 1);
        QCOMPARE(streams[1].label, QString("und · subrip"));
        QCOMPARE(r.byId.value(5).info.audio.size(), 2);

        const MediaProbeResult missing = r.byId.value(8);
        QVERIFY(!missing.ok);
        QCOMPARE(missing.info.duration, 0.0);
        // The message is a fixed Korean opening followed by ffprobe's own words, so the test looks
        // for a piece of each.
        QVERIFY2(missing.error.startsWith("영상 정보를 읽을 수 없습니다: ") &&
                     missing.error.contains("No such file or directory"),
                 qPrintable(missing.error));
        QVERIFY2(r.byId.value(2).error.contains("Invalid data found"),
                 qPrintable(r.byId.value(2).error));
    }

    void sideBySideEachFileKeepsItsResult_data()
    {
        // One place runs the five files strictly in turn, two make them share, and eight is more
        // than there are files.
        QTest::addColumn<int>("parallel");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("eight") << 8;
    }
    void sideBySideEachFileKeepsItsResult()
    {
        QFETCH(int, parallel);
        const QStringList paths{clipA, dir.filePath("missing.mp4"), clipB, clipA, clipB};
        // A duration of 0.0 marks the file that must fail: the loop below derives the expected
        // `ok` from durations[i] > 0. It also matches the zero duration of a failed result.
        const QList<double> durations{2.0, 0.0, 3.0, 2.0, 3.0};
        MediaProbe probe(nullptr, parallel, MediaProbe::defaultTimeoutMs, toolsInUse);
        Results r(probe);
        for (int i = 0; i < paths.size(); ++i)
            probe.enqueue(quint64(100 + i), paths[i]);
        // Holds because nothing is reported before the event loop runs, so running and waiting
        // files are both still counted.
        QVERIFY(probe.pendingCount() == paths.size());
        QTRY_COMPARE_WITH_TIMEOUT(r.order.size(), paths.size(), 20000);
        for (int i = 0; i < paths.size(); ++i) {
            const MediaProbeResult result = r.byId.value(quint64(100 + i));
            QCOMPARE(result.ok, durations[i] > 0);
            QVERIFY2(qAbs(result.info.duration - durations[i]) < 0.1, qPrintable(paths[i]));
        }
    }

    void hangingProbeEndsAtItsDeadline()
    {
        const QByteArray pids = tools.filePath("pids").toUtf8();
        QFile::remove(pids);
        // "exec" lets sleep take over the shell's process, so the id written first is the one that
        // must die. The sleep of 30 s outlasts both the deadline and the test's wait, so a script
        // cannot finish by itself in time.
        QVERIFY(test::writeFakeTool(tools.path(), "ffprobe",
                                    "echo $$ >> '" + pids + "'\nexec sleep 30"));
        toolsInUse = Tools::located(tools.path());
        // With two places and 500 ms each, files 1 and 2 end at about 500 ms and file 3, started
        // then, at about 1000 ms.
        MediaProbe probe(nullptr, 2, 500, toolsInUse);
        Results r(probe);
        probe.enqueue(1, clipA);
        probe.enqueue(2, clipB);
        probe.enqueue(3, clipA); // waits for a free place, then gets its own deadline
        QTRY_COMPARE_WITH_TIMEOUT(r.order.size(), 3, 10000);
        for (quint64 id : {1, 2, 3}) {
            QVERIFY(!r.byId.value(id).ok);
            QCOMPARE(r.byId.value(id).error, QString("영상 정보를 읽는 시간이 초과되었습니다."));
        }
        // Without any recorded id the loop below would pass without checking a thing.
        QVERIFY(!test::recordedPids(pids).isEmpty());
        for (qint64 pid : test::recordedPids(pids))
            QTRY_VERIFY(!test::processAlive(pid));
        QTest::qWait(100); // the killed tools' ends report nothing more
        QCOMPARE(r.order.size(), 3);
    }

    // An ffprobe that never stops writing is cut off at the cap, long before its deadline, and
    // says why.
    void floodingProbeFailsClearly()
    {
        // Each repeated line opens another object and closes none, so the output never becomes a
        // complete document.
        QVERIFY(test::writeFakeTool(tools.path(), "ffprobe",
                                    "exec yes '{\"streams\":[{\"codec_type\":\"video\"},'"));
        // Resets the peak before the baseline is read, so that memory used by earlier tests does
        // not hide what this one adds.
        test::resetPeakMemory();
        const qint64 idle = test::peakMemoryBytes();
        // The deadline is ten minutes and the wait below 30 s, so a timeout cannot be what ends
        // this probe.
        MediaProbe probe(nullptr, 1, 600000, Tools::located(tools.path()));
        Results results(probe);
        probe.enqueue(1, clipA);
        QTRY_COMPARE_WITH_TIMEOUT(results.order.size(), 1, 30000);
        const MediaProbeResult result = results.byId.value(1);
        QVERIFY(!result.ok);
        QCOMPARE(
            result.error,
            QStringLiteral("영상 정보를 읽을 수 없습니다: ffprobe의 출력이 16 MB를 넘었습니다."));
        QCOMPARE(probe.pendingCount(), 0);
        const qint64 above = test::peakMemoryBytes() - idle;
        // The 64 MiB leave room for buffers that grow by copying on the way to the 16 MB cap, yet
        // would show output piling up without a bound.
        QVERIFY2(!test::peakMemoryMeaningful || above < 64 * 1024 * 1024,
                 qPrintable(QString::number(above)));
    }

    void cancelledProbesReportNothing()
    {
        const QByteArray pids = tools.filePath("pids").toUtf8();
        QFile::remove(pids);
        // The sleep of 0.4 s keeps file 1 running while the cancels below are made.
        fakeProbe("echo $$ >> '" + pids + "'\nsleep 0.4");
        MediaProbe probe(nullptr, 1, MediaProbe::defaultTimeoutMs, toolsInUse);
        Results r(probe);
        for (int n = 1; n <= 4; ++n)
            probe.enqueue(quint64(n), path(n));
        QTRY_COMPARE(test::recordedPids(pids).size(), 1); // the first one runs
        // File 2 goes first on purpose: when cancelling 1 frees the only place, the next in line
        // must be 3.
        probe.cancel(2);                                  // waiting
        probe.cancel(1);  // running: ended, and the next waiting one starts
        probe.cancel(42); // unknown
        QVERIFY(!probe.isPending(1));
        QVERIFY(!probe.isPending(2));
        QVERIFY(probe.isPending(3));
        // Checked without waiting: by the time cancel() returns, the process must be gone.
        QVERIFY(!test::processAlive(test::recordedPids(pids).first()));
        QTRY_COMPARE(r.order, (QList<quint64>{3, 4}));
        QVERIFY(r.byId.value(3).ok);
        // The start of file 1 has no end because its script was killed in its sleep, and file 2
        // does not appear because it never started.
        QCOMPARE(fakeLog(), (QStringList{"start " + path(1), "start " + path(3), "end " + path(3),
                                         "start " + path(4), "end " + path(4)}));

        // Cancelled ones may come again; cancelAll drops running and waiting alike.
        probe.enqueue(1, path(1));
        probe.enqueue(2, path(2));
        QVERIFY(probe.isPending(1));
        probe.cancelAll();
        QCOMPARE(probe.pendingCount(), 0);
        // Longer than the script's 0.4 s, so a run that outlived cancelAll() would have reported
        // by now.
        QTest::qWait(600);
        QCOMPARE(r.order, (QList<quint64>{3, 4}));
    }

    // A file probed before is answered without a run, from the event loop as a probe is, and
    // like one can be cancelled until then.
    void knownFilesAnswerWithoutARun()
    {
        fakeProbe("");
        const QString known = dir.filePath("known.mp4");
        // The file has to exist this time, since a cache key is made from a real file.
        QVERIFY(test::writeFileOfSize(known, 100));
        {
            // Ends with its scope, so the answer found below must come from a cache that outlives
            // the MediaProbe that filled it.
            MediaProbe first(nullptr, 1, MediaProbe::defaultTimeoutMs, toolsInUse);
            Results r(first);
            first.enqueue(1, known);
            QTRY_COMPARE(r.order.size(), 1);
        }
        // One run is two lines, a start and an end. The same count at the end of the test proves
        // that no second run took place.
        QCOMPARE(fakeLog().size(), 2);

        MediaProbe probe(nullptr, 1, MediaProbe::defaultTimeoutMs, toolsInUse);
        Results r(probe);
        probe.enqueue(7, known);
        probe.enqueue(8, known);
        QVERIFY(r.order.isEmpty()); // not inside enqueue
        QCOMPARE(probe.pendingCount(), 2);
        probe.cancel(8);
        QVERIFY(!probe.isPending(8));
        QTRY_COMPARE(r.order, QList<quint64>{7});
        QVERIFY(r.byId.value(7).ok);
        QVERIFY(qAbs(r.byId.value(7).info.duration - 2.0) < 0.1);
        QCOMPARE(probe.pendingCount(), 0);
        QCOMPARE(fakeLog().size(), 2);
    }

    // What makes an answer stale, and a full cache keeping the newest half.
    void cacheKeys()
    {
        const QString file = dir.filePath("keyed.mp4");
        QVERIFY(test::writeFileOfSize(file, 100));
        const QString tool = tools.filePath("ffprobe");
        fakeProbe("");
        const std::optional<ProbeKey> key = probeKeyOf(file, tool);
        QVERIFY(key);
        // Neither a directory nor a missing file gets a key, so nothing can be remembered for
        // them.
        QVERIFY(!probeKeyOf(dir.path(), tool));
        QVERIFY(!probeKeyOf(dir.filePath("none.mp4"), tool));
        ProbeCache cache(4);
        MediaProbeResult result;
        result.ok = true;
        cache.insert(*key, result);
        QVERIFY(cache.find(*key));
        // A key worked out afresh for an unchanged file must equal the first, or no lookup would
        // ever hit.
        QVERIFY(cache.find(*probeKeyOf(file, tool)));
        // Each copy differs from the stored key in one field, so a miss can be put down to that
        // field: the size goes from 100 to 101, then the time moves by 1 ms.
        ProbeKey other = *key;
        other.size = 101;
        QVERIFY(!cache.find(other));
        other = *key;
        other.modifiedMs += 1;
        QVERIFY(!cache.find(other));
        QVERIFY(!cache.find(*probeKeyOf(file, toolsInUse.ffmpeg))); // another tool

        // With the first key this makes five inserts into a cache for four, so something has to
        // go: the first key must be gone and f4 must still be there.
        for (int n = 1; n <= 4; ++n) {
            ProbeKey k = *key;
            k.path = path(n);
            cache.insert(k, result);
        }
        QVERIFY(cache.size() <= 4);
        QVERIFY(!cache.find(*key)); // the oldest went
        ProbeKey newest = *key;
        newest.path = path(4);
        QVERIFY(cache.find(newest));
    }

    void prioritisedIdsGoFirst()
    {
        fakeProbe("sleep 0.1");
        MediaProbe probe(nullptr, 1, MediaProbe::defaultTimeoutMs, toolsInUse);
        Results r(probe);
        for (int n = 1; n <= 6; ++n)
            probe.enqueue(quint64(n), path(n));
        // 1 is already running; 99 is unknown; the second call moves 2 before 4 again.
        probe.prioritise({4, 99, 2, 1});
        probe.prioritise({2});
        probe.cancel(5);
        QTRY_COMPARE_WITH_TIMEOUT(r.order.size(), 5, 10000);
        QCOMPARE(r.order, (QList<quint64>{1, 2, 4, 3, 6}));
        QTest::qWait(200); // no stale entry is probed twice
        QCOMPARE(r.order.size(), 5);
        QCOMPARE(fakeLog().filter("start").size(), 5);
    }

    void manyFilesKeepAtMostParallelRunning()
    {
        fakeProbe("sleep 0.4");
        MediaProbe probe(nullptr, 3, MediaProbe::defaultTimeoutMs, toolsInUse);
        Results r(probe);
        for (int n = 1; n <= 8; ++n)
            probe.enqueue(quint64(n), path(n));
        QCOMPARE(probe.pendingCount(), 8);
        QTRY_COMPARE_WITH_TIMEOUT(r.order.size(), 8, 10000);
        // Replays the log: a start adds one and an end takes one away, and the highest count is
        // the number of scripts that overlapped. Exactly 3 shows that the limit is kept and also
        // used.
        int running = 0, most = 0;
        const QStringList log = fakeLog();
        for (const QString &line : log) {
            running += line.startsWith("start") ? 1 : -1;
            most = std::max(most, running);
        }
        QCOMPARE(log.size(), 16);
        QCOMPARE(most, 3);
        QCOMPARE(log.filter("start").size(), 8);
    }
};

TOVANA_CORE_TEST_MAIN(MediaProbeTest)
#include "tst_mediaprobe.moc"
