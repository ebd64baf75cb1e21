/*
 * Runs batches of real encodes, three at a time, and checks that stopping or failing touches only
 * the files it should. The clips are made once and shared; each test queues them in a harness,
 * waits for the probes, starts the batch and then reads back states, logs, the summary and the
 * output folder. Each test writes to its own folder, so the file checks don't mix.
 */
#include "support/core/batchharness.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

// Several files converting at once with the real ffmpeg. The 1280x720 output keeps each encode
// busy for a while, so the batch can be caught with several files running.
class ParallelBatchTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QStringList clips;

private slots:
    void initTestCase()
    {
        for (const char *name : {"a.mp4", "b.mkv", "c.mov", "d.mp4", "e.mkv"}) {
            clips << dir.filePath(name);
            QVERIFY(test::makeClip(clips.last(), 2.0));
        }
    }

    void cancelWithThreeRunning()
    {
        test::BatchHarness b;
        const QList<quint64> ids = b.add(clips);
        QVERIFY(b.waitForProbes());
        b.settings.concurrent = Concurrency::Three;
        b.settings.resolution = Resolution::R720;
        b.output.folder = dir.filePath("out-cancel");
        QVERIFY(b.start());
        // Compared with no event loop turn in between, so the first three files must have started
        // within start() itself, in queue order.
        QCOMPARE(b.started, ids.mid(0, 3));
        // Cancelled once each ffmpeg is at work, so each has said something about its file.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return b.percents.contains(ids[0]) && b.percents.contains(ids[1]) &&
                       b.percents.contains(ids[2]);
            },
            20000));
        QVERIFY(!b.summary);
        b.session()->cancel();
        // The summary must be there as soon as cancel() returns; nothing here waits for the
        // processes to end.
        QVERIFY(b.summary);
        QVERIFY(b.summary->canceled);
        // Canceled files count as failed in the summary; the two that never started count as
        // neither failed nor converted.
        QCOMPARE(b.summary->failed, 3);
        QCOMPARE(b.summary->converted, 0);
        QCOMPARE(b.states(),
                 (QStringList{"Canceled", "Canceled", "Canceled", "Waiting", "Waiting"}));
        QCOMPARE(b.model.at(3).percent, 0);
        QCOMPARE(b.model.at(4).percent, 0);
        for (int row = 0; row < 3; ++row) {
            const QString name = QFileInfo(clips[row]).fileName();
            QVERIFY2(b.failureLog(row).contains(name), qPrintable(b.failureLog(row)));
        }
        // Lets events run for a while, so that a waiting file wrongly started by the freed places
        // would show up.
        QTest::qWait(300);
        QCOMPARE(b.started.size(), 3);
        QCOMPARE(b.state(3), QString("Waiting"));
        QVERIFY(!QFileInfo::exists(dir.filePath("out-cancel/d.mp4")));
        QVERIFY(!QFileInfo::exists(dir.filePath("out-cancel/e.mp4")));
    }

    // The broken file fails at once; the two beside it go on, and the next file takes its place.
    void failureEndsOnlyItsOwnFile()
    {
        const QString broken = dir.filePath("broken.mp4");
        QVERIFY(test::writeFileOfSize(broken, 4096));
        test::BatchHarness b;
        const QList<quint64> ids = b.add({clips[0], broken, clips[1], clips[2]});
        QVERIFY(b.waitForProbes());
        b.settings.concurrent = Concurrency::Three;
        b.settings.resolution = Resolution::R720;
        b.output.folder = dir.filePath("out-failure");
        QStringList atFailure;
        QVERIFY(b.start());
        // The states are copied inside the signal, since by the end of the batch the moment of
        // failure can no longer be seen. The fourth file must still be waiting then: its start
        // comes after this signal.
        connect(b.session()->batchRunner(), &BatchRunner::fileFinished, this, [&](quint64 id) {
            if (id == ids[1])
                atFailure = b.states();
        });
        QVERIFY(b.waitForEnd());
        QCOMPARE(atFailure, (QStringList{"Running", "Failed", "Running", "Waiting"}));
        QCOMPARE(b.started, ids);
        QCOMPARE(b.mostRunning, 3);
        QCOMPARE(b.states(), (QStringList{"Done", "Failed", "Done", "Done"}));
        QVERIFY2(b.failureLog(1).contains("broken.mp4"), qPrintable(b.failureLog(1)));
        QCOMPARE(b.summary->failed, 1);
        QCOMPARE(b.summary->converted, 3);
        QCOMPARE(QDir(dir.filePath("out-failure")).entryList(QDir::Files),
                 (QStringList{"a.mp4", "b.mp4", "c.mp4"}));
    }
};

TOVANA_CORE_TEST_MAIN(ParallelBatchTest)
#include "tst_parallelbatch.moc"
