/*
 * Drives a Queue through its public calls and reads the outcome back through the QueueTableModel
 * on top of it: cell texts, tones, tool tips, custom roles and change signals. Before each test a
 * new queue, model and model tester are built in that order, and the tester turns breaches of the
 * item model rules into test failures. Data-driven tests replay short step scripts or subtitle
 * states; the later tests check that stored cells, moves, removals, batches and changes made
 * during an insert keep rows and files in step.
 */
#include "core/queue/queue.h"
#include "core/queue/storedqueue.h"
#include "gui/queue/queuetablemodel.h"
#include "support/core/fixtures.h"
#include "support/core/queuetestfiles.h"
#include "support/core/sandbox.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace tovana;

Q_DECLARE_METATYPE(tovana::SubtitleState)

class QueueTableModelTest : public QObject {
    Q_OBJECT

    test::QueueTestFiles disk;
    std::unique_ptr<Queue> queue;
    std::unique_ptr<QueueTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Collects the name cells from top to bottom with their marks, so one comparison checks both
    // order and text.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << cell(r, NameColumn).toString();
        return out;
    }
    // Asks as a view would, through an index and a role; an invalid QVariant means the model has
    // nothing to give for that role.
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->data(model->index(row, column), role);
    }

private slots:
    void init()
    {
        queue = std::make_unique<Queue>();
        model = std::make_unique<QueueTableModel>(queue.get());
        // Watches the model from here on, so every later queue change in the test is also checked
        // for matching signals.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        // The reverse of the order in init: the tester refers to the model and the model to the
        // queue, so each goes before what it uses.
        tester.reset();
        model.reset();
        queue.reset();
    }

    void headers()
    {
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->headerData(c, Qt::Horizontal).toString();
        // The texts are gathered by column number, so this pins the column order as well. The
        // extra parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(texts, (QStringList{"상태", "파일명", "코덱", "해상도", "길이", "크기", "자막",
                                     "진행률"}));
    }

    void rowLayout()
    {
        const QList<quint64> ids = disk.add(*queue, {"layout.mkv"});
        QCOMPARE(ids.size(), 1);
        // One text per column for a file without a probe result: codec, resolution and length stay
        // "-".
        const QStringList expected{"대기", "layout.mkv", "-", "-", "-", "0 KB", "없음", "0%"};
        for (int c = 0; c < QueueColumnCount; ++c) {
            QCOMPARE(cell(0, c).toString(), expected[c]);
            QCOMPARE(cell(0, c, ItemIdRole).value<quint64>(), ids.first());
            // The name column returns nothing and so keeps the view's default alignment; the
            // others are centred.
            QCOMPARE(cell(0, c, Qt::TextAlignmentRole),
                     c == NameColumn ? QVariant() : QVariant(int(Qt::AlignCenter)));
            if (c != NameColumn)
                QVERIFY(!cell(0, c, Qt::ToolTipRole).isValid());
        }
        QCOMPARE(cell(0, NameColumn, Qt::ToolTipRole).toString(), disk.dir.filePath("layout.mkv"));
        QCOMPARE(cell(0, SubtitleColumn, ToneRole).toInt(), int(Tone::Muted));
        QCOMPARE(cell(0, StatusColumn, ToneRole).toInt(), int(Tone::Plain));
        // With no side-car and no stream these roles are unset, not empty or 0, whereas the off
        // role still holds a real false.
        QVERIFY(!cell(0, SubtitleColumn, SubtitlePathRole).isValid());
        QVERIFY(!cell(0, SubtitleColumn, SubtitleStreamRole).isValid());
        QCOMPARE(cell(0, SubtitleColumn, SubtitleOffRole), QVariant(false));
        QVERIFY(!cell(0, StatusColumn, FailureLogRole).isValid());

        queue->append(queueFilesFor(disk.make("mib.mp4", 1048576)));
        QCOMPARE(cell(1, SizeColumn).toString(), QString("1.0 MB"));
        QCOMPARE(model->rowCount(), 2);
    }

    // Each role has its own number: none is told apart by the column it is asked of.
    void rolesAreDistinct()
    {
        const QList<int> roles{FailureLogRole,  SubtitlePathRole, SubtitleStreamRole,
                               SubtitleOffRole, PercentRole,      ItemIdRole,
                               ToneRole};
        // The set drops duplicates, so it comes out smaller than the list if two roles share a
        // number.
        QCOMPARE(QSet<int>(roles.cbegin(), roles.cend()).size(), roles.size());
        // Numbers below Qt::UserRole belong to Qt's own roles, which views ask for on their own.
        for (int role : roles)
            QVERIFY(role >= Qt::UserRole);
    }

    // Every status as the row shows it: status and progress texts, tones, tool tip, log and
    // the bar. Each step is "start", "progress:<percent>", "done", "fail:<log>",
    // "cancel:<log>", "stall", "skip:<note>", "check" or "wait".
    void rowPerStatus_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("texts"); // status and progress cells
        QTest::addColumn<int>("tone");          // of the status cell
        QTest::addColumn<QString>("tip");       // of the status cell
        QTest::addColumn<QString>("log");
        // An invalid variant means there is no percentage for a bar, which differs from 0: a
        // waiting row has none, a row just started has 0.
        QTest::addColumn<QVariant>("bar");
        const QString failedTip = "우클릭 → 실패 원인 보기";
        const QString canceledTip = "인코딩을 중지했습니다. 다음 시작에 다시 인코딩합니다.";
        const QString stalledTip =
            "ffmpeg의 진행이 멈췄습니다. 계속 기다리거나 인코딩을 취소할 수 있습니다.";
        QTest::newRow("waiting") << QStringList{} << QStringList{"대기", "0%"} << int(Tone::Plain)
                                 << ""
                                 << "" << QVariant();
        QTest::newRow("running") << QStringList{"start", "progress:37"}
                                 << QStringList{"인코딩", "37%"} << int(Tone::Plain) << ""
                                 << "" << QVariant(37);
        // A stall changes text, tone and tip but keeps the percentage reached.
        QTest::newRow("stalled") << QStringList{"start", "progress:20", "stall"}
                                 << QStringList{"응답 없음", "20%"} << int(Tone::Bad) << stalledTip
                                 << "" << QVariant(20);
        // "unstall" calls setStalled with false; the tip goes and the tone returns to plain.
        QTest::newRow("stalled, then moving again")
            << QStringList{"start", "stall", "unstall"} << QStringList{"인코딩", "0%"}
            << int(Tone::Plain) << ""
            << "" << QVariant(0);
        const QString checkingTip = "인코딩을 마쳤습니다. 출력 파일을 검사한 뒤 저장합니다.";
        // Progress stood at 97, yet the row shows 100: entering the check sets the figure, not the
        // last progress report.
        QTest::newRow("checking") << QStringList{"start", "progress:97", "check"}
                                  << QStringList{"검사 중", "100%"} << int(Tone::Plain)
                                  << checkingTip << "" << QVariant(100);
        // Entering the check also ends the stall, so the tone goes from Bad back to Plain and 60
        // becomes 100.
        QTest::newRow("stalled, then checked")
            << QStringList{"start", "progress:60", "stall", "check"}
            << QStringList{"검사 중", "100%"} << int(Tone::Plain) << checkingTip << ""
            << QVariant(100);
        // The 100 set by the check must not stick: the new run shows its own 30.
        QTest::newRow("checked, then encoded again")
            << QStringList{"start", "check", "start", "progress:30"} << QStringList{"인코딩", "30%"}
            << int(Tone::Plain) << ""
            << "" << QVariant(30);
        QTest::newRow("checked, then done") << QStringList{"start", "check", "done"}
                                            << QStringList{"완료", "100%"} << int(Tone::Good) << ""
                                            << "" << QVariant(100);
        // A failure puts its word in both cells and takes the bar away, although the check had
        // already set 100.
        QTest::newRow("checked, then failed")
            << QStringList{"start", "check", "fail:출력 길이가 짧습니다"}
            << QStringList{"실패", "실패"} << int(Tone::Bad) << failedTip << "출력 길이가 짧습니다"
            << QVariant();
        QTest::newRow("done") << QStringList{"start", "progress:40", "done"}
                              << QStringList{"완료", "100%"} << int(Tone::Good) << ""
                              << "" << QVariant(100);
        QTest::newRow("failed") << QStringList{"start", "progress:40", "fail:ffmpeg said no"}
                                << QStringList{"실패", "실패"} << int(Tone::Bad) << failedTip
                                << "ffmpeg said no" << QVariant();
        // Unlike a failed row, a cancelled one keeps its bar at the 12 it reached; only the
        // progress text is replaced by the state's name.
        QTest::newRow("cancelled") << QStringList{"start", "progress:12", "cancel:stopped"}
                                   << QStringList{"취소됨", "취소됨"} << int(Tone::Caution)
                                   << canceledTip << "stopped" << QVariant(12);
        // Going back to waiting clears the log and the tip of the failed run.
        QTest::newRow("failed, then a new batch")
            << QStringList{"start", "fail:old log", "wait"} << QStringList{"대기", "0%"}
            << int(Tone::Plain) << ""
            << "" << QVariant();
        // Starting directly from a failure clears the old log too, without a step through waiting.
        QTest::newRow("failed, then run again")
            << QStringList{"start", "fail:old log", "start"} << QStringList{"인코딩", "0%"}
            << int(Tone::Plain) << ""
            << "" << QVariant(0);
        QTest::newRow("failed, then converted")
            << QStringList{"start", "fail:old log", "start", "done"} << QStringList{"완료", "100%"}
            << int(Tone::Good) << ""
            << "" << QVariant(100);
        // The note appears in brackets after the status, and the progress cell shows a dash.
        QTest::newRow("skipped, already right")
            << QStringList{"skip:이미 목표 형식"} << QStringList{"건너뜀 (이미 목표 형식)", "-"}
            << int(Tone::Muted) << ""
            << "" << QVariant();
        // The skip also drops the 100 reached before it, so no bar is left behind.
        QTest::newRow("skipped after its encode")
            << QStringList{"start", "progress:100", "skip:원본이 더 작음"}
            << QStringList{"건너뜀 (원본이 더 작음)", "-"} << int(Tone::Muted) << ""
            << "" << QVariant();
        // An empty note leaves out the brackets as well.
        QTest::newRow("skipped, its output kept")
            << QStringList{"skip:"} << QStringList{"건너뜀", "-"} << int(Tone::Muted) << ""
            << "" << QVariant();
        QTest::newRow("skipped, then a new batch")
            << QStringList{"skip:원본이 더 작음", "wait"} << QStringList{"대기", "0%"}
            << int(Tone::Plain) << ""
            << "" << QVariant();
    }
    // Replays the steps on the first of two files through the queue's own setters, then compares
    // that row's final cells and the signals sent on the way. The second file is a control that
    // must keep its starting texts.
    void rowPerStatus()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, texts);
        QFETCH(int, tone);
        QFETCH(QString, tip);
        QFETCH(QString, log);
        QFETCH(QVariant, bar);
        const quint64 id = disk.add(*queue, {"a.mp4", "b.mp4"}).first();
        // Created after the files were added, so it records only what the steps cause.
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        for (const QString &step : steps) {
            // Takes everything after the first colon, so a log may itself hold colons; a step
            // without a colon gives an empty value.
            const QString value = step.section(':', 1);
            // Whole names are tried before prefixes, and a step that matches nothing ends in the
            // last branch, as a failure with the value as its log.
            if (step == "start")
                queue->setStatus(id, QueueStatus::Running);
            else if (step == "wait")
                queue->setStatus(id, QueueStatus::Waiting);
            else if (step == "check")
                queue->setStatus(id, QueueStatus::Checking);
            else if (step == "done")
                queue->setFinished(id, true, QString());
            else if (step == "stall" || step == "unstall")
                queue->setStalled(id, step == "stall");
            else if (step.startsWith("skip"))
                queue->setSkipped(id, value);
            else if (step.startsWith("progress"))
                queue->setProgress(id, value.toInt(), "1.5x", "00:03");
            else if (step.startsWith("cancel"))
                queue->setCanceled(id, value);
            else
                queue->setFinished(id, false, value);
        }
        // Exactly one signal per step: a step that sends two, or none, fails here even if the
        // final cells are right.
        QCOMPARE(changed.size(), steps.size());
        // Each signal must stay within row 0 and reach the last column, as a status change affects
        // both the status and the progress cell.
        for (const QList<QVariant> &args : changed) {
            QCOMPARE(args.at(0).toModelIndex().row(), 0);
            QCOMPARE(args.at(1).toModelIndex().row(), 0);
            QCOMPARE(args.at(1).toModelIndex().column(), QueueColumnCount - 1);
        }
        QCOMPARE(
            (QStringList{cell(0, StatusColumn).toString(), cell(0, ProgressColumn).toString()}),
            texts);
        QCOMPARE(cell(0, StatusColumn, ToneRole).toInt(), tone);
        // toString() turns an unset role into an empty string, so rows without a log match ""
        // here; the tip below works the same way.
        QCOMPARE(cell(0, StatusColumn, FailureLogRole).toString(), log);
        QCOMPARE(cell(0, StatusColumn, Qt::ToolTipRole).toString(), tip);
        QCOMPARE(cell(0, ProgressColumn, PercentRole), bar);
        // Only the status cell takes on the state's tone. The subtitle cell is left out because it
        // has its own, Muted when nothing was found.
        for (int c = NameColumn; c < QueueColumnCount; ++c) {
            if (c != SubtitleColumn)
                QCOMPARE(cell(0, c, ToneRole).toInt(), int(Tone::Plain));
        }
        // The other file is untouched.
        QCOMPARE(cell(1, StatusColumn).toString(), QString("대기"));
        QCOMPARE(cell(1, ProgressColumn).toString(), QString("0%"));
    }

    void probeResultsFillTheMediaCells()
    {
        disk.add(*queue, {"ok.mp4", "bad.mp4"});
        MediaProbeResult ok;
        ok.ok = true;
        // Rounded to whole seconds, 83.6 becomes 84, which is 1 minute 24 and shows as 00:01:24.
        ok.info.duration = 83.6;
        ok.info.hasVideo = true;
        ok.info.video.codec = "hevc";
        ok.info.video.width = 1920;
        ok.info.video.height = 1080;
        // A quarter turn swaps the sides, so 1920 by 1080 is shown as 1080x1920.
        ok.info.video.rotation = 90;
        queue->setProbeResult(queue->ids().at(0), ok);
        // A failed probe leaves the three media cells at "-" and puts its error text in their tool
        // tips.
        queue->setProbeResult(queue->ids().at(1), {false, {}, "영상 정보를 읽을 수 없습니다."});
        QCOMPARE(cell(0, CodecColumn).toString(), QString("H.265"));
        QCOMPARE(cell(0, ResolutionColumn).toString(), QString("1080x1920"));
        QCOMPARE(cell(0, LengthColumn).toString(), QString("00:01:24"));
        for (int c : {CodecColumn, ResolutionColumn, LengthColumn}) {
            QVERIFY(!cell(0, c, Qt::ToolTipRole).isValid());
            QCOMPARE(cell(1, c).toString(), QString("-"));
            QCOMPARE(cell(1, c, Qt::ToolTipRole).toString(),
                     QString("영상 정보를 읽을 수 없습니다."));
        }
    }

    void nameMarks()
    {
        const quint64 id = disk.add(*queue, {"one.mp4"}).first();
        QueueItem watched = queue->at(0);
        watched.watchFolder = disk.dir.filePath("받은영상");
        // The copied item becomes a second row for the same file; its mark shows only the last
        // part of the watch folder's path.
        queue->appendItems({watched});
        QCOMPARE(names(), (QStringList{"one.mp4", "[감시: 받은영상] one.mp4"}));
        // Default settings are enough for the mark: what counts is that the file has settings of
        // its own, not that they differ from anything.
        queue->setOwnSettings(id, ConversionSettings());
        queue->setOwnSettings(queue->ids().at(1), ConversionSettings());
        // When both marks apply, the one for own settings comes first.
        QCOMPARE(names(),
                 (QStringList{"[개별 설정] one.mp4", "[개별 설정] [감시: 받은영상] one.mp4"}));
        QCOMPARE(cell(0, NameColumn, Qt::ToolTipRole).toString(),
                 disk.dir.filePath("one.mp4") + "\n이 파일만의 인코딩 설정으로 변환합니다.");
        // std::nullopt takes the file's own settings away, and the mark goes with them.
        queue->setOwnSettings(id, std::nullopt);
        QCOMPARE(names().first(), QString("one.mp4"));
    }

    // The subtitle cell from what was found and picked.
    void subtitleCell_data()
    {
        QTest::addColumn<SubtitleState>("subtitle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        const QString srt = QDir::rootPath() + "v/a.srt";
        QTest::newRow("nothing found") << SubtitleState{} << "없음" << int(Tone::Muted);
        QTest::newRow("side-cars found")
            << SubtitleState{srt, std::nullopt, false, {"SRT", "ASS"}, {}, false, false}
            << "SRT · ASS" << int(Tone::Good);
        // Off wins over what was found: the cell does not read SRT although a side-car is there.
        QTest::newRow("off") << SubtitleState{srt, std::nullopt, true, {"SRT"}, {}, false, false}
                             << "끔" << int(Tone::Muted);
        // A picked stream is shown by its "kor", even though a side-car path is set as well.
        QTest::newRow("a stream") << SubtitleState{srt, 2, false, {"SRT"}, "kor", false, false}
                                  << "내장:kor" << int(Tone::Good);
        // The name has two suffixes, and the cell must read SRT, not EN.
        QTest::newRow("the side-car picked, by its last suffix")
            << SubtitleState{QDir::rootPath() + "v/a.en.srt",
                             std::nullopt,
                             false,
                             {"SRT"},
                             {},
                             true,
                             false}
            << "SRT (입힘)" << int(Tone::Good);
        // With the last flag set too, the text stays that of a picked side-car and only the tone
        // drops from Good to Muted.
        QTest::newRow("the side-car picked while off")
            << SubtitleState{srt, std::nullopt, false, {"SRT"}, {}, true, true} << "SRT (입힘)"
            << int(Tone::Muted);
    }
    void subtitleCell()
    {
        QFETCH(SubtitleState, subtitle);
        QFETCH(QString, text);
        QFETCH(int, tone);
        const quint64 id = disk.add(*queue, {"a.mp4"}).first();
        queue->setSubtitle(id, subtitle);
        QCOMPARE(cell(0, SubtitleColumn).toString(), text);
        QCOMPARE(cell(0, SubtitleColumn, ToneRole).toInt(), tone);
        QCOMPARE(cell(0, SubtitleColumn, SubtitleOffRole), QVariant(subtitle.off));
        // Without a track the role is unset, so "no stream" cannot be mistaken for stream 0; the
        // "a stream" row gives 2.
        QCOMPARE(cell(0, SubtitleColumn, SubtitleStreamRole),
                 subtitle.track ? QVariant(*subtitle.track) : QVariant());
        QCOMPARE(cell(0, SubtitleColumn, SubtitlePathRole),
                 subtitle.path.isEmpty() ? QVariant() : QVariant(subtitle.path));
        // The tip depends on the path alone, so it stays when subtitles are off or a stream is
        // picked.
        QCOMPARE(cell(0, SubtitleColumn, Qt::ToolTipRole),
                 subtitle.path.isEmpty() ? QVariant()
                                         : QVariant("자막 파일 감지됨: " + subtitle.path));
        // The roles of the subtitle column are not those of the status column.
        QVERIFY(!cell(0, StatusColumn, SubtitleOffRole).isValid());
        QVERIFY(!cell(0, StatusColumn, SubtitlePathRole).isValid());
        QVERIFY(!cell(0, SubtitleColumn, FailureLogRole).isValid());
    }

    // A queue stored by the first version, whose files kept their subtitle cell's text and
    // colour, shows the same cells again.
    void cellsOfAFirstVersionStore()
    {
        // The last two cells share one text and differ only in tone, so restoring the text alone
        // would not be enough.
        const QList<std::pair<QString, QString>> cells{
            {"SRT · ASS", "good"}, {"없음", "muted"},      {"끔", "muted"},
            {"내장:kor", "good"},  {"SRT (입힘)", "good"}, {"SRT (입힘)", "muted"}};
        const QMap<QString, Tone> tones{{"good", Tone::Good}, {"muted", Tone::Muted}};
        QJsonArray files;
        for (const auto &[text, tone] : cells) {
            // The fields agree with the text beside them: the path is empty only for "없음", and off
            // is true only for "끔".
            QJsonObject subtitle{{"path", text == "없음" ? "" : "/v/a.srt"},
                                 {"off", text == "끔"},
                                 {"text", text},
                                 {"tone", tone}};
            // The key exists only for the embedded stream; the other entries have no track at all.
            if (text.startsWith("내장"))
                subtitle.insert("track", 1);
            files.append(
                QJsonObject{{"path", "/v/a.mp4"}, {"status", "done"}, {"subtitle", subtitle}});
        }
        // Goes through serialized JSON, so parsing and the handling of version 1 are tested
        // together.
        const StoredQueue stored =
            readStoredQueue(QJsonDocument(QJsonObject{{"version", 1}, {"files", files}}).toJson());
        QVERIFY2(stored.error.isEmpty(), qPrintable(stored.error));
        queue->appendItems(stored.items);
        // All six entries name the same path, and none may be merged or dropped.
        QCOMPARE(model->rowCount(), cells.size());
        for (int row = 0; row < cells.size(); ++row) {
            QCOMPARE(cell(row, SubtitleColumn).toString(), cells[row].first);
            QCOMPARE(cell(row, SubtitleColumn, ToneRole).toInt(), int(tones[cells[row].second]));
        }
    }

    // The table follows moves and removals row for row, and a change after them lands on the
    // file's row; the model tester checks every step.
    void followsMovesAndRemovals()
    {
        const QList<quint64> ids = disk.add(*queue, {"a.mp4", "b.mp4", "c.mp4", "d.mp4"});
        QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
        // From a, b, c, d this gives b, a, c, d; the next move lifts the last row and gives b, a,
        // d, c.
        QVERIFY(queue->move(0, +1));
        QVERIFY(queue->move(3, -1));
        // Each move is announced as a move of rows, not as a model reset, which would cost a view
        // its selection.
        QCOMPARE(moved.size(), 2);
        QCOMPARE(names(), (QStringList{"b.mp4", "a.mp4", "d.mp4", "c.mp4"}));
        // The id travels with its file: row 0 now answers with the id of b, which was added
        // second.
        QCOMPARE(cell(0, StatusColumn, ItemIdRole).value<quint64>(), ids[1]);

        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        // ids[2] is c, which the moves took to row 3, so the change must be signalled there and
        // not at row 2.
        queue->setStatus(ids[2], QueueStatus::Running);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 3);
        QCOMPARE(cell(3, StatusColumn).toString(), QString("인코딩"));

        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        // The rows are those before the call: 0 is b, 2 is d and 3 is c. The result counts the
        // rows kept back, so it is 1 although two were removed.
        QCOMPARE(queue->remove({0, 2, 3}), 1); // c runs and stays
        QCOMPARE(removed.size(), 2);           // b, then d
        QCOMPARE(names(), (QStringList{"a.mp4", "c.mp4"}));
        // The same rule holds for clear(): a goes, the running c stays and is the 1 returned.
        QCOMPARE(queue->clear(), 1);
        QCOMPARE(names(), QStringList{"c.mp4"});
    }

    // A starting batch is one update of the table however many rows it sets.
    void batchRowsAreOneUpdate()
    {
        QStringList many;
        for (int i = 0; i < 1000; ++i)
            many << QString("f%1.mp4").arg(i);
        const QList<quint64> ids = disk.add(*queue, many);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        QList<Queue::BatchRow> rows;
        // Odd rows are marked as skipped, with an empty note; even rows are left to wait.
        for (int i = 0; i < ids.size(); ++i)
            rows.append({ids[i], disk.dir.filePath(QString("out/f%1.mp4").arg(i)), i % 2 == 1, {}});
        queue->setBatchRows(rows);
        QCOMPARE(changed.size(), 1);
        // The single signal spans the whole table, from the first cell to the last column of row
        // 999.
        QCOMPARE(changed.first().at(0).toModelIndex(), model->index(0, 0));
        QCOMPARE(changed.first().at(1).toModelIndex(), model->index(999, QueueColumnCount - 1));
        QCOMPARE(cell(0, StatusColumn).toString(), QString("대기"));
        // 1 and 999 are odd and so skipped; the empty note leaves the status without brackets.
        QCOMPARE(cell(1, StatusColumn).toString(), QString("건너뜀"));
        QCOMPARE(cell(999, StatusColumn).toString(), QString("건너뜀"));
    }

    // A follower of the queue that changes a row it was just told of, before the table heard of
    // the row, leaves the table sound: the row is read whole when it is announced.
    void changesBeforeTheTableHeardOfTheRow()
    {
        // A queue of its own is needed: the one from init() already has its table connected, and
        // Qt calls slots in the order they were connected.
        Queue early;
        // Connected before the table, as the probe is in the window.
        connect(&early, &Queue::added, this, [&early](int first, int last) {
            // Runs inside the queue's announcement of the new rows, when the table below has not
            // yet been told of them.
            for (int row = first; row <= last; ++row)
                early.setStatus(early.at(row).id, QueueStatus::Running);
        });
        QueueTableModel table(&early);
        QAbstractItemModelTester check(&table,
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
        early.append(queueFilesFor(disk.make("a.mp4")));
        QCOMPARE(table.rowCount(), 1);
        // The change came before the table knew the row, so it must not be signalled for a row
        // that views have not seen; the insert alone brings in the running state.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(table.data(table.index(0, StatusColumn)).toString(), QString("인코딩"));
    }
};

TOVANA_CORE_TEST_MAIN(QueueTableModelTest)
#include "tst_queuetablemodel.moc"
