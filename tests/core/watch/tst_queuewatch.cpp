#include "core/engine/batchplan.h"
#include "core/queue/queue.h"
#include "core/watch/queuewatch.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tovana;

namespace {

constexpr int settleMs = 300;

// Only "hq" is a preset here.
std::variant<ConversionSettings, QString> presets(const QString &name)
{
    if (name == "hq")
        return ConversionSettings{};
    return QStringLiteral("프리셋이 없습니다: %1").arg(name);
}

bool writeBytes(const QString &path, int size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'v')) == size;
}

QStringList paths(const Queue &queue)
{
    QStringList found;
    for (int row = 0; row < queue.count(); ++row)
        found << queue.at(row).path;
    return found;
}

QList<QueueItem> items(const Queue &queue)
{
    QList<QueueItem> all;
    for (int row = 0; row < queue.count(); ++row)
        all << queue.at(row);
    return all;
}

} // namespace

class QueueWatchTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Files that land join the queue marked with their folder, with the folder's preset and
    // output folder; what became of them is remembered as tovana-cli --watch remembers it.
    void filesJoinTheQueue()
    {
        const QString a = dir.filePath("a");
        const QString b = dir.filePath("b");
        const QString outA = dir.filePath("a-out");
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b + "/sub"));
        WatchFolderList list;
        list.folders = {{a, "hq", outA, false}, {b, {}, {}, true}};
        Queue queue;
        auto watch = std::make_unique<QueueWatch>(&queue, presets, settleMs);
        QCOMPARE(watch->setFolders(list), QStringList());
        QCOMPARE(watch->watchedCount(), 2);

        QVERIFY(writeBytes(a + "/one.mp4", 1000));
        QVERIFY(writeBytes(b + "/sub/two.mkv", 1000));
        QTRY_COMPARE_WITH_TIMEOUT(queue.count(), 2, 20000);
        QVERIFY(watch->hasWaiting());
        const QueueItem one = queue.at(paths(queue).indexOf(a + "/one.mp4"));
        const QueueItem two = queue.at(paths(queue).indexOf(b + "/sub/two.mkv"));
        QCOMPARE(one.watchFolder, a);
        QCOMPARE(two.watchFolder, b);
        QVERIFY(one.ownSettings);
        QVERIFY(!two.ownSettings);
        QVERIFY(QFileInfo(outA).isDir());

        // The batch writes each where its folder says, or into the batch's folder, which here
        // lies inside a watched one.
        OutputOptions output;
        output.folder = b + "/sub";
        const QList<PlannedFile> plan = planOutputs(items(queue), ConversionSettings{}, output);
        const PlannedFile &planOne = plan.at(paths(queue).indexOf(one.path));
        const PlannedFile &planTwo = plan.at(paths(queue).indexOf(two.path));
        QCOMPARE(QFileInfo(planOne.output).path(), outA);
        QCOMPARE(planTwo.output, b + "/sub/two.mp4");
        // With the tree kept, a file keeps its place below its watched folder under the batch's
        // folder; a folder's own output folder takes its files as they are.
        OutputOptions tree;
        tree.folder = dir.filePath("tree");
        tree.keepTree = true;
        const QList<PlannedFile> treePlan = planOutputs(items(queue), ConversionSettings{}, tree);
        QCOMPARE(treePlan.at(paths(queue).indexOf(two.path)).output,
                 dir.filePath("tree/sub/two.mp4"));
        QCOMPARE(QFileInfo(treePlan.at(paths(queue).indexOf(one.path)).output).path(), outA);
        watch->batchPlanned(plan);
        QVERIFY(writeBytes(planTwo.output, 500));
        queue.setFinished(two.id, true, {});
        queue.setFinished(one.id, false, QStringLiteral("실패"));
        QVERIFY(!watch->hasWaiting());
        QTest::qWait(3 * settleMs);
        QCOMPARE(queue.count(), 2); // no output taken as an input

        // Taken out of the queue before it ran: left alone.
        QVERIFY(writeBytes(a + "/three.mp4", 1000));
        QTRY_COMPARE_WITH_TIMEOUT(queue.count(), 3, 20000);
        queue.remove({queue.rowOf(queue.ids().last())});
        QTest::qWait(3 * settleMs);
        QCOMPARE(queue.count(), 2);

        // The same list again changes nothing; a new start finds only what came meanwhile.
        QCOMPARE(watch->setFolders(list), QStringList());
        watch.reset();
        queue.clear();
        QVERIFY(writeBytes(b + "/four.mp4", 1000));
        watch = std::make_unique<QueueWatch>(&queue, presets, settleMs);
        QCOMPARE(watch->setFolders(list), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(queue.count(), 1, 20000);
        QTest::qWait(3 * settleMs);
        QCOMPARE(paths(queue), QStringList{b + "/four.mp4"});
        // The failed one once it changes.
        QVERIFY(writeBytes(a + "/one.mp4", 1200));
        QTRY_COMPARE_WITH_TIMEOUT(queue.count(), 2, 20000);
        QCOMPARE(paths(queue).last(), a + "/one.mp4");
    }

    // A folder that cannot be watched says so; the others are watched.
    void missingFolder()
    {
        Queue queue;
        QueueWatch watch(&queue, presets, settleMs);
        WatchFolderList list;
        list.folders = {{dir.filePath("nowhere"), {}, {}, false}, {dir.path(), {}, {}, false}};
        const QStringList problems = watch.setFolders(list);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().contains("nowhere"));
        QCOMPARE(watch.watchedCount(), 1);
        QCOMPARE(watchStatusText(watch.watchedCount()), QStringLiteral("감시 중: 폴더 1개"));
        QCOMPARE(watchStatusText(0), QString());
    }

    // A preset that is gone: the panel's settings apply, and the window is told.
    void unknownPreset()
    {
        const QString in = dir.filePath("nopreset");
        QVERIFY(QDir().mkpath(in));
        Queue queue;
        QueueWatch watch(&queue, presets, settleMs);
        QStringList problems;
        connect(&watch, &QueueWatch::problem, this, [&](const QString &text) { problems << text; });
        WatchFolderList list;
        list.folders = {{in, "지운 프리셋", {}, false}};
        QCOMPARE(watch.setFolders(list), QStringList());
        QVERIFY(writeBytes(in + "/a.mp4", 1000));
        QTRY_COMPARE_WITH_TIMEOUT(queue.count(), 1, 20000);
        QVERIFY(!queue.at(0).ownSettings);
        QCOMPARE(problems, QStringList{"프리셋이 없습니다: 지운 프리셋"});
    }

    void storedList()
    {
        WatchFolderList list;
        list.autoStart = true;
        list.folders = {{"/v/받은 영상", "hq", "/v/out", true}, {"/v/b", {}, {}, false}};
        storeWatchFolders(list);
        QVERIFY(storedWatchFolders() == list);
        storeWatchFolders({});
        QVERIFY(storedWatchFolders() == WatchFolderList{});
    }
};

TOVANA_CORE_TEST_MAIN(QueueWatchTest)
#include "tst_queuewatch.moc"
