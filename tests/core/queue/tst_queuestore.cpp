#include "core/engine/outputfiles.h"
#include "core/queue/queue.h"
#include "core/queue/queuestore.h"
#include "core/queue/storedqueue.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"
#include "support/core/statusnames.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

namespace {

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QDateTime written(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

QStringList storedStatuses(const QString &path)
{
    QStringList out;
    for (const QueueItem &i : readStoredQueue(read(path)).items)
        out << QFileInfo(i.path).fileName() + ":" + test::statusName(i.status);
    return out;
}

} // namespace

class QueueStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString source(const QString &name)
    {
        const QString path = dir.filePath("in/" + name);
        QDir().mkpath(dir.filePath("in"));
        test::writeFileOfSize(path, 100);
        return path;
    }
    QString storePath() const { return dir.filePath("data/queue.json"); }

private slots:
    void init()
    {
        QDir(dir.filePath("data")).removeRecursively();
        QDir(dir.filePath("out")).removeRecursively();
        QDir().mkpath(dir.filePath("data"));
        QDir().mkpath(dir.filePath("out"));
    }

    // After a crash: the interrupted file waits again and its half-written output goes (removed
    // as the window does it), a file whose source is gone is left out, and the store is
    // rewritten as restored.
    void restoresAfterACrash()
    {
        QueueItem running;
        running.path = source("a.mp4");
        running.status = QueueStatus::Running;
        running.output = dir.filePath("out/a.mp4");
        running.partial = dir.filePath("out/.tovana-part-aaaaa4/a.mp4");
        QueueItem planned = running;
        planned.path = source("b.mp4");
        planned.status = QueueStatus::Waiting; // started after the last write
        planned.output = dir.filePath("out/b.mp4");
        planned.partial = dir.filePath("out/.tovana-part-bbbbb5/b.mp4");
        QueueItem gone = running;
        gone.path = dir.filePath("in/gone.mp4");
        gone.status = QueueStatus::Done;
        gone.partial.clear();
        QueueItem done = gone;
        done.path = source("c.mp4");
        QList<QByteArray> files;
        for (const QueueItem &i : {running, planned, gone, done})
            files.append(storedFile(i));
        QVERIFY(write(storePath(), storedQueueText(files)));
        for (const QueueItem &i : {running, planned}) {
            QVERIFY(QDir().mkpath(QFileInfo(i.partial).path()));
            QVERIFY(write(i.partial, "half"));
        }
        QVERIFY(write(dir.filePath("out/a.mp4"), "an earlier output"));

        Queue model;
        QueueStore store(storePath());
        const QueueStore::Restored r = store.restoreInto(&model);
        QCOMPARE(r.missing, 1);
        QVERIFY(!r.damaged);
        QCOMPARE(model.count(), 3);
        QCOMPARE(model.at(0).status, QueueStatus::Waiting);
        QCOMPARE(model.at(0).size, 100);
        QCOMPARE(model.at(1).status, QueueStatus::Waiting);
        QCOMPARE(model.at(2).status, QueueStatus::Done);
        QCOMPARE(r.halfWritten, (QList<HalfWritten>{{running.partial, running.output},
                                                    {planned.partial, planned.output}}));
        for (const HalfWritten &half : r.halfWritten)
            QVERIFY(removeRecordedPartialOutput(half.partial, half.output));
        QVERIFY(!QFile::exists(running.partial));
        QVERIFY(!QFile::exists(planned.partial));
        QCOMPARE(read(dir.filePath("out/a.mp4")), QByteArray("an earlier output"));
        QCOMPARE(QDir(dir.filePath("out"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"a.mp4"});
        QCOMPARE(storedStatuses(storePath()),
                 (QStringList{"a.mp4:Waiting", "b.mp4:Waiting", "c.mp4:Done"}));
    }

    // Stored changes are written soon after; progress alone rewrites nothing.
    void writesChangesNotProgress()
    {
        Queue model;
        QueueStore store(storePath());
        store.restoreInto(&model);
        QVERIFY(QFile::exists(storePath())); // written as restored: empty

        const QList<quint64> ids =
            model.append({{source("a.mp4"), 100, {}, {}}, {source("b.mp4"), 100, {}, {}}});
        QCOMPARE(storedStatuses(storePath()), QStringList{}); // not at once
        QTRY_COMPARE_WITH_TIMEOUT(storedStatuses(storePath()),
                                  (QStringList{"a.mp4:Waiting", "b.mp4:Waiting"}), 2000);

        const QDateTime before = written(storePath());
        model.setStatus(ids[0], QueueStatus::Running);
        for (int pct = 1; pct <= 50; ++pct)
            model.setProgress(ids[0], pct, "2.5x", "00:10");
        QTRY_COMPARE_WITH_TIMEOUT(storedStatuses(storePath()),
                                  (QStringList{"a.mp4:Running", "b.mp4:Waiting"}), 2000);
        const QDateTime afterStatus = written(storePath());
        QVERIFY(afterStatus > before);
        for (int pct = 51; pct <= 99; ++pct)
            model.setProgress(ids[0], pct, "2.5x", "00:05");
        QTest::qWait(700);
        QCOMPARE(written(storePath()), afterStatus);

        // A file's own settings are stored as they are set.
        ConversionSettings own;
        own.crf = 40;
        model.setOwnSettings(ids[1], own);
        QTRY_VERIFY_WITH_TIMEOUT(readStoredQueue(read(storePath())).items.value(1).ownSettings ==
                                     std::optional<ConversionSettings>(own),
                                 2000);

        // Moves and removals are stored; saveNow writes without waiting.
        QVERIFY(model.move(0, 1));
        store.saveNow();
        QCOMPARE(storedStatuses(storePath()), (QStringList{"b.mp4:Waiting", "a.mp4:Running"}));
        model.setFinished(ids[0], true, {});
        model.removeCompleted();
        store.saveNow();
        QCOMPARE(storedStatuses(storePath()), QStringList{"b.mp4:Waiting"});
    }

    // Writes run in the background; the one under way is finished, and changes not handed over
    // yet are written, before the store goes: the end of the program loses nothing.
    void backgroundWritesFinishAtTheEnd()
    {
        {
            Queue model;
            QueueStore store(storePath());
            store.restoreInto(&model);
            model.append({{source("a.mp4"), 100, {}, {}}, {source("b.mp4"), 100, {}, {}}});
            store.saveSoon();
        }
        QCOMPARE(storedStatuses(storePath()), (QStringList{"a.mp4:Waiting", "b.mp4:Waiting"}));
        {
            Queue model;
            QueueStore store(storePath());
            store.restoreInto(&model);
            model.setFinished(model.at(1).id, false, "ffmpeg ended with 1");
        }
        QCOMPARE(storedStatuses(storePath()), (QStringList{"a.mp4:Waiting", "b.mp4:Failed"}));
        QCOMPARE(readStoredQueue(read(storePath())).items.value(1).failureLog,
                 QString("ffmpeg ended with 1"));
    }

    // A batch joined in many parts asks for a write with each: while one is under way the
    // next waits for it, and the last state reaches the disk without any further change.
    void writesAskedDuringOneFollowIt()
    {
        Queue model;
        QueueStore store(storePath());
        store.restoreInto(&model);
        QList<QueueFile> files;
        for (int i = 0; i < 200; ++i)
            files.append(
                {source(QStringLiteral("%1.mp4").arg(i, 3, 10, QLatin1Char('0'))), 100, {}, {}});
        const QList<quint64> ids = model.append(files);
        store.saveSoon();
        for (int i = 0; i < 50; ++i) {
            model.setFinished(ids[i], false, "ffmpeg ended with 1");
            store.saveSoon();
        }
        QStringList expected;
        for (int i = 0; i < 200; ++i)
            expected << QStringLiteral("%1.mp4:%2")
                            .arg(i, 3, 10, QLatin1Char('0'))
                            .arg(i < 50 ? "Failed" : "Waiting");
        QTRY_COMPARE_WITH_TIMEOUT(storedStatuses(storePath()), expected, 10000);
    }

    // A long queue is copied for its write over several turns: rows that go, move or change
    // meanwhile reach the file as the queue has them, and a write asked for at once (as at the
    // end) does not wait for that copy.
    void longQueueIsWrittenAsItStands()
    {
        Queue model;
        QueueStore store(storePath());
        store.restoreInto(&model);
        QList<QueueFile> files;
        for (int i = 0; i < 60000; ++i)
            files.append({dir.filePath(QStringLiteral("in/%1.mp4").arg(i, 5, 10, QLatin1Char('0'))),
                          100,
                          {},
                          {}});
        const QList<quint64> ids = model.append(files);
        const auto asQueued = [&model] {
            QStringList out;
            for (int row = 0; row < model.count(); ++row)
                out << QFileInfo(model.at(row).path).fileName() + ":" +
                           test::statusName(model.at(row).status);
            return out;
        };
        store.saveSoon();
        model.remove({0});
        QVERIFY(model.move(10, -5));
        model.setFinished(ids[100], false, "ffmpeg ended with 1");
        QTRY_COMPARE_WITH_TIMEOUT(storedStatuses(storePath()), asQueued(), 20000);

        model.setFinished(ids[200], false, "ffmpeg ended with 1");
        store.saveSoon();
        store.saveNow();
        QCOMPARE(storedStatuses(storePath()), asQueued());
    }

    // A file that is no stored queue is kept aside under another name; the queue starts empty.
    void damagedStoreIsSetAside()
    {
        const QByteArray garbage = "{\"version\":1,\"files\":[{\"path\":";
        QVERIFY(write(storePath(), garbage));
        Queue model;
        QueueStore store(storePath());
        const QueueStore::Restored r = store.restoreInto(&model);
        QVERIFY(r.damaged);
        QCOMPARE(model.count(), 0);
        QVERIFY(r.setAside.startsWith(dir.filePath("data/queue.damaged-")));
        QVERIFY(r.setAside.endsWith(".json"));
        QCOMPARE(read(r.setAside), garbage);
        const StoredQueue now = readStoredQueue(read(storePath()));
        QVERIFY(now.error.isEmpty());
        QVERIFY(now.items.isEmpty());

        // A second damaged store does not replace the first one set aside.
        QVERIFY(write(storePath(), "not json"));
        Queue again;
        QueueStore second(storePath());
        const QueueStore::Restored r2 = second.restoreInto(&again);
        QVERIFY(r2.damaged);
        QVERIFY(r2.setAside != r.setAside);
        QCOMPARE(read(r.setAside), garbage);
        QCOMPARE(read(r2.setAside), QByteArray("not json"));
    }

    // A store that cannot be written says so once, not at every change.
    void unwritableStoreSaysSoOnce()
    {
        QVERIFY(write(dir.filePath("data/blocked"), "a file, not a folder"));
        Queue model;
        QueueStore store(dir.filePath("data/blocked/queue.json"));
        QSignalSpy failed(&store, &QueueStore::saveFailed);
        store.restoreInto(&model);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        model.append({{source("a.mp4"), 100, {}, {}}});
        store.saveNow();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(model.count(), 1); // the queue itself goes on
    }
};

TOVANA_CORE_TEST_MAIN(QueueStoreTest)
#include "tst_queuestore.moc"
