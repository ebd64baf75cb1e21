#include "support/core/batchharness.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QTemporaryDir>

using namespace tovana;

// Rows moved and removed while a batch runs one file at a time.
class BatchEditsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void pendingRowsFollowTheQueue()
    {
        QStringList clips;
        for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"}) {
            clips << dir.filePath(name);
            QVERIFY(test::makeClip(clips.last(), 1.0));
        }
        test::BatchHarness b;
        const QList<quint64> ids = b.add(clips);
        const auto [a, bb, c, d, e] = std::make_tuple(ids[0], ids[1], ids[2], ids[3], ids[4]);
        QVERIFY(b.waitForProbes());
        b.output.folder = dir.filePath("out");
        QVERIFY(b.start());
        QCOMPARE(b.started, QList<quint64>{a});

        // While a converts: c leaves the batch, d moves up above b, and a cannot go.
        QCOMPARE(b.model.remove({b.model.rowOf(c)}), 0);
        QVERIFY(b.model.move(b.model.rowOf(d), -1));
        QCOMPARE(b.model.remove({b.model.rowOf(a)}), 1);
        QCOMPARE(b.model.ids(), (QList<quint64>{a, d, bb, e}));

        // d starts once a is written, while a's output is still checked: a is checked at 100 %
        // and cannot go yet. e moves up above the running d; a goes once it is done.
        QVERIFY(b.waitForStarted(2));
        QCOMPARE(b.started.last(), d);
        QCOMPARE(b.state(0), QString("Checking"));
        QCOMPARE(b.model.at(0).percent, 100);
        QCOMPARE(b.model.remove({0}), 1);
        QVERIFY(b.model.move(b.model.rowOf(e), -1));
        QVERIFY(b.model.move(b.model.rowOf(e), -1));
        QCOMPARE(b.model.ids(), (QList<quint64>{a, e, d, bb}));
        QTRY_COMPARE_WITH_TIMEOUT(b.state(0), QString("Done"), 20000);
        QCOMPARE(b.model.remove({0}), 0);
        QCOMPARE(b.model.ids(), (QList<quint64>{e, d, bb}));

        QVERIFY(b.waitForEnd());
        QCOMPARE(b.started, (QList<quint64>{a, d, e, bb}));
        // The removed file leaves the count; a finished one stays part of the batch.
        QCOMPARE(b.totals, (QList<int>{5, 4, 4, 4}));
        QVERIFY(b.summary->ok());
        QCOMPARE(b.summary->converted, 4);
        QCOMPARE(b.states(), (QStringList{"Done", "Done", "Done"}));
        QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files),
                 (QStringList{"a.mp4", "b.mp4", "d.mp4", "e.mp4"}));
        QCOMPARE(b.overall.last(), 100);
    }
};

TOVANA_CORE_TEST_MAIN(BatchEditsTest)
#include "tst_batchedits.moc"
