#include "core/cli/batchevents.h"
#include "core/cli/jsonevents.h"
#include "core/cli/reportlines.h"
#include "support/core/sandbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace tovana;

namespace {

QJsonObject parsed(const QByteArray &line)
{
    if (!line.endsWith('\n') || line.count('\n') != 1)
        return {};
    return QJsonDocument::fromJson(line).object();
}

QueueItem item(quint64 id, const QString &path)
{
    QueueItem i;
    i.id = id;
    i.path = path;
    return i;
}

} // namespace

class CliReportsTest : public QObject {
    Q_OBJECT

private slots:
    void exitStatus_data()
    {
        QTest::addColumn<int>("converted");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<int>("status");
        QTest::newRow("all converted") << 3 << 0 << 0 << false << 0;
        QTest::newRow("all skipped") << 0 << 0 << 2 << false << 0;
        QTest::newRow("nothing to do") << 0 << 0 << 0 << false << 0;
        QTest::newRow("one failed") << 2 << 1 << 0 << false << 1;
        QTest::newRow("all failed") << 0 << 2 << 0 << false << 1;
        QTest::newRow("interrupted") << 1 << 0 << 0 << true << 130;
        QTest::newRow("interrupted after a failure") << 1 << 1 << 0 << true << 130;
    }
    void exitStatus()
    {
        QFETCH(int, converted);
        QFETCH(int, failed);
        QFETCH(int, skipped);
        QFETCH(bool, interrupted);
        QFETCH(int, status);
        BatchCounts counts;
        for (int i = 0; i < converted; ++i)
            count(counts, FileResult::Converted);
        for (int i = 0; i < failed; ++i)
            count(counts, FileResult::Failed);
        for (int i = 0; i < skipped; ++i)
            count(counts, FileResult::Skipped);
        counts.interrupted = interrupted;
        QCOMPARE(int(batchExit(counts)), status);
        QCOMPARE(parsed(jsonSummary(counts, 1.5)).value("exitStatus").toInt(), status);
    }

    // Every output whose name is not <input base name>.<extension> says why.
    void outputNameNotes()
    {
        QTemporaryDir dir;
        const auto touch = [&](const QString &name) {
            QDir().mkpath(QFileInfo(dir.filePath(name)).path());
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly);
        };
        QVERIFY(touch("a/clip.mp4") && touch("b/clip.mkv") && touch("a/other.mkv") &&
                touch("out/other.mp4"));
        OutputOptions beside;
        beside.sameFolder = true;
        QList<QueuedFile> queued =
            queuedFiles(planOutputs({item(1, dir.filePath("a/clip.mp4"))}, ConversionSettings(),
                                    beside, ExistingOutputs::Rename));
        QCOMPARE(queued.at(0).output, dir.filePath("a/clip_enc.mp4"));
        QCOMPARE(queued.at(0).note, "clip.mp4 대신 clip_enc.mp4 (입력 파일과 이름이 같음)");

        OutputOptions out;
        out.folder = dir.filePath("out");
        const QList<QueueItem> items{item(1, dir.filePath("a/clip.mp4")),
                                     item(2, dir.filePath("b/clip.mkv")),
                                     item(3, dir.filePath("a/other.mkv"))};
        queued =
            queuedFiles(planOutputs(items, ConversionSettings(), out, ExistingOutputs::Rename));
        QCOMPARE(queued.at(0).note, QString());
        QCOMPARE(queued.at(1).note, "clip.mp4 대신 clip_2.mp4 (다른 영상의 출력과 이름이 같음)");
        QCOMPARE(queued.at(2).note, "other.mp4 대신 other_2.mp4 (같은 이름의 파일이 이미 있음)");

        queued = queuedFiles(planOutputs(items, ConversionSettings(), out, ExistingOutputs::Skip));
        QVERIFY(queued.at(2).skip && !queued.at(0).skip);
        queued =
            queuedFiles(planOutputs(items, ConversionSettings(), out, ExistingOutputs::Overwrite));
        QVERIFY(queued.at(2).replace && !queued.at(0).replace);
        QCOMPARE(parsed(jsonQueued(queued.at(2))).value("action").toString(), "overwrite");
        QCOMPARE(parsed(jsonQueued(queued.at(0))).value("action").toString(), "convert");
    }

    void jsonEvents()
    {
        QueuedFile f{7, "/in/a.mp4", "/out/a.mp4", true, false, "note"};
        QJsonObject o = parsed(jsonQueued(f));
        QCOMPARE(o.value("event").toString(), "queued");
        QCOMPARE(o.value("id").toInt(), 7);
        QCOMPARE(o.value("action").toString(), "skip");
        QCOMPARE(o.value("note").toString(), "note");

        MediaProbeResult probe;
        probe.ok = true;
        probe.info.duration = 2.5;
        probe.info.hasVideo = true;
        probe.info.video.codec = "h264";
        probe.info.video.width = 160;
        probe.info.video.height = 90;
        o = parsed(jsonProbed(7, probe));
        QCOMPARE(o.value("duration").toDouble(), 2.5);
        QCOMPARE(o.value("codec").toString(), "H.264");
        QCOMPARE(o.value("resolution").toString(), "160x90");
        QVERIFY(!o.contains("error"));
        o = parsed(jsonProbed(7, {false, {}, "읽을 수 없음"}));
        QCOMPARE(o.value("ok").toBool(), false);
        QCOMPARE(o.value("error").toString(), "읽을 수 없음");

        o = parsed(jsonChecking(7));
        QCOMPARE(o, (QJsonObject{{"event", "checking"}, {"id", 7}}));

        o = parsed(jsonProgress(7, 40, "1.5x", "00:03"));
        QCOMPARE(o.value("percent").toInt(), 40);
        QCOMPARE(o.value("speed").toString(), "1.5x");

        // The log tail only where something went wrong; lines stay one JSON line.
        const QString log = "line one\n\"quoted\"\nlast";
        for (const auto result : {FileResult::Converted, FileResult::Failed, FileResult::Canceled,
                                  FileResult::Skipped}) {
            o = parsed(jsonFinished(7, result, "/in/a.mp4", "/out/a.mp4", log));
            QCOMPARE(o.value("result").toString(),
                     QLatin1String(fileResultTexts[int(result)].json));
            const bool wrong = result == FileResult::Failed || result == FileResult::Canceled;
            QCOMPARE(o.value("log").toString(), wrong ? log : QString());
        }
        BatchCounts counts{4, 1, 1, 1, 1, true};
        o = parsed(jsonSummary(counts, 2.25));
        QCOMPARE(o.value("total").toInt(), 4);
        QCOMPARE(o.value("canceled").toInt(), 1);
        QCOMPARE(o.value("interrupted").toBool(), true);
        QCOMPARE(o.value("seconds").toDouble(), 2.25);
    }

    void plainLines()
    {
        QCOMPARE(startedLine("a%1.mp4", 2, 5), "[시작] a%1.mp4 (2/5)");
        QCOMPARE(progressLine("a.mp4", 40, "1.5x", "00:03"),
                 "[진행] a.mp4 40% · 1.5x · 남은 시간 00:03");
        QCOMPARE(progressLine("a.mp4", 0, "", ""), "[진행] a.mp4 0%");
        QCOMPARE(liveLine("a.mp4", 7, "2x", ""), "  7% a.mp4 · 2x");
        QCOMPARE(checkingLine("a.mp4"), "[검사 중] a.mp4");
        QCOMPARE(liveCheckingLine("a.mp4"), "100% a.mp4 · 검사 중");
        QCOMPARE(finishedLine("a.mp4", FileResult::Converted, "/o/a.mp4", {}),
                 "[완료] a.mp4 → /o/a.mp4");
        QCOMPARE(finishedLine("a.mp4", FileResult::Skipped, "/o/a.mp4", {}),
                 "[건너뜀] a.mp4: 출력 파일이 이미 있습니다: /o/a.mp4");
        const QString log = "1\n2\n\n3\n4\n5\n  6  \n\n";
        QCOMPARE(finishedLine("a.mp4", FileResult::Failed, "/o/a.mp4", log),
                 "[실패] a.mp4\n    2\n    3\n    4\n    5\n    6");
        QCOMPARE(summaryLine({3, 2, 1, 0, 0, false}, 12.34),
                 "[요약] 전체 3 · 완료 2 · 실패 1 · 건너뜀 0 · 12.3초");
        QCOMPARE(summaryLine({3, 1, 0, 0, 2, true}, 1),
                 "[요약] 전체 3 · 완료 1 · 실패 0 · 건너뜀 0 · 중단 2 (중단됨) · 1.0초");
        QueuedFile f{1, "/in/a.mp4", "/out/a_2.mp4", false, false, "a.mp4 대신 a_2.mp4"};
        QCOMPARE(queuedLine(f), "[대기] /in/a.mp4 → /out/a_2.mp4 (a.mp4 대신 a_2.mp4)");
    }

    // A name with a line break still makes one line per event.
    void lineBreaksInNames()
    {
        const QString name = "a\nb\r.mp4";
        const QString shown = "a\\nb\\r.mp4";
        QueuedFile f{1, "/in/" + name, "/out/" + name, false, true, name + " 대신"};
        MediaProbeResult failedProbe{false, {}, "첫 줄\n둘째 줄"};
        const QStringList lines{
            queuedLine(f),
            probedLine(name, failedProbe),
            startedLine(name, 1, 2),
            progressLine(name, 50, "1x", ""),
            stalledLine(name, 60),
            resumedLine(name),
            checkingLine(name),
            liveCheckingLine(name),
            finishedLine(name, FileResult::Converted, "/out/" + name, {}),
            finishedLine(name, FileResult::Skipped, "/out/" + name, {}),
            finishedLine(name, FileResult::Failed, "/out/" + name, {}),
            liveLine(name, 50, "1x", ""),
        };
        for (const QString &line : lines) {
            QVERIFY2(!line.contains('\n') && !line.contains('\r'), qPrintable(line));
            QVERIFY2(line.contains(shown), qPrintable(line));
        }
        QCOMPARE(queuedLine(f), "[대기] /in/" + shown + " → /out/" + shown +
                                    " (있는 파일을 덮어씀) (" + shown + " 대신)");
        QCOMPARE(probedLine(name, failedProbe), "[정보] " + shown + ": 첫 줄\\n둘째 줄");
    }

    // "응답 없음" after a minute, or at half the give-up time when that comes sooner.
    void stallTimes_data()
    {
        QTest::addColumn<int>("giveUp"); // 0: not given
        QTest::addColumn<int>("reportMs");
        QTest::addColumn<int>("giveUpMs");
        QTest::newRow("no give-up time") << 0 << 60000 << 0;
        QTest::newRow("long give-up time") << 300 << 60000 << 300000;
        QTest::newRow("two minutes") << 120 << 60000 << 120000;
        QTest::newRow("short give-up time") << 10 << 5000 << 10000;
        QTest::newRow("shortest") << 2 << 1000 << 2000;
    }
    void stallTimes()
    {
        QFETCH(int, giveUp);
        QFETCH(int, reportMs);
        QFETCH(int, giveUpMs);
        const StallTimes times =
            tovana::stallTimes(giveUp ? std::optional<int>(giveUp) : std::nullopt);
        QCOMPARE(times.reportMs, reportMs);
        QCOMPARE(times.giveUpMs, giveUpMs);
        QJsonObject o = parsed(jsonStalled(3, 60));
        QCOMPARE(o.value("event").toString(), "stalled");
        QCOMPARE(o.value("seconds").toInt(), 60);
        QCOMPARE(parsed(jsonResumed(3)).value("event").toString(), "resumed");
    }

    void progressSteps_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("reported");
        QTest::newRow("start") << 0 << 0 << false;
        QTest::newRow("within the first tenth") << 0 << 9 << false;
        QTest::newRow("first tenth") << 0 << 10 << true;
        QTest::newRow("jump over two") << 10 << 35 << true;
        QTest::newRow("same tenth") << 35 << 39 << false;
        QTest::newRow("done") << 95 << 100 << true;
    }
    void progressSteps()
    {
        QFETCH(int, last);
        QFETCH(int, percent);
        QFETCH(bool, reported);
        QCOMPARE(passesProgressStep(last, percent), reported);
    }

    void terminalWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fitted");
        QTest::newRow("fits") << "abc" << 3 << 3 << "abc";
        QTest::newRow("cut") << "abcdef" << 4 << 6 << "abc…";
        QTest::newRow("Hangul takes two") << "한글 이름" << 9 << 9 << "한글 이름";
        QTest::newRow("no half of a wide letter") << "한글이름" << 6 << 8 << "한글…";
        QTest::newRow("combining mark takes none") << "e\u0301x" << 2 << 2 << "e\u0301x";
        QTest::newRow("full-width forms") << "ＡＢ" << 3 << 4 << "Ａ…";
        QTest::newRow("no room") << "abc" << 0 << 3 << "";
    }
    void terminalWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, columns);
        QFETCH(int, width);
        QFETCH(QString, fitted);
        QCOMPARE(displayWidth(text), width);
        QCOMPARE(fitToWidth(text, columns), fitted);
        QVERIFY(displayWidth(fitToWidth(text, columns)) <= columns);
    }
};

TOVANA_CORE_TEST_MAIN(CliReportsTest)
#include "tst_clireports.moc"
