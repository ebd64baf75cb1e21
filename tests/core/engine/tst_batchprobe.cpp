#include "core/media/mediainfo.h"
#include "core/media/tools.h"
#include "support/core/batchharness.h"
#include "support/core/faketool.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tovana;

// A batch that starts while the files' lengths are still being probed. The stand-in ffprobe
// only delays or hangs; the conversions use the real ffmpeg.
class BatchProbeTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of what the test makes
    QTemporaryDir dir;
    QTemporaryDir tools;
    QString a, b;

    void fakeProbe(const QByteArray &script)
    {
        QVERIFY(test::writeFakeTool(tools.path(), "ffprobe", script));
        toolsInUse = Tools::located(tools.path());
    }

private slots:
    void initTestCase()
    {
        a = dir.filePath("a.mp4");
        b = dir.filePath("b.mkv");
        QVERIFY(test::makeClip(a, 2.0));
        QVERIFY(test::makeClip(b, 2.0));
    }
    void cleanup() { toolsInUse = Tools::located(); }

    void fileWaitsForItsProbe()
    {
        fakeProbe("sleep 1\nexec ffprobe \"$@\"");
        test::BatchHarness h(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                             toolsInUse);
        const quint64 id = h.add({a}).first();
        h.output.folder = dir.filePath("out-wait");
        QVERIFY(h.start());
        QVERIFY(h.started.isEmpty());
        QCOMPARE(h.state(0), QString("Waiting"));
        QVERIFY(h.waitForStarted(1));
        // It starts once its length is known, and its progress is measured against it.
        QCOMPARE(h.model.at(0).probe, ProbeState::Probed);
        QCOMPARE(mediaLengthText(h.model.at(0).media), QString("00:00:02"));
        QVERIFY(h.waitForEnd());
        QCOMPARE(h.state(0), QString("Done"));
        const QList<int> seen = h.percents.value(id);
        QVERIFY2(std::any_of(seen.cbegin(), seen.cend(), [](int p) { return p > 0; }),
                 qPrintable(QString::number(seen.size())));
    }

    void hangingProbeIsEndedAndTheFileStillConverts()
    {
        // The source's probe hangs; the written output is looked at by the real one.
        fakeProbe("for x; do [ \"$x\" = '" + a.toUtf8() +
                  "' ] && exec sleep 30; done\n"
                  "exec ffprobe \"$@\"");
        test::BatchHarness h(4, 500, toolsInUse);
        const quint64 id = h.add({a}).first();
        h.output.folder = dir.filePath("out-hang");
        QVERIFY(h.start());
        QVERIFY(h.waitForStarted(1, 10000));
        QCOMPARE(h.model.at(0).probe, ProbeState::Failed);
        QCOMPARE(h.model.at(0).probeError, QString("영상 정보를 읽는 시간이 초과되었습니다."));
        QVERIFY(h.waitForEnd());
        // Of unknown length: 0% until done, then done.
        const QList<int> seen = h.percents.value(id);
        QVERIFY(!seen.isEmpty());
        QVERIFY(std::all_of(seen.cbegin(), seen.cend(), [](int p) { return p == 0; }));
        QCOMPARE(h.state(0), QString("Done"));
        QCOMPARE(h.model.at(0).percent, 100);
        QVERIFY(QFileInfo::exists(dir.filePath("out-hang/a.mp4")));
    }

    void fileRemovedWhileItsProbeRunsLeavesTheBatch()
    {
        fakeProbe("sleep 1\nexec ffprobe \"$@\"");
        test::BatchHarness h(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                             toolsInUse);
        const QList<quint64> ids = h.add({a, b});
        h.output.folder = dir.filePath("out-removed");
        QVERIFY(h.start());
        QCOMPARE(h.model.remove({0}), 0); // a waits for its probe, it is not running
        QVERIFY(!h.probe.isPending(ids[0]));
        QVERIFY(h.waitForEnd());
        QCOMPARE(h.started, QList<quint64>{ids[1]});
        QCOMPARE(h.totals, QList<int>{1});
        QVERIFY(h.summary->ok());
        QCOMPARE(h.states(), QStringList{"Done"});
        QCOMPARE(QDir(dir.filePath("out-removed")).entryList(QDir::Files), QStringList{"b.mp4"});
    }

    // The file waiting for its probe and the next one go together: the place the first frees
    // must not go to the second while it is leaving.
    void filesRemovedTogetherWithOneWaitingForItsProbe()
    {
        fakeProbe("case \"$7\" in *a.mp4) sleep 1 ;; esac\nexec ffprobe \"$@\"");
        const QString c = dir.filePath("c.mov");
        QVERIFY(test::makeClip(c, 1.0));
        test::BatchHarness h(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                             toolsInUse);
        const QList<quint64> ids = h.add({a, b, c});
        QVERIFY(QTest::qWaitFor([&] { return h.probe.pendingCount() == 1; }, 10000));
        QCOMPARE(h.model.at(0).probe, ProbeState::Pending);
        h.output.folder = dir.filePath("out-together");
        QVERIFY(h.start());
        QVERIFY(h.started.isEmpty());
        QCOMPARE(h.model.remove({0, 1}), 0);
        QCOMPARE(h.model.ids(), QList<quint64>{ids[2]});
        QVERIFY(h.waitForEnd());
        QCOMPARE(h.started, QList<quint64>{ids[2]});
        QCOMPARE(h.totals, QList<int>{1});
        QCOMPARE(h.states(), QStringList{"Done"});
        QCOMPARE(QDir(dir.filePath("out-together")).entryList(QDir::Files), QStringList{"c.mp4"});
    }
    // ffprobe runs once per source: the columns, the plan and the job share it, and a file
    // queued again unchanged (an undone removal, a second batch) is not probed again. A file
    // changed since is.
    void eachSourceIsProbedOnce()
    {
        const QString log = tools.filePath("probed");
        QFile::remove(log);
        fakeProbe("case \"$7\" in *.tovana-part-*) ;; *) echo \"$7\" >> '" + log.toUtf8() +
                  "';; esac\nexec ffprobe \"$@\"");
        const auto probed = [&log] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                       : QStringList();
        };
        const QString c = dir.filePath("c.mp4");
        QVERIFY(test::makeClip(c, 1.0));
        test::BatchHarness h(MediaProbe::defaultParallelProbes(), MediaProbe::defaultTimeoutMs,
                             toolsInUse);
        h.add({a, b, c});
        h.output.folder = dir.filePath("out-once");
        QVERIFY(h.start());
        QVERIFY(h.waitForEnd());
        QVERIFY(h.summary->ok());
        QStringList once = probed();
        once.sort();
        QCOMPARE(once, (QStringList{a, b, c}));

        // All rows gone and queued again, then converted again.
        QCOMPARE(h.model.remove({0, 1, 2}), 0);
        h.add({a, b, c});
        QVERIFY(h.waitForProbes());
        QCOMPARE(qRound(h.model.at(2).media.duration), 1);
        QVERIFY(h.start());
        QVERIFY(h.waitForEnd());
        QCOMPARE(h.summary->converted, 3);
        QCOMPARE(probed().size(), 3);

        // c is made anew, longer: its old answer no longer holds.
        QVERIFY(test::makeClip(c, 2.0));
        h.add({c});
        QVERIFY(h.waitForProbes());
        QCOMPARE(qRound(h.model.at(3).media.duration), 2);
        QCOMPARE(probed().size(), 4);
        QCOMPARE(probed().last(), c);
    }
};

TOVANA_CORE_TEST_MAIN(BatchProbeTest)
#include "tst_batchprobe.moc"
