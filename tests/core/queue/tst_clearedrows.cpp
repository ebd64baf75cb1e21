/*
 * Fills a queue with one row in each of several states, lets ClearedRows take what can be removed,
 * clears the queue and compares what comes back with a copy made beforehand. The order matters:
 * take has to read the rows while the queue still holds them, and takeItems empties the store.
 */
#include "core/queue/clearedrows.h"
#include "core/queue/queue.h"
#include "core/queue/storedqueue.h"
#include "support/core/sandbox.h"

using namespace tovana;

// What "모두 제거" keeps for its undo gives every row back as its stored part says it was, the
// probe left to run again; rows still running are not taken.
class ClearedRowsTest : public QObject {
    Q_OBJECT

private slots:
    void rowsComeBackAsTheyWere()
    {
        Queue queue;
        const QList<quint64> ids = queue.append({{"/v/a.mp4", 10, {}, {}},
                                                 {"/v/b.mkv", 20, {}, "시즌 1"},
                                                 {"/v/c.mp4", 30, {}, {}},
                                                 {"/v/d.mp4", 40, {}, {}},
                                                 {"/v/e.mp4", 50, {}, {}}});
        // From here the rows become done with an output, failed, waiting with settings of its own,
        // running, and skipped with a finished probe.
        queue.setFinished(ids[0], true, {});
        queue.setPartial(ids[0], "/out/a.mp4", {});
        queue.setFinished(ids[1], false, "ffmpeg ended with 1");
        ConversionSettings own;
        own.crf = 31;
        queue.setOwnSettings(ids[2], own);
        queue.setStatus(ids[3], QueueStatus::Running);
        queue.setSkipped(ids[4], "이미 목표 형식");
        // This row has a probe result before it is taken, so finding it Pending afterwards shows
        // that the result was dropped.
        MediaProbeResult probed;
        probed.ok = true;
        probed.info.duration = 2;
        queue.setProbeResult(ids[4], probed);

        ClearedRows cleared;
        cleared.take(queue);
        QCOMPARE(cleared.size(), 4);
        QList<QueueItem> before;
        // Picks rows by the same canRemove rule that clearing is expected to follow, which leaves
        // out the running d.mp4 and keeps a, b, c and e in order.
        for (int row = 0; row < queue.count(); ++row) {
            if (canRemove(queue.at(row).status))
                before << queue.at(row);
        }
        queue.clear();
        QCOMPARE(queue.count(), 1); // the running one

        const QList<QueueItem> back = cleared.takeItems();
        QVERIFY(cleared.isEmpty());
        QCOMPARE(back.size(), before.size());
        for (qsizetype i = 0; i < back.size(); ++i) {
            const QueueItem &was = before.at(i);
            const QueueItem &is = back.at(i);
            QVERIFY2(storedAlike(storedPart(was), storedPart(is)), qPrintable(was.path));
            QCOMPARE(is.name, was.name);
            QCOMPARE(is.size, was.size);
            QCOMPARE(is.percent, was.percent);
            QCOMPARE(is.skipNote, was.skipNote);
            QCOMPARE(is.probe, ProbeState::Pending);
        }
        // The running row came after these two, so they keep their old indexes 1 and 2.
        QCOMPARE(back.at(2).ownSettings->crf, 31);
        QCOMPARE(back.at(1).subfolder, QStringLiteral("시즌 1"));
    }
};

TOVANA_CORE_TEST_MAIN(ClearedRowsTest)
#include "tst_clearedrows.moc"
