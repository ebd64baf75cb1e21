#include "core/queue/queue.h"
#include "gui/queue/queuetally.h"
#include "support/core/sandbox.h"

#include <functional>

using namespace tovana;

Q_DECLARE_METATYPE(QList<std::function<void(tovana::Queue &)>>)

namespace {

QString countedWhole(const Queue &queue)
{
    QueueCounts counts;
    for (int row = 0; row < queue.count(); ++row)
        counts.add(queue.at(row).status);
    return queueCountsText(counts);
}

QList<QueueFile> files(int count, int from)
{
    QList<QueueFile> list;
    for (int i = from; i < from + count; ++i)
        list.append({QStringLiteral("/videos/%1.mp4").arg(i), 100, {}, {}});
    return list;
}

} // namespace

// The bottom bar's counts kept along with the queue come out as a count of the whole queue
// would, however its changes come and whenever they are asked for.
class QueueTallyTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheQueue_data()
    {
        using Step = std::function<void(Queue &)>;
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<int>>("askedAfter"); // empty: every step
        QTest::addColumn<bool>("askedOnAdd");       // by whoever is told of new rows
        const QList<Step> steps = {
            [](Queue &q) { q.append(files(3, 0)); },
            [](Queue &q) { q.append(files(4, 3)); }, // a long add's next part
            [](Queue &q) { q.setFinished(q.at(1).id, true, {}); },
            [](Queue &q) { q.setStatus(q.at(2).id, QueueStatus::Running); },
            [](Queue &q) { q.setFinished(q.at(6).id, false, "ffmpeg ended with 1"); },
            [](Queue &q) { q.append(files(2, 7)); },
            // A row not counted yet swaps with one that is.
            [](Queue &q) { q.move(q.count() - 2, -1); },
            [](Queue &q) {
                q.remove({0, 3});
            },
            [](Queue &q) {
                q.setBatchRows({{q.at(0).id, "/out/a.mp4", false, {}},
                                {q.at(3).id, {}, true, "이미 목표 형식"}});
            },
            [](Queue &q) { q.setFinished(q.at(4).id, false, "ffmpeg ended with 1"); },
            [](Queue &q) { q.removeCompleted(); },
            [](Queue &q) { q.clear(); }, // the running row stays
            [](Queue &q) { q.append(files(2, 20)); },
        };
        QTest::newRow("asked after every change") << steps << QList<int>{} << true;
        QTest::newRow("asked after some") << steps << QList<int>{4, 6, 9} << false;
    }
    void followsTheQueue()
    {
        using Step = std::function<void(Queue &)>;
        QFETCH(QList<Step>, steps);
        QFETCH(QList<int>, askedAfter);
        QFETCH(bool, askedOnAdd);
        Queue queue;
        QueueTally tally(&queue, nullptr);
        // As the window's bar is, which may be told of new rows before the tally.
        QString seenOnAdd;
        if (askedOnAdd)
            connect(&queue, &Queue::added, this,
                    [&] { seenOnAdd = queueCountsText(tally.counts()); });
        for (int i = 0; i < steps.size(); ++i) {
            steps.at(i)(queue);
            if (askedAfter.isEmpty() || askedAfter.contains(i))
                QCOMPARE(queueCountsText(tally.counts()), countedWhole(queue));
        }
        if (askedOnAdd)
            QCOMPARE(seenOnAdd, countedWhole(queue));
        QCOMPARE(queue.count(), 3);
    }
};

TOVANA_CORE_TEST_MAIN(QueueTallyTest)
#include "tst_queuetally.moc"
