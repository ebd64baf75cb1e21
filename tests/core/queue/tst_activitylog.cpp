/*
 * Checks the activity log's plain functions: storing entries as JSON and reading them back,
 * cutting the log to its limits, and turning one entry into the text that is shown. The entries
 * are built in memory by one helper, so no conversion runs and no file is needed. Korean text in
 * paths and outcomes also shows that non-ASCII characters survive the round trip.
 */
#include "core/queue/activitylog.h"
#include "support/core/sandbox.h"

using namespace tovana;

namespace {

// The number goes into the paths and the command, so a test can tell from the input which entry it
// holds. The time is fixed and in UTC, which keeps the result independent of the machine's time
// zone.
ActivityEntry entry(int n, const QString &output = QStringLiteral("frame=1"))
{
    return {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC),
            QStringLiteral("/in/영상 %1.mp4").arg(n),
            QStringLiteral("/out/영상 %1.mp4").arg(n),
            QStringLiteral("ffmpeg -i '/in/영상 %1.mp4'").arg(n),
            QStringLiteral("완료"),
            348160,
            output};
}

// Compares field by field. A field added to ActivityEntry has to be added here too, or losing it
// in the JSON would go unnoticed.
bool same(const ActivityEntry &a, const ActivityEntry &b)
{
    return a.ended == b.ended && a.input == b.input && a.output == b.output &&
           a.command == b.command && a.outcome == b.outcome && a.outputSize == b.outputSize &&
           a.ffmpegOutput == b.ffmpegOutput;
}

} // namespace

class ActivityLogTest : public QObject {
    Q_OBJECT

private slots:
    void storedAndRead()
    {
        QList<ActivityEntry> entries{entry(1), entry(2)};
        // A negative size stands for no output file, and must come back as -1 rather than as 0.
        entries[1].outputSize = -1;
        entries[1].outcome = QStringLiteral("취소됨");
        const QList<ActivityEntry> back = activityFromJson(activityJson(entries));
        QCOMPARE(back.size(), 2);
        QVERIFY(same(back[0], entries[0]));
        QVERIFY(same(back[1], entries[1]));
    }

    // What cannot be read is left out, never a crash; the rest stays.
    void damagedInput_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("entries");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("not JSON") << QByteArray("{entries:") << 0;
        QTest::newRow("entries not a list") << QByteArray(R"({"entries":5})") << 0;
        QTest::newRow("one without a command")
            << QByteArray(R"({"entries":[{"input":"/a"},{"input":"/b","command":"ffmpeg"}]})") << 1;
    }
    void damagedInput()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, entries);
        QCOMPARE(activityFromJson(json).size(), entries);
    }

    // The newest entries stay, each with the end of its output.
    void bounded()
    {
        QList<ActivityEntry> entries;
        // Seven entries too many, numbered from 0: the oldest, 0 to 6, have to go, so number 7
        // becomes the first.
        for (int n = 0; n < maxActivityEntries + 7; ++n)
            entries << entry(n);
        // The output is 11 characters over the limit, ten x and the closing one. Cutting from the
        // front keeps the last character with an x before it.
        entries.last().ffmpegOutput =
            QString(maxActivityOutputChars + 10, QLatin1Char('x')) + QStringLiteral("끝");
        boundActivity(&entries);
        QCOMPARE(entries.size(), maxActivityEntries);
        QCOMPARE(entries.first().input, QStringLiteral("/in/영상 7.mp4"));
        QCOMPARE(entries.last().ffmpegOutput.size(), maxActivityOutputChars);
        QVERIFY(entries.last().ffmpegOutput.endsWith(QStringLiteral("x끝")));
    }

    void text()
    {
        const QString shown = activityText(entry(1, QStringLiteral("Stream mapping:")));
        QVERIFY(shown.startsWith(QStringLiteral("파일: /in/영상 1.mp4\n")));
        QVERIFY(shown.contains(QStringLiteral("\n결과: 완료\n")));
        // 348160 bytes are 340 times 1024, hence 340 KB.
        QVERIFY(shown.contains(QStringLiteral("\n출력: /out/영상 1.mp4 (340 KB)\n")));
        QVERIFY(shown.contains(QStringLiteral("\n명령:\nffmpeg -i '/in/영상 1.mp4'\n")));
        QVERIFY(shown.endsWith(QStringLiteral("ffmpeg 출력:\nStream mapping:")));
        ActivityEntry nothing = entry(2);
        // Without an output size the whole output line is left out, not just the size in brackets.
        nothing.outputSize = -1;
        QVERIFY(!activityText(nothing).contains(QStringLiteral("출력: ")));
    }
};

TOVANA_CORE_TEST_MAIN(ActivityLogTest)
#include "tst_activitylog.moc"
