/*
 * These tests drive the queue's table model and read the result back mostly through data(), as a
 * view would. Files become rows through append(), which hands out ids; status, progress, probe and
 * subtitle changes address an item by id, while moves and removals take row numbers. Much of the
 * checking is therefore that ids, rows and signals still agree after each change. Every test
 * starts with a new, empty model, but the temporary folder is shared by all of them.
 */
#include "core/queue/queuemodel.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tovana;

class QueueModelTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<QueueModel> model;
    // Declared after the model it watches, so it is also destroyed before it when the test object
    // goes away.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The folder outlives a single test, so a.mp4 is the same path in many of them. Files are
    // empty unless a size is given, which is why a new row shows "0 KB".
    QString make(const QString &name, qint64 bytes = 0)
    {
        const QString path = dir.filePath(name);
        test::writeFileOfSize(path, bytes);
        return path;
    }
    // All files go in with a single append, and the ids come back in the order of the names, so
    // ids[n] belongs to the nth name whatever row it moves to later.
    QList<quint64> add(const QStringList &names)
    {
        QList<QueueFile> files;
        for (const QString &n : names)
            files += queueFilesFor(make(n));
        return model->append(files);
    }
    // Read from the cells, top to bottom, so it shows the order a view would see.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model->count(); ++r)
            out << model->data(model->index(r, NameColumn)).toString();
        return out;
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->data(model->index(row, column), role);
    }

private slots:
    // Qt Test calls this before each test function and each data row. The tester listens to the
    // model's signals and reports a broken model rule as a failure of the running test.
    void init()
    {
        model = std::make_unique<QueueModel>();
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // Called after failed tests as well. The tester goes first because it still refers to the
    // model.
    void cleanup()
    {
        tester.reset();
        model.reset();
    }

    void headers()
    {
        // The texts are listed in column order, so moving a column without its header shows up
        // here.
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(texts, (QStringList{"상태", "파일명", "코덱", "해상도", "길이", "크기", "자막",
                                     "진행률"}));
    }

    void rowLayout()
    {
        const QList<quint64> ids = add({"layout.mkv"});
        QCOMPARE(ids.size(), 1);
        // A fresh row is waiting at 0%, with dashes in the three cells that a probe fills later.
        const QStringList expected{"대기", "layout.mkv", "-", "-", "-", "0 KB", "없음", "0%"};
        for (int c = 0; c < QueueColumnCount; ++c) {
            QCOMPARE(cell(0, c).toString(), expected[c]);
            // The id can be read from every column, so any cell of a row is enough to find its
            // item.
            QCOMPARE(cell(0, c, ItemIdRole).value<quint64>(), ids.first());
            // The name column gives no alignment at all and leaves it to the view's default; the
            // others are centred.
            QCOMPARE(cell(0, c, Qt::TextAlignmentRole),
                     c == NameColumn ? QVariant() : QVariant(int(Qt::AlignCenter)));
            if (c != NameColumn)
                QVERIFY(!cell(0, c, Qt::ToolTipRole).isValid());
        }
        QCOMPARE(cell(0, NameColumn, Qt::ToolTipRole).toString(), dir.filePath("layout.mkv"));
        QCOMPARE(cell(0, SubtitleColumn, ToneRole).toInt(), int(Tone::Muted));
        QCOMPARE(cell(0, StatusColumn, ToneRole).toInt(), int(Tone::Plain));
        // Without a side-car or a chosen track these roles hold no value, whereas the off role
        // always answers for this column, here with false.
        QVERIFY(!cell(0, SubtitleColumn, SubtitlePathRole).isValid());
        QVERIFY(!cell(0, SubtitleColumn, SubtitleStreamRole).isValid());
        QCOMPARE(cell(0, SubtitleColumn, SubtitleOffRole), QVariant(false));
        QVERIFY(!cell(0, StatusColumn, FailureLogRole).isValid());

        model->append(queueFilesFor(make("mib.mp4", 1048576)));
        QCOMPARE(cell(1, SizeColumn).toString(), QString("1.0 MB"));
        QVERIFY(model->ids().at(1) != ids.first());
    }

    // A file's states through batches: each step is "start", "progress:<percent>", "done",
    // "fail:<log>" or "wait".
    void states_data()
    {
        // texts holds the status cell first and the progress cell second, both as they stand after
        // the last step.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("texts"); // status and progress cells
        QTest::addColumn<int>("tone");          // of the status cell
        QTest::addColumn<QString>("log");
        QTest::newRow("running") << QStringList{"start", "progress:37"}
                                 << QStringList{"인코딩", "37%"} << int(Tone::Plain) << "";
        QTest::newRow("done") << QStringList{"start", "progress:40", "done"}
                              << QStringList{"완료", "100%"} << int(Tone::Good) << "";
        QTest::newRow("failed") << QStringList{"start", "progress:40", "fail:ffmpeg said no"}
                                << QStringList{"실패", "실패"} << int(Tone::Bad)
                                << "ffmpeg said no";
        // Going back to waiting must wipe the failure: the log is empty again and progress
        // restarts at 0%.
        QTest::newRow("failed, then a new batch")
            << QStringList{"start", "fail:old log", "wait"} << QStringList{"대기", "0%"}
            << int(Tone::Plain) << "";
        // Starting again straight from a failure, with no waiting step between, must clear the old
        // log just the same.
        QTest::newRow("failed, then run again")
            << QStringList{"start", "fail:old log", "start"} << QStringList{"인코딩", "0%"}
            << int(Tone::Plain) << "";
        QTest::newRow("failed, then converted")
            << QStringList{"start", "fail:old log", "start", "done"} << QStringList{"완료", "100%"}
            << int(Tone::Good) << "";
        // A skip needs no start before it. The reason goes in brackets after the status, and
        // progress shows a dash instead of a number.
        QTest::newRow("skipped, already right")
            << QStringList{"skip:이미 목표 형식"} << QStringList{"건너뜀 (이미 목표 형식)", "-"}
            << int(Tone::Muted) << "";
        // The 100% reached by the encode must not stay visible once the result is skipped.
        QTest::newRow("skipped after its encode")
            << QStringList{"start", "progress:100", "skip:원본이 더 작음"}
            << QStringList{"건너뜀 (원본이 더 작음)", "-"} << int(Tone::Muted) << "";
        QTest::newRow("skipped, then a new batch")
            << QStringList{"skip:원본이 더 작음", "wait"} << QStringList{"대기", "0%"}
            << int(Tone::Plain) << "";
    }
    void states()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, texts);
        QFETCH(int, tone);
        QFETCH(QString, log);
        // Only the first file is driven through the steps; b.mp4 is there to show that changes do
        // not spill into another row.
        const quint64 id = add({"a.mp4", "b.mp4"}).first();
        // Created after the rows are added, so it counts only what the steps cause.
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        for (const QString &step : steps) {
            // Everything after the first colon: "progress:37" gives "37", "start" gives an empty
            // text, and a log may hold further colons.
            const QString value = step.section(':', 1);
            if (step == "start")
                model->setStatus(id, QueueStatus::Running);
            else if (step == "wait")
                model->setStatus(id, QueueStatus::Waiting);
            else if (step == "done")
                model->setFinished(id, true, QString());
            else if (step.startsWith("skip"))
                model->setSkipped(id, value);
            else if (step.startsWith("progress"))
                model->setProgress(id, value.toInt(), "1.5x", "00:03");
            else
                model->setFinished(id, false, value);
        }
        // Each step emits exactly one change, which reaches to the last column, because one call
        // can alter the status, its tone and the progress together. More signals or a narrower
        // range fail here.
        QCOMPARE(changed.size(), steps.size());
        for (const QList<QVariant> &args : changed) {
            QCOMPARE(args.at(0).toModelIndex().row(), 0);
            QCOMPARE(args.at(1).toModelIndex().column(), QueueColumnCount - 1);
        }
        QCOMPARE(
            (QStringList{cell(0, StatusColumn).toString(), cell(0, ProgressColumn).toString()}),
            texts);
        QCOMPARE(cell(0, StatusColumn, ToneRole).toInt(), tone);
        QCOMPARE(cell(0, StatusColumn, FailureLogRole).toString(), log);
        // The hint about viewing the cause appears only while there is a log to show.
        QCOMPARE(cell(0, StatusColumn, Qt::ToolTipRole).toString(),
                 log.isEmpty() ? QString() : QString("우클릭 → 실패 원인 보기"));
        // The other file is untouched.
        QCOMPARE(cell(1, StatusColumn).toString(), QString("대기"));
        QCOMPARE(cell(1, ProgressColumn).toString(), QString("0%"));
    }

    void unknownIdsChangeNothing()
    {
        add({"a.mp4"});
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        // An id that is not in the queue must be ignored before any signal goes out, so that a
        // late report for a removed file does no harm.
        model->setStatus(999, QueueStatus::Running);
        model->setProgress(999, 5, {}, {});
        model->setFinished(999, false, "x");
        model->setProbeResult(999, {});
        model->setSubtitle(999, {});
        QCOMPARE(changed.size(), 0);
        QVERIFY(!model->find(999));
        QCOMPARE(model->rowOf(999), -1);
    }

    void probeResultsFillTheMediaCells()
    {
        add({"ok.mp4", "bad.mp4"});
        MediaProbeResult ok;
        ok.ok = true;
        ok.info.duration = 83.6;
        ok.info.hasVideo = true;
        ok.info.video.codec = "hevc";
        ok.info.video.width = 1920;
        ok.info.video.height = 1080;
        // A quarter turn swaps the sides: the stored 1920x1080 is shown as 1080x1920, the way the
        // picture is seen. The length is rounded too, from 83.6 to 84 seconds, or 00:01:24.
        ok.info.video.rotation = 90;
        model->setProbeResult(model->ids().at(0), ok);
        // A failed probe keeps the dashes, and its error text becomes the tooltip of all three
        // media cells. A good probe gives them no tooltip.
        model->setProbeResult(model->ids().at(1), {false, {}, "영상 정보를 읽을 수 없습니다."});
        QCOMPARE(cell(0, CodecColumn).toString(), QString("H.265"));
        QCOMPARE(cell(0, ResolutionColumn).toString(), QString("1080x1920"));
        QCOMPARE(cell(0, LengthColumn).toString(), QString("00:01:24"));
        QCOMPARE(model->at(0).probe, ProbeState::Probed);
        for (int c : {CodecColumn, ResolutionColumn, LengthColumn}) {
            QVERIFY(!cell(0, c, Qt::ToolTipRole).isValid());
            QCOMPARE(cell(1, c).toString(), QString("-"));
            QCOMPARE(cell(1, c, Qt::ToolTipRole).toString(),
                     QString("영상 정보를 읽을 수 없습니다."));
        }
        QCOMPARE(model->at(1).probe, ProbeState::Failed);
    }

    void subtitleChoiceRoles()
    {
        const quint64 id = add({"a.mp4"}).first();
        SubtitleState s;
        // A found file and a chosen embedded track can stand side by side: the cell shows the
        // track's text, while the tooltip and the path role still name the file.
        s.path = dir.filePath("a.srt");
        s.track = 2;
        s.text = "내장:kor";
        s.tone = Tone::Good;
        model->setSubtitle(id, s);
        QCOMPARE(cell(0, SubtitleColumn).toString(), QString("내장:kor"));
        QCOMPARE(cell(0, SubtitleColumn, SubtitleStreamRole), QVariant(2));
        QCOMPARE(cell(0, SubtitleColumn, SubtitlePathRole).toString(), dir.filePath("a.srt"));
        QCOMPARE(cell(0, SubtitleColumn, Qt::ToolTipRole).toString(),
                 "자막 파일 감지됨: " + dir.filePath("a.srt"));
        QCOMPARE(cell(0, SubtitleColumn, ToneRole).toInt(), int(Tone::Good));
        // With the track reset, the stream role must lose its value instead of keeping the 2 from
        // before, and the off role turns true.
        s.track.reset();
        s.off = true;
        model->setSubtitle(id, s);
        QVERIFY(!cell(0, SubtitleColumn, SubtitleStreamRole).isValid());
        QCOMPARE(cell(0, SubtitleColumn, SubtitleOffRole), QVariant(true));
        // The roles of column 6 are not those of column 0.
        QVERIFY(!cell(0, StatusColumn, SubtitleOffRole).isValid());
        QVERIFY(!cell(0, StatusColumn, FailureLogRole).isValid());
    }

    void movesAndRemovals()
    {
        const QList<quint64> ids = add({"a.mp4", "b.mp4", "c.mp4", "d.mp4"});
        // Starts from the item's present subtitle state, so that only the track differs when it is
        // set again.
        SubtitleState s = model->at(0).subtitle;
        s.track = 3;
        model->setSubtitle(ids[0], s);

        QVERIFY(!model->move(0, -1)); // top row cannot go up
        // A step of 0 counts as no move and returns false, just like a step past either end.
        QVERIFY(!model->move(0, 0));
        QCOMPARE(names(), (QStringList{"a.mp4", "b.mp4", "c.mp4", "d.mp4"}));
        QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
        QVERIFY(model->move(0, +1)); // the whole item travels, id and subtitle with it
        QCOMPARE(moved.size(), 1);
        QCOMPARE(names(), (QStringList{"b.mp4", "a.mp4", "c.mp4", "d.mp4"}));
        QCOMPARE(cell(1, SubtitleColumn, SubtitleStreamRole), QVariant(3));
        QCOMPARE(model->rowOf(ids[0]), 1);
        QCOMPARE(model->rowOf(ids[1]), 0);
        // Moves d up over c, giving b, a, d, c. The ids must have made the same journey.
        QVERIFY(model->move(3, -1));
        QCOMPARE(names(), (QStringList{"b.mp4", "a.mp4", "d.mp4", "c.mp4"}));
        QCOMPARE(model->ids(), (QList<quint64>{ids[1], ids[0], ids[3], ids[2]}));

        // Rows are numbered as they stood before the call. The repeated 3 counts once, and 17 and
        // -1 are ignored, so b and c go. The return value is the number of chosen rows that stayed
        // because they were running, here none, and not the number removed.
        QCOMPARE(model->remove({0, 3, 3, 17, -1}), 0);
        QCOMPARE(names(), (QStringList{"a.mp4", "d.mp4"}));
        QCOMPARE(model->rowOf(ids[3]), 1);
        QCOMPARE(model->rowOf(ids[2]), -1);

        QVERIFY(!model->move(1, +1));   // bottom row cannot go down
        QCOMPARE(model->remove({}), 0); // nothing chosen: nothing removed
        QCOMPARE(model->count(), 2);
    }

    // Whoever follows a removal finds every remaining row where it now is.
    void removalsAreFollowedByTheRightRows()
    {
        const QList<quint64> ids = add({"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"});
        QStringList seen;
        connect(model.get(), &QAbstractItemModel::rowsRemoved, this, [&] {
            // Runs inside the signal, when each id must already lead to its new row. Lookups
            // brought up to date only after the signal would fail here.
            for (quint64 id : {ids[1], ids[3], ids[4]}) {
                const int row = model->rowOf(id);
                const QueueItem *item = model->find(id);
                seen << QString("%1@%2").arg(item ? item->name : "?").arg(row);
                QCOMPARE(model->at(row).id, id);
            }
        });
        QCOMPARE(model->remove({0, 2}), 0);
        // Two separate rows give two signals. The first three entries show c gone and a still at
        // row 0, so the higher row is removed first and the lower number stays valid. Then a goes
        // and each row moves up by one.
        QCOMPARE(seen,
                 (QStringList{"b.mp4@1", "d.mp4@2", "e.mp4@3", "b.mp4@0", "d.mp4@1", "e.mp4@2"}));
    }

    void runningRowsStay()
    {
        const QList<quint64> ids = add({"a.mp4", "b.mp4", "c.mp4", "d.mp4"});
        model->setStatus(ids[1], QueueStatus::Running);
        model->setStatus(ids[3], QueueStatus::Running);
        // a goes and the running b stays, hence 1. Clearing then takes only c and reports the two
        // running files, b and d.
        QCOMPARE(model->remove({0, 1}), 1);
        QCOMPARE(names(), (QStringList{"b.mp4", "c.mp4", "d.mp4"}));
        QCOMPARE(model->clear(), 2);
        QCOMPARE(names(), (QStringList{"b.mp4", "d.mp4"}));
        // Success and failure both end the running state, so the next clear removes both rows and
        // returns 0.
        model->setFinished(ids[1], true, {});
        model->setFinished(ids[3], false, "log");
        QCOMPARE(model->clear(), 0);
        QCOMPARE(model->count(), 0);
    }

    void removeCompletedKeepsOthers()
    {
        const QList<quint64> ids = add({"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"});
        // Files can be marked finished without having been started, which keeps the setup short.
        model->setFinished(ids[0], true, {});
        model->setFinished(ids[1], false, "log");
        model->setFinished(ids[2], true, {});
        model->setStatus(ids[3], QueueStatus::Running);
        model->removeCompleted();
        // Only successes leave: the failed b, the running d and the waiting e remain. With rows 0
        // and 2 gone, e moves from row 4 to row 2, and its id has to follow.
        QCOMPARE(names(), (QStringList{"b.mp4", "d.mp4", "e.mp4"}));
        QCOMPARE(model->rowOf(ids[4]), 2);
    }
};

TOVANA_CORE_TEST_MAIN(QueueModelTest)
#include "tst_queuemodel.moc"
