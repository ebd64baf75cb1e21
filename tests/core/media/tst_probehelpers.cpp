// The probe helper reads files as ffprobe does, and the helpers that run it survive what a file
// or a broken helper does to them: a hang, a crash, a flood of requests or of replies.
#include "core/media/mediaprobe.h"
#include "core/media/probecache.h"
#include "core/media/probehelpers.h"
#include "core/media/tools.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/processes.h"
#include "support/core/sandbox.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovana;

// Lets ToolEnd be a column in brokenHelpersAreEnded_data().
Q_DECLARE_METATYPE(tovana::ToolEnd)

namespace {

// The path of the real helper, given by the build. Tests that need a misbehaving one write a
// script of their own instead.
const QString helperProgram = QStringLiteral(TOVANA_PROBE_EXECUTABLE);

// 17 significant digits tell any two different doubles apart, so equal lines mean equal values and
// not merely close ones.
QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// Every field of a probe's result, one a line, so that a difference names itself.
QStringList described(const MediaProbeResult &r)
{
    const MediaInfo &m = r.info;
    const VideoStreamInfo &v = m.video;
    QStringList lines{
        QStringLiteral("ok %1 error %2").arg(r.ok).arg(r.error),
        QStringLiteral("format %1 duration %2").arg(m.formatName, number(m.duration)),
        QStringLiteral("video %1").arg(m.hasVideo),
    };
    // Without video these fields are left out; the line before already says that there is none.
    if (m.hasVideo)
        lines << QStringList{v.codec,
                             QString::number(v.width),
                             QString::number(v.height),
                             v.pixelFormat,
                             v.fieldOrder,
                             v.colorTransfer,
                             v.colorPrimaries,
                             v.colorSpace,
                             v.sampleAspect,
                             QString::number(v.rotation),
                             QString::number(v.streamIndex),
                             number(v.frameRate),
                             number(v.startTime),
                             number(v.duration)}
                     .join(' ');
    for (const AudioStreamInfo &a : m.audio)
        lines << QStringLiteral("audio ") + QStringList{a.codec,
                                                        QString::number(a.channels),
                                                        QString::number(a.sampleRate),
                                                        a.language,
                                                        QString::number(a.streamIndex),
                                                        a.layout,
                                                        number(a.startTime),
                                                        number(a.duration),
                                                        QString::number(a.bitRate)}
                                                .join(' ');
    for (const SubtitleStream &s : m.subtitles)
        lines << QStringLiteral("subtitle %1 %2 %3 %4 %5")
                     .arg(s.index)
                     .arg(s.streamIndex)
                     .arg(s.codec, s.language, s.label);
    return lines;
}

// What a MediaProbe over `tools` reports of `path`.
MediaProbeResult probed(const Tools &tools, const QString &path, int timeoutMs = 20000)
{
    // An answer kept from an earlier call would be returned without running the tool, and the
    // comparison would then test nothing.
    sharedProbeCache().clear();
    MediaProbe probe(nullptr, 2, timeoutMs, tools);
    std::optional<MediaProbeResult> result;
    QObject::connect(&probe, &MediaProbe::finished,
                     [&result](quint64, const MediaProbeResult &r) { result = r; });
    probe.enqueue(1, path);
    // Waits 10 s beyond the deadline, so a probe that times out still reports that itself. "no
    // answer" means that not even the deadline produced a report.
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, timeoutMs + 10000))
        return {false, {}, QStringLiteral("no answer")};
    return *result;
}

// Setting `probe` makes MediaProbe ask the helper. The tests use plain Tools::located() for
// ffprobe's side of a comparison.
Tools withHelper(const QString &program = helperProgram)
{
    Tools tools = Tools::located();
    tools.probe = program;
    return tools;
}

// The answers a ProbeHelpers gives, by the order they were asked in.
struct Answers {
    // An entry is nullopt until its answer comes, so a question still open differs from one
    // answered with a failure.
    QList<std::optional<ProbeAnswer>> got;

    // Reserves the place when the question is asked, so answers arriving out of order still land
    // right: the second question fills got[1] even if the first is still hanging. The callback
    // keeps an index and not a reference, because a later append may move the entries.
    ProbeHelpers::Done slot()
    {
        const qsizetype at = got.size();
        got.append(std::nullopt);
        return [this, at](const ProbeAnswer &answer) { got[at] = answer; };
    }
    bool has(qsizetype at) const { return at < got.size() && got.at(at).has_value(); }
};

// True when the helper answered normally, with status 0 and JSON that parses and shows a video
// stream. A parse alone would not do, as a refusal may carry JSON too.
bool parsesAsMedia(const ProbeAnswer &answer)
{
    MediaInfo info;
    return answer.end == ToolEnd::Exited && answer.reply.status == 0 &&
           parseMediaInfo(answer.reply.json, &info) && info.hasVideo;
}

// Asks `helpers` about `file`, which hangs, and gives the helper process that reads it; 0 when
// not exactly one started (the program's own helpers stay beside it).
qint64 hungHelper(ProbeHelpers &helpers, Answers &answers, const QString &file, int timeoutMs)
{
    const auto running = [] { return test::childProcesses(::getpid(), "tovana-probe"); };
    // Taken before asking, because the helper wanted is the one that appears afterwards.
    const QList<test::ProcessInfo> before = running();
    helpers.ask(file, timeoutMs, answers.slot());
    QList<qint64> started;
    const bool seen = QTest::qWaitFor(
        [&] {
            // Each look starts from nothing, so a helper seen in two looks is not counted twice.
            started.clear();
            for (const test::ProcessInfo &now : running()) {
                if (std::none_of(
                        before.cbegin(), before.cend(),
                        [&now](const test::ProcessInfo &was) { return was.pid == now.pid; }))
                    started << now.pid;
            }
            return !started.isEmpty();
        },
        5000);
    // Two new helpers give 0 as well, since it would be unclear which of them reads the file.
    // Callers must check for 0 before they use the id.
    return seen && started.size() == 1 ? started.first() : 0;
}

} // namespace

class ProbeHelpersTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString clip;
    // A named pipe stands for a slow or dead share. The open itself blocks inside the helper,
    // which therefore cannot react until it is ended or a writer turns up.
    QString fifo; // opening it for reading waits for a writer that never comes

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        clip = dir.filePath("clip.mp4");
        QVERIFY(test::makeClip(clip, 1.0));
        fifo = dir.filePath("share.mp4");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    }

    // The program's parse of the helper's answer is the parse of ffprobe's, field by field.
    void sameAsFfprobe_data()
    {
        // Two lists are not ffmpeg arguments but orders for the test: "cut" keeps the first half
        // of a clip and "text" writes a text file. An empty list creates nothing.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ffmpegArgs"); // "{in}" is the plain clip, "{srt}" a cue
        QTest::newRow("mp4, H.264 and AAC")
            << "plain.mp4" << QStringList{"-i", "{in}", "-c", "copy"};
        // The line break in the name would split the path if requests were ended by lines.
        QTest::newRow("Matroska, Korean name with a line break")
            << "클립\n줄 바꿈.mkv" << QStringList{"-i", "{in}", "-c", "copy"};
        QTest::newRow("rotated") << "phone.mp4"
                                 << QStringList{"-i",       "{in}", "-c", "copy", "-metadata:s:v:0",
                                                "rotate=90"};
        // The clip is opened twice, as inputs 0 and 2, to get two audio streams from one source.
        // With the cue as input 1 the result is one video, two audio and one subtitle stream, and
        // the quotes in the title must survive JSON.
        QTest::newRow("tracks, languages, titled subtitle") << "multi.mkv"
                                                            << QStringList{"-i",
                                                                           "{in}",
                                                                           "-i",
                                                                           "{srt}",
                                                                           "-i",
                                                                           "{in}",
                                                                           "-map",
                                                                           "0:v",
                                                                           "-map",
                                                                           "0:a",
                                                                           "-map",
                                                                           "1",
                                                                           "-map",
                                                                           "2:a",
                                                                           "-c",
                                                                           "copy",
                                                                           "-c:s",
                                                                           "srt",
                                                                           "-metadata:s:a:0",
                                                                           "language=kor",
                                                                           "-metadata:s:a:1",
                                                                           "language=eng",
                                                                           "-metadata:s:s:0",
                                                                           "title=자막 \"하나\""};
        QTest::newRow("sound alone, 5.1")
            << "surround.m4a"
            << QStringList{"-f", "lavfi", "-i", "sine=d=1", "-ac", "6", "-c:a", "aac"};
        // The picture is stored as a video stream marked as attached, and must not make the file
        // count as having video.
        QTest::newRow("sound alone with cover art") << "cover.mp3"
                                                    << QStringList{"-f",
                                                                   "lavfi",
                                                                   "-i",
                                                                   "sine=d=1",
                                                                   "-f",
                                                                   "lavfi",
                                                                   "-i",
                                                                   "color=c=red:s=32x32:d=0.04",
                                                                   "-map",
                                                                   "0",
                                                                   "-map",
                                                                   "1",
                                                                   "-c:a",
                                                                   "libmp3lame",
                                                                   "-c:v",
                                                                   "mjpeg",
                                                                   "-frames:v",
                                                                   "1",
                                                                   "-disposition:v",
                                                                   "attached_pic"};
        // The video is encoded again here and not copied, because a filter such as setsar needs
        // decoded frames.
        QTest::newRow("HDR tagged, anamorphic")
            << "hdr.mkv" << QStringList{"-i",         "{in}",        "-c:v",
                                        "libx264",    "-vf",         "setsar=16/15",
                                        "-color_trc", "smpte2084",   "-color_primaries",
                                        "bt2020",     "-colorspace", "bt2020nc",
                                        "-c:a",       "copy"};
        QTest::newRow("interlaced MPEG-2 in a transport stream")
            << "tv.ts" << QStringList{"-i",          "{in}", "-c:v", "mpeg2video", "-flags",
                                      "+ildct+ilme", "-top", "1",    "-c:a",       "mp2"};
        // The same cut has different results: half a Matroska file can still be read, while half
        // an MP4 has lost the index it needs. The checks after the comparison rely on this.
        QTest::newRow("cut short") << "cut.mkv" << QStringList{"cut"};
        QTest::newRow("cut short, index lost") << "cut.mp4" << QStringList{"cut"};
        QTest::newRow("not media") << "notes.mp4" << QStringList{"text"};
        QTest::newRow("missing") << "gone.mp4" << QStringList{};
    }
    void sameAsFfprobe()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, ffmpegArgs);
        const QString path = dir.filePath(name);
        if (ffmpegArgs == QStringList{"cut"}) {
            // The name keeps its ending, so the whole clip is made in the container that the cut
            // file claims to be.
            const QString whole = dir.filePath("whole-" + name);
            QVERIFY(test::makeClip(whole, 2.0));
            const QByteArray bytes = test::readFile(whole);
            QVERIFY(test::writeFile(path, bytes.left(bytes.size() / 2)));
        } else if (ffmpegArgs == QStringList{"text"}) {
            QVERIFY(test::writeFile(path, "이것은 영상이 아닙니다\n"));
        } else if (!ffmpegArgs.isEmpty()) {
            const QString srt = dir.filePath("cue.srt");
            QVERIFY(test::writeSrt(srt));
            // The markers are swapped for real paths in this row's own copy of the arguments, and
            // the output path is added last, where ffmpeg expects it.
            ffmpegArgs.replaceInStrings("{in}", clip).replaceInStrings("{srt}", srt);
            QString error;
            QVERIFY2(test::runFfmpeg(ffmpegArgs << path, &error), qPrintable(error));
        }
        // Both sides read the same path, so even error messages that hold the file name must match
        // word for word.
        const MediaProbeResult byFfprobe = probed(Tools::located(), path);
        const MediaProbeResult byHelper = probed(withHelper(), path);
        // Compared as lists of lines, so a failure points at the first line that differs.
        QCOMPARE(described(byHelper), described(byFfprobe));
        // The table means what it says.
        if (name == "phone.mp4")
            QVERIFY(byFfprobe.info.video.rotation != 0);
        if (name == "multi.mkv")
            QVERIFY(byFfprobe.info.audio.size() == 2 && byFfprobe.info.subtitles.size() == 1);
        // If ffmpeg made something other than the row's name promises, both sides could still
        // agree. These checks on ffprobe's side make sure that the special case was really there.
        if (name == "cover.mp3")
            QVERIFY(byFfprobe.ok && !byFfprobe.info.hasVideo);
        if (name == "hdr.mkv")
            QVERIFY(isHdr(byFfprobe.info.video));
        if (name == "tv.ts")
            QVERIFY(isInterlaced(byFfprobe.info.video));
        if (name == "cut.mkv")
            QVERIFY(byFfprobe.ok);
        // The error has to name the file, and the comparison above has shown that the helper's
        // error is the same.
        if (name == "cut.mp4" || name == "notes.mp4" || name == "gone.mp4")
            QVERIFY(!byFfprobe.ok && byFfprobe.error.contains(name));
    }

    // A file that hangs (a dead network share) fails alone with ffprobe's timeout message; a
    // second helper serves the files meanwhile, and the hung one is ended.
    void hangTimesOutAlone()
    {
        ProbeHelpers helpers(helperProgram, 4);
        Answers answers;
        // The deadline of 3 s must be long enough for the clip below to be answered while this
        // file still hangs.
        const qint64 hung = hungHelper(helpers, answers, fifo, 3000);
        QVERIFY(hung);
        helpers.ask(clip, 10000, answers.slot());
        QTRY_VERIFY_WITH_TIMEOUT(answers.has(1), 5000);
        // The second question was answered first, so it did not queue behind the hanging one.
        QVERIFY(!answers.has(0));
        QVERIFY(parsesAsMedia(*answers.got.at(1)));
        QTRY_VERIFY_WITH_TIMEOUT(answers.has(0), 10000);
        QCOMPARE(answers.got.at(0)->end, ToolEnd::TimedOut);
        // The answer may come slightly before the process is gone, so its end is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(test::processEnded(hung), 5000);
        // The loss of the hung helper must not leave the others unable to serve.
        helpers.ask(clip, 10000, answers.slot());
        QTRY_VERIFY_WITH_TIMEOUT(answers.has(2), 10000);
        QVERIFY(parsesAsMedia(*answers.got.at(2)));

        // What the window's column says of it.
        const MediaProbeResult result = probed(withHelper(), fifo, 1000);
        QCOMPARE(result.error, QStringLiteral("영상 정보를 읽는 시간이 초과되었습니다."));
    }

    // A second helper serves the files while the first waits on a slow file; once both are
    // idle a while, the second ends and the first serves on.
    void helpersGrowAndShrink()
    {
        // A transport stream can be read from front to back, which a pipe requires, as it cannot
        // seek.
        const QString stream = dir.filePath("stream.ts");
        QVERIFY(test::makeClip(stream, 1.0));
        // At most four helpers, with an idle time of 500 ms so that the shrinking can be seen
        // within the test.
        ProbeHelpers helpers(helperProgram, 4, 500);
        Answers answers;
        // Asked first, so that the pipe occupies the first helper and the clip has to bring up a
        // second one.
        helpers.ask(fifo, 20000, answers.slot());
        helpers.ask(clip, 20000, answers.slot());
        QTRY_VERIFY_WITH_TIMEOUT(answers.has(1), 10000);
        QCOMPARE(helpers.helperCount(), 2);
        // The slow file arrives after all.
        QFile writer(fifo);
        // Opening a pipe for writing waits for a reader; the helper hanging in its own open is
        // that reader, and both opens go through together.
        QVERIFY(writer.open(QIODevice::WriteOnly));
        QVERIFY(writer.write(test::readFile(stream)) > 0);
        // Closing the last writer gives the helper its end of file. While the pipe stayed open it
        // could go on waiting for more data.
        writer.close();
        QTRY_VERIFY_WITH_TIMEOUT(answers.has(0), 10000);
        QVERIFY(parsesAsMedia(*answers.got.at(0)));
        // Drops to one and not to none: the last helper is kept for the next question.
        QTRY_COMPARE_WITH_TIMEOUT(helpers.helperCount(), 1, 5000);
        helpers.ask(clip, 20000, answers.slot());
        QTRY_VERIFY_WITH_TIMEOUT(answers.has(2), 10000);
        QVERIFY(parsesAsMedia(*answers.got.at(2)));
        QCOMPARE(helpers.helperCount(), 1);
    }

    // A helper killed while it reads fails that file with a message saying so; the next file
    // gets a new helper.
    void killedHelperIsReplaced()
    {
        // With room for a single helper, the next file can be answered only if the dead one has
        // given up its place.
        ProbeHelpers helpers(helperProgram, 1);
        Answers answers;
        const qint64 reading = hungHelper(helpers, answers, fifo, 30000);
        // Zero must stop the test here, because kill() with 0 signals the caller's whole process
        // group.
        QVERIFY(reading);
        QCOMPARE(::kill(pid_t(reading), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(answers.has(0), 10000);
        const ProbeAnswer killed = *answers.got.at(0);
        QCOMPARE(killed.end, ToolEnd::Crashed);
        // The killed helper could not write a log, so the text shown here was put into the reply
        // on its behalf. It goes through the usual function, to check the message as a user would
        // read it.
        const MediaProbeResult shown = mediaProbeResult(true, killed.reply.json, killed.reply.log);
        QCOMPARE(shown.error, QStringLiteral("영상 정보를 읽을 수 없습니다: tovana-probe가 이 "
                                             "파일을 읽다가 비정상적으로 끝났습니다"));

        helpers.ask(clip, 10000, answers.slot());
        QTRY_VERIFY_WITH_TIMEOUT(answers.has(1), 10000);
        QVERIFY(parsesAsMedia(*answers.got.at(1)));
        QCOMPARE(helpers.helperCount(), 1);
    }

    // A request past any path's length is read to its end and refused, holding no more than a
    // path's worth; the next request is answered.
    void requestFloodStaysBounded()
    {
        // Talks to the helper directly, since the flood has to be written byte for byte and
        // ProbeHelpers takes paths.
        QProcess helper;
        helper.start(helperProgram, {});
        QVERIFY(helper.waitForStarted());
        ProbeReplyReader reader;
        // Holds bytes read but not yet fed. One read may bring the end of a reply and the start of
        // the next, and the reader breaks if it gets a byte before the finished reply is taken, so
        // the rest waits here for the next call.
        QByteArray pending;
        const auto nextReply = [&]() -> std::optional<ProbeReply> {
            for (;;) {
                if (pending.isEmpty()) {
                    // Gives up after 20 s, or sooner if the helper ends; either way the caller
                    // sees a missing reply.
                    if (!helper.waitForReadyRead(20000))
                        return std::nullopt;
                    pending = helper.readAllStandardOutput();
                }
                // A byte at a time: a reply read in any pieces is the same reply.
                const ProbeReplyReader::State state = reader.feed(pending.left(1));
                pending.remove(0, 1);
                if (state == ProbeReplyReader::State::Broken)
                    return std::nullopt;
                if (state == ProbeReplyReader::State::Complete)
                    return reader.take();
            }
        };
        // Reads the helper's highest resident memory so far from Linux's /proc: a line "VmHWM:
        // 5120 kB" gives 5120. It returns -1 if the file or the line is missing, which the check
        // of `before` catches.
        const auto peakKiB = [&helper] {
            QFile status(QStringLiteral("/proc/%1/status").arg(helper.processId()));
            if (!status.open(QIODevice::ReadOnly))
                return qint64(-1);
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    return line.mid(6).trimmed().split(' ').first().toLongLong();
            }
            return qint64(-1);
        };
        const QByteArray request = probeRequest(clip);
        const auto answersTheClip = [](const std::optional<ProbeReply> &reply) {
            MediaInfo info;
            return reply && reply->status == 0 && parseMediaInfo(reply->json, &info) &&
                   info.hasVideo;
        };

        // One ordinary file is read before the baseline is taken, so that the memory any first
        // probe costs is not blamed on the flood.
        helper.write(request);
        QVERIFY(answersTheClip(nextReply()));
        const qint64 before = peakKiB();
        QVERIFY(before > 0);
        // Holds no NUL, so all 96 chunks together are one unfinished request.
        const QByteArray chunk(1024 * 1024, 'a');
        const int floodMiB = 96;
        for (int i = 0; i < floodMiB; ++i) {
            // Each chunk must leave before the next is written. This keeps the flood from piling
            // up in the test's own buffer and shows that the helper goes on reading.
            helper.write(chunk);
            QVERIFY(helper.waitForBytesWritten(20000));
        }
        // The NUL ends the flood, and a good request follows in the same write. The helper has to
        // drop exactly up to the NUL, or the second reply would be wrong.
        helper.write(QByteArray(1, '\0') + request);
        const std::optional<ProbeReply> refused = nextReply();
        QVERIFY(refused);
        QCOMPARE(refused->status, 1);
        QVERIFY2(refused->log.contains("too long"), refused->log.constData());
        QVERIFY(answersTheClip(nextReply()));
        const qint64 after = peakKiB();
        // The peak may grow by less than 8 MiB. Had the helper kept the 96 MiB, it would be far
        // above that.
        QVERIFY2(after - before < 8 * 1024,
                 qPrintable(QStringLiteral("%1 KiB, then %2 KiB").arg(before).arg(after)));
        // A closed input is the helper's sign to finish, and it must do so with exit code 0.
        helper.closeWriteChannel();
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitCode(), 0);
    }

    // A helper that does not answer as agreed is ended at once, whatever it writes, and the
    // file fails without waiting for its deadline.
    void brokenHelpersAreEnded_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: no program there
        QTest::addColumn<ToolEnd>("end");
        QTest::newRow("endless line") << QByteArray("exec yes") << ToolEnd::TooMuchData;
        // 99999999 is above the bound of 16777216, so the header alone condemns it. The sleep
        // keeps the script alive, so that its end cannot be mistaken for a crash.
        QTest::newRow("reply past its bound")
            << QByteArray("printf '0 99999999 0\\n'; exec sleep 60") << ToolEnd::TooMuchData;
        // The header is fine and announces 10 bytes. "yes" writes "y" and a line break, so five
        // lines fill the reply, and whatever follows breaks it.
        QTest::newRow("a flood after its reply")
            << QByteArray("printf '0 10 0\\n'; exec yes") << ToolEnd::TooMuchData;
        QTest::newRow("more than it said")
            << QByteArray("printf '0 2 0\\n{}{}'; exec sleep 60") << ToolEnd::TooMuchData;
        // An exit code of 0 does not help: a helper that goes before it has answered counts as
        // crashed.
        QTest::newRow("ends at once") << QByteArray("exit 0") << ToolEnd::Crashed;
        QTest::newRow("not there") << QByteArray() << ToolEnd::NotStarted;
    }
    void brokenHelpersAreEnded()
    {
        QFETCH(QByteArray, script);
        QFETCH(ToolEnd, end);
        QTemporaryDir fakes;
        const QString program = fakes.filePath("tovana-probe");
        // The last row has no script, so the path leads to nothing and the start itself fails.
        if (!script.isEmpty())
            QVERIFY(test::writeFakeTool(fakes.path(), "tovana-probe", script));
        ProbeHelpers helpers(program, 2);
        Answers answers;
        // The deadline is 60 s but the wait below 20 s, so the failure must come from the helper's
        // behaviour and not from a timeout.
        helpers.ask(clip, 60000, answers.slot());
        QTRY_VERIFY_WITH_TIMEOUT(answers.has(0), 20000);
        QCOMPARE(answers.got.at(0)->end, end);
        // Nothing may be left running, or counted, after the failure.
        QCOMPARE(helpers.helperCount(), 0);
    }

    // The probe cache tells ffprobe's answers from the helper's.
    void cacheKeysOnTheHelper()
    {
        // The same file gives two keys because the tool is part of a key. Otherwise an answer from
        // one tool would be served as the other's.
        const std::optional<ProbeKey> helperKey = probeKeyOf(clip, helperProgram);
        const std::optional<ProbeKey> ffprobeKey = probeKeyOf(clip, Tools::located().ffprobe);
        QVERIFY(helperKey && ffprobeKey);
        QVERIFY(!(*helperKey == *ffprobeKey));
        sharedProbeCache().clear();
        MediaProbe probe(nullptr, 2, 10000, withHelper());
        // Set up before enqueue(). Reports come from the event loop, so this one cannot slip by
        // before wait() starts.
        QSignalSpy finished(&probe, &MediaProbe::finished);
        probe.enqueue(1, clip);
        QVERIFY(finished.wait(20000));
        // The result has to be filed under the tool that gave it, so the lookup for ffprobe must
        // still miss.
        QVERIFY(sharedProbeCache().find(*helperKey));
        QVERIFY(!sharedProbeCache().find(*ffprobeKey));
    }
};

TOVANA_CORE_TEST_MAIN(ProbeHelpersTest)
#include "tst_probehelpers.moc"
