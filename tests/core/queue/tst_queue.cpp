/*
 * Checks the conversion queue: adding, moving and removing rows, the states a file passes through,
 * and the signals that tell others about it. Rows are addressed by position when they are moved or
 * removed, but by id when their state changes, so the tests keep the ids from adding and look rows
 * up again after the order changes. Signal spies count the announcements as well as reading them,
 * since a missing or an extra one would mislead whoever follows the queue. Each test starts with a
 * new, empty queue.
 */
#include "core/queue/queue.h"
#include "support/core/fixtures.h"
#include "support/core/queuetestfiles.h"
#include "support/core/sandbox.h"

#include <QSignalSpy>

using namespace tovana;

class QueueTest : public QObject {
    Q_OBJECT

    test::QueueTestFiles disk;
    std::unique_ptr<Queue> queue;

    // The file names in row order, which shows an order or a removal at a glance.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < queue->count(); ++r)
            out << queue->at(r).name;
        return out;
    }

private slots:
    // A new queue for each test and data row, so that rows and signal connections do not carry
    // over.
    void init() { queue = std::make_unique<Queue>(); }
    void cleanup() { queue.reset(); }

    void addedFilesGetTheirOwnIds()
    {
        QSignalSpy before(queue.get(), &Queue::aboutToAdd);
        QSignalSpy after(queue.get(), &Queue::added);
        connect(queue.get(), &Queue::aboutToAdd, this,
                [this](int first) { QCOMPARE(queue->count(), first); }); // not there yet
        const QList<quint64> ids = disk.add(*queue, {"a.mkv", "b.mp4"});
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[0] != ids[1]);
        QCOMPARE(queue->ids(), ids);
        QCOMPARE(before.size(), 1);
        QCOMPARE(after.size(), 1);
        // The signal carries the first and last new row, so two files added to an empty queue give
        // 0 and 1. A single file added next gives 2 and 2.
        QCOMPARE(after.first(), (QList<QVariant>{0, 1}));
        const QueueItem &a = queue->at(0);
        QCOMPARE(a.path, disk.dir.filePath("a.mkv"));
        QCOMPARE(a.name, QString("a.mkv"));
        QCOMPARE(a.status, QueueStatus::Waiting);
        QCOMPARE(a.probe, ProbeState::Pending);

        queue->append(queueFilesFor(disk.make("mib.mp4", 1048576)));
        QCOMPARE(queue->at(2).size, 1048576);
        QCOMPARE(after.last(), (QList<QVariant>{2, 2}));
        QVERIFY(!ids.contains(queue->ids().at(2)));
        QVERIFY(queue->append({}).isEmpty());
        QCOMPARE(after.size(), 2); // nothing added: nothing said

        // Kept items get new ids.
        QueueItem kept = queue->at(0);
        // An item put back is a new row to the queue, even while the row it was copied from is
        // still there. Reusing the old id would make two rows answer to it.
        const QList<quint64> again = queue->appendItems({kept});
        QVERIFY(!queue->ids().mid(0, 3).contains(again.first()));
        QCOMPARE(queue->at(3).path, kept.path);
    }

    // A file's states through batches: each step is "start", "progress:<percent>", "done",
    // "fail:<log>", "cancel:<log>", "stall", "skip:<note>" or "wait".
    void states_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("log");
        using S = QueueStatus;
        QTest::newRow("running") << QStringList{"start", "progress:37"} << int(S::Running) << 37
                                 << "";
        QTest::newRow("done") << QStringList{"start", "progress:40", "done"} << int(S::Done) << 100
                              << "";
        // A failure leaves the percent where it stood, here 40, and keeps the log. Cancelling does
        // the same, while success sets the percent to 100.
        QTest::newRow("failed") << QStringList{"start", "progress:40", "fail:ffmpeg said no"}
                                << int(S::Failed) << 40 << "ffmpeg said no";
        QTest::newRow("cancelled") << QStringList{"start", "progress:12", "cancel:stopped"}
                                   << int(S::Canceled) << 12 << "stopped";
        QTest::newRow("failed, then a new batch")
            << QStringList{"start", "fail:old log", "wait"} << int(S::Waiting) << 0 << "";
        // Starting again has to clear the old log, or a running file would still show why it
        // failed before.
        QTest::newRow("failed, then run again")
            << QStringList{"start", "fail:old log", "start"} << int(S::Running) << 0 << "";
        QTest::newRow("failed, then converted")
            << QStringList{"start", "fail:old log", "start", "done"} << int(S::Done) << 100 << "";
        QTest::newRow("skipped, already right")
            << QStringList{"skip:이미 목표 형식"} << int(S::Skipped) << 0 << "";
        QTest::newRow("skipped, then a new batch")
            << QStringList{"skip:원본이 더 작음", "wait"} << int(S::Waiting) << 0 << "";
        // Finishing has to lift the stalled mark by itself, as no step here takes it back.
        QTest::newRow("stalled, then done")
            << QStringList{"start", "stall", "done"} << int(S::Done) << 100 << "";
    }
    void states()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, status);
        QFETCH(int, percent);
        QFETCH(QString, log);
        const QList<quint64> ids = disk.add(*queue, {"a.mp4", "b.mp4"});
        const quint64 id = ids.first();
        QSignalSpy changed(queue.get(), &Queue::changed);
        for (const QString &step : steps) {
            // Everything after the first colon, so a log may contain colons of its own. Steps
            // without a colon give an empty value.
            const QString value = step.section(':', 1);
            // Steps without a value are compared whole and those with one by their beginning. What
            // is left over is "fail".
            if (step == "start")
                queue->setStatus(id, QueueStatus::Running);
            else if (step == "wait")
                queue->setStatus(id, QueueStatus::Waiting);
            else if (step == "done")
                queue->setFinished(id, true, QString());
            else if (step == "stall")
                queue->setStalled(id, true);
            else if (step.startsWith("skip"))
                queue->setSkipped(id, value);
            else if (step.startsWith("progress"))
                queue->setProgress(id, value.toInt(), "1.5x", "00:03");
            else if (step.startsWith("cancel"))
                queue->setCanceled(id, value);
            else
                queue->setFinished(id, false, value);
        }
        // Steps that replace several fields, such as a restart after a failure, still have to be
        // announced once and not once per field.
        QCOMPARE(changed.size(), steps.size()); // one change each, of this file only
        for (const QList<QVariant> &args : changed)
            QCOMPARE(args.at(0).value<quint64>(), id);
        const QueueItem &item = queue->at(0);
        QCOMPARE(int(item.status), status);
        QCOMPARE(item.percent, percent);
        QCOMPARE(item.failureLog, log);
        QVERIFY(!item.stalled);
        // A note is expected only if skipping was the last step. After "skip" and then "wait" it
        // has to be gone.
        QCOMPARE(item.skipNote,
                 steps.last().startsWith("skip") ? steps.last().section(':', 1) : QString());
        // The other file is untouched.
        QCOMPARE(queue->at(1).status, QueueStatus::Waiting);
        QCOMPARE(queue->at(1).percent, 0);
    }

    // What each change says it touched: the store passes over what it does not keep.
    void changesSayWhatTheyTouched()
    {
        const quint64 id = disk.add(*queue, {"a.mp4"}).first();
        QSignalSpy changed(queue.get(), &Queue::changed);
        // Takes the newest announcement out of the spy, so the spy is empty again after each step
        // and a size of 0 means that the step was silent.
        const auto last = [&changed] { return changed.takeLast().at(1).value<QueueChanges>(); };
        queue->setProgress(id, 5, {}, {});
        QCOMPARE(last(), QueueChanges(QueueChange::Progress));
        // Stalling is reported as progress, the same kind as a new percent.
        queue->setStalled(id, true);
        QCOMPARE(last(), QueueChanges(QueueChange::Progress));
        queue->setStalled(id, true); // already so: nothing said
        QCOMPARE(changed.size(), 0);
        queue->setProbeResult(id, {});
        QCOMPARE(last(), QueueChanges(QueueChange::Probe));
        queue->setSubtitle(id, {});
        QCOMPARE(last(), QueueChanges(QueueChange::Subtitle));
        queue->setOwnSettings(id, ConversionSettings());
        QCOMPARE(last(), QueueChanges(QueueChange::Settings));
        queue->setPartial(id, "/out/a.mp4", "/out/.part/a.mp4");
        QCOMPARE(last(), QueueChanges(QueueChange::Output));
        QCOMPARE(queue->at(0).partial, QString("/out/.part/a.mp4"));
        queue->setFinished(id, true, {});
        // Finishing touches two things at once: the status, and the output, because the partial
        // path is cleared. Both flags have to be set.
        QVERIFY(last().testFlags(QueueChange::Status | QueueChange::Output));
        QVERIFY(queue->at(0).partial.isEmpty());
        queue->setStatus(id, QueueStatus::Waiting);
        QVERIFY(last().testFlag(QueueChange::Status));
    }

    void unknownIdsChangeNothing()
    {
        disk.add(*queue, {"a.mp4"});
        QSignalSpy changed(queue.get(), &Queue::changed);
        QSignalSpy many(queue.get(), &Queue::manyChanged);
        // An id can outlive its row, for instance when a result arrives after the row was removed.
        // Each setter has to pass over it without a signal.
        queue->setStatus(999, QueueStatus::Running);
        queue->setProgress(999, 5, {}, {});
        queue->setFinished(999, false, "x");
        queue->setCanceled(999, "x");
        queue->setSkipped(999, "x");
        queue->setProbeResult(999, {});
        queue->setSubtitle(999, {});
        queue->setOwnSettings(999, std::nullopt);
        // A batch in which no id is known must not announce an empty change either.
        queue->setBatchRows({{999, "/out/x.mp4", false, {}}});
        QCOMPARE(changed.size(), 0);
        QCOMPARE(many.size(), 0);
        QVERIFY(!queue->find(999));
        QCOMPARE(queue->rowOf(999), -1);
    }

    // A starting batch sets its rows in one change, which names each of them.
    void batchRowsInOneChange()
    {
        QStringList names;
        for (int i = 0; i < 200; ++i)
            names << QString("f%1.mp4").arg(i);
        const QList<quint64> ids = disk.add(*queue, names);
        // Row 1 starts as failed, so the batch has to clear its log as well as set it waiting.
        queue->setFinished(ids[1], false, "old log");
        QSignalSpy changed(queue.get(), &Queue::changed);
        QSignalSpy many(queue.get(), &Queue::manyChanged);
        QList<Queue::BatchRow> rows;
        // The even rows, 0 to 198, make 100 entries. Row 4 alone is marked as skipped, and keeps
        // the note.
        for (int i = 0; i < 200; i += 2)
            rows.append({ids[i], disk.dir.filePath(QString("out/f%1.mp4").arg(i)), i == 4, "kept"});
        rows.append({ids[1], disk.dir.filePath("out/f1.mp4"), false, {}});
        // An unknown id among known ones is left out and does not stop the others.
        rows.append({999, "/nowhere", false, {}});
        queue->setBatchRows(rows);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(many.size(), 1);
        QList<quint64> named = many.first().at(0).value<QList<quint64>>();
        // The 100 even rows and row 1. The unknown id is not named, so the last one is the id of
        // row 1, in the order given rather than in row order.
        QCOMPARE(named.size(), 101);
        QCOMPARE(named.first(), ids[0]);
        QCOMPARE(named.last(), ids[1]);
        QVERIFY(many.first().at(1).value<QueueChanges>().testFlag(QueueChange::Status));
        QCOMPARE(queue->at(0).output, disk.dir.filePath("out/f0.mp4"));
        QCOMPARE(queue->at(1).status, QueueStatus::Waiting);
        QVERIFY(queue->at(1).failureLog.isEmpty());
        QCOMPARE(queue->at(4).status, QueueStatus::Skipped);
        QCOMPARE(queue->at(4).skipNote, QString("kept"));
        QVERIFY(queue->at(3).output.isEmpty()); // not in the batch

        // An empty batch is silent: the count stays at the one change from before.
        queue->setBatchRows({});
        QCOMPARE(many.size(), 1);
    }

    void movesAndRemovals()
    {
        const QList<quint64> ids = disk.add(*queue, {"a.mp4", "b.mp4", "c.mp4", "d.mp4"});
        // The subtitle state is set as a whole, so it is read first and just the track is changed.
        SubtitleState s = queue->at(0).subtitle;
        s.track = 3;
        queue->setSubtitle(ids[0], s);

        QSignalSpy aboutToMove(queue.get(), &Queue::aboutToMove);
        QSignalSpy moved(queue.get(), &Queue::moved);
        // Moving past the top, by no distance or from a row that does not exist is refused with
        // false and announces nothing.
        QVERIFY(!queue->move(0, -1)); // top row cannot go up
        QVERIFY(!queue->move(0, 0));
        QVERIFY(!queue->move(7, -1));
        QCOMPARE(moved.size(), 0);
        QCOMPARE(names(), (QStringList{"a.mp4", "b.mp4", "c.mp4", "d.mp4"}));
        QVERIFY(queue->move(0, +1)); // the whole item travels, id and subtitle with it
        QCOMPARE(aboutToMove.size(), 1);
        // The arguments are the old and the new row. Taking the entry out leaves the spy empty for
        // the next move.
        QCOMPARE(moved.takeFirst(), (QList<QVariant>{0, 1}));
        QCOMPARE(names(), (QStringList{"b.mp4", "a.mp4", "c.mp4", "d.mp4"}));
        QCOMPARE(queue->at(1).subtitle.track, std::optional<int>(3));
        QCOMPARE(queue->rowOf(ids[0]), 1);
        QCOMPARE(queue->rowOf(ids[1]), 0);
        QVERIFY(queue->move(3, -1));
        QCOMPARE(moved.takeFirst(), (QList<QVariant>{3, 2}));
        QCOMPARE(names(), (QStringList{"b.mp4", "a.mp4", "d.mp4", "c.mp4"}));
        // The ids follow the names: b, a, d, c are the second, first, fourth and third file added.
        QCOMPARE(queue->ids(), (QList<quint64>{ids[1], ids[0], ids[3], ids[2]}));

        // A change after the moves names the file, wherever it is now.
        QSignalSpy changed(queue.get(), &Queue::changed);
        queue->setStatus(ids[2], QueueStatus::Running);
        QCOMPARE(changed.first().at(0).value<quint64>(), ids[2]);
        QCOMPARE(queue->find(ids[2])->name, QString("c.mp4"));
        // Back to waiting, since a running row would refuse the removal that follows.
        queue->setStatus(ids[2], QueueStatus::Waiting);

        // Rows 0 and 3 go, which are b and c by now. The repeated 3 must not take a second row,
        // and 17 and -1 are out of range and passed over. The result counts the chosen rows that
        // had to stay.
        QCOMPARE(queue->remove({0, 3, 3, 17, -1}), 0);
        QCOMPARE(names(), (QStringList{"a.mp4", "d.mp4"}));
        QCOMPARE(queue->rowOf(ids[3]), 1);
        QCOMPARE(queue->rowOf(ids[2]), -1);

        QVERIFY(!queue->move(1, +1));   // bottom row cannot go down
        QCOMPARE(queue->remove({}), 0); // nothing chosen: nothing removed
        QCOMPARE(queue->count(), 2);
    }

    // Whoever follows a removal reads the leaving rows before they go and finds every remaining
    // row where it now is after.
    void removalsAreFollowedByTheRightRows()
    {
        const QList<quint64> ids = disk.add(*queue, {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"});
        QStringList leaving;
        // The row range is read inside the signal, where the leaving rows must still be in place.
        connect(queue.get(), &Queue::aboutToRemove, this, [&](int first, int last) {
            for (int row = first; row <= last; ++row)
                leaving << queue->at(row).name;
        });
        QStringList seen;
        // Runs after each removed range, and looks up the three rows that stay both by id and by
        // position. An index left over from before the removal would show here.
        connect(queue.get(), &Queue::removed, this, [&] {
            for (quint64 id : {ids[1], ids[3], ids[4]}) {
                const int row = queue->rowOf(id);
                const QueueItem *item = queue->find(id);
                seen << QString("%1@%2").arg(item ? item->name : "?").arg(row);
                QCOMPARE(queue->at(row).id, id);
            }
        });
        QCOMPARE(queue->remove({0, 2}), 0);
        // Two rows that are not neighbours leave as two ranges, the lower one first, so that row 0
        // still means the same row when its turn comes.
        QCOMPARE(leaving, (QStringList{"c.mp4", "a.mp4"})); // from the bottom up
        // After c has gone, b, d and e are at 1, 2 and 3. After a has gone too, they are at 0, 1
        // and 2.
        QCOMPARE(seen,
                 (QStringList{"b.mp4@1", "d.mp4@2", "e.mp4@3", "b.mp4@0", "d.mp4@1", "e.mp4@2"}));
    }

    void runningRowsStay()
    {
        const QList<quint64> ids = disk.add(*queue, {"a.mp4", "b.mp4", "c.mp4", "d.mp4"});
        queue->setStatus(ids[1], QueueStatus::Running);
        queue->setStatus(ids[3], QueueStatus::Running);
        // Both rows are chosen, but b is running: a goes, b stays, and the 1 reports the row that
        // was kept.
        QCOMPARE(queue->remove({0, 1}), 1);
        QCOMPARE(names(), (QStringList{"b.mp4", "c.mp4", "d.mp4"}));
        // Clearing follows the same rule: c goes, the two running rows stay and are counted.
        QCOMPARE(queue->clear(), 2);
        QCOMPARE(names(), (QStringList{"b.mp4", "d.mp4"}));
        // Once they have ended, whether well or badly, the rows can be removed like any others.
        queue->setFinished(ids[1], true, {});
        queue->setFinished(ids[3], false, "log");
        QCOMPARE(queue->clear(), 0);
        QCOMPARE(queue->count(), 0);
    }

    void removeCompletedKeepsOthers()
    {
        const QList<quint64> ids = disk.add(*queue, {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"});
        queue->setFinished(ids[0], true, {});
        queue->setFinished(ids[1], false, "log");
        queue->setFinished(ids[2], true, {});
        queue->setStatus(ids[3], QueueStatus::Running);
        queue->removeCompleted();
        // The done rows a and c go. Failed, running and waiting rows stay, and e moves up from row
        // 4 to row 2.
        QCOMPARE(names(), (QStringList{"b.mp4", "d.mp4", "e.mp4"}));
        QCOMPARE(queue->rowOf(ids[4]), 2);
    }

    void requeueTakesDoneAndSkippedOnly()
    {
        const QList<quint64> ids = disk.add(*queue, {"a.mp4", "b.mp4", "c.mp4"});
        queue->setFinished(ids[0], true, {});
        queue->setSkipped(ids[1], "이미 목표 형식");
        queue->setFinished(ids[2], false, "log");
        // All three ids are passed, and the queue itself picks the done and the skipped one. The
        // failed row keeps its status and its log.
        queue->requeue(ids);
        QCOMPARE(queue->at(0).status, QueueStatus::Waiting);
        QCOMPARE(queue->at(0).percent, 0);
        QCOMPARE(queue->at(1).status, QueueStatus::Waiting);
        QVERIFY(queue->at(1).skipNote.isEmpty());
        QCOMPARE(queue->at(2).status, QueueStatus::Failed);
        QCOMPARE(queue->at(2).failureLog, QString("log"));
    }
};

TOVANA_CORE_TEST_MAIN(QueueTest)
#include "tst_queue.moc"
