/*
 * Tests the queue table of the main window without encoding anything: which paths become rows,
 * what the cells show, and how rows are moved, removed and dropped in. Paths enter through
 * addPath() or a drop event, and the results are read back from the table's items, their data
 * roles and the summary widgets around the table. Tests that depend on the exact content of a
 * folder create their own temporary one; the others share one folder through make().
 */
#include "app/queuerow.h"
#include "support/fixtures.h"
#include "support/mainwindowprobe.h"
#include "support/sandbox.h"

#include <QDir>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

using namespace tovana;

class QueueTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Creates the file and its parent folders below the shared folder and returns the full path.
    // The default of zero bytes is enough for most tests, because a row is added by file name and
    // existence, not by content.
    QString make(const QString &name, qint64 bytes = 0)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        test::writeFileOfSize(path, bytes);
        return path;
    }

    // Lists the name cells from top to bottom, so comparing the result checks both which rows
    // exist and their order.
    static QStringList names(QTableWidget *t)
    {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r)
            out << t->item(r, NameColumn)->text();
        return out;
    }

    // Writes the status text straight into the first rows, one entry per row, to stand in for a
    // batch that has run. There must be no more entries than rows, as a row that does not exist
    // has no item to write to.
    static void setStatuses(QTableWidget *t, const QStringList &statuses)
    {
        for (int r = 0; r < statuses.size(); ++r)
            t->item(r, StatusColumn)->setText(statuses[r]);
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, which would otherwise all stumble
        // over the missing folder.
        QVERIFY(dir.isValid());
        test::clearSettings();
    }

    void additions_data()
    {
        QTest::addColumn<QStringList>("files");  // created inside the folder
        QTest::addColumn<QStringList>("added");  // paths handed to addPath
        QTest::addColumn<QStringList>("queued"); // resulting file names
        QTest::newRow("upper-case extension")
            << QStringList{"clip.MP4"} << QStringList{"clip.MP4"} << QStringList{"clip.MP4"};
        QTest::newRow("audio file ignored")
            << QStringList{"clip.mp3"} << QStringList{"clip.mp3"} << QStringList{};
        QTest::newRow("no extension ignored")
            << QStringList{"README"} << QStringList{"README"} << QStringList{};
        QTest::newRow("missing path ignored")
            << QStringList{} << QStringList{"gone.mp4"} << QStringList{};
        // Of the five files two are queued: b.txt is no video, sub/c.mp4 lies one level too deep
        // and .hidden.mp4 is a hidden file. The expected order is a before b, although b.mkv is
        // created first.
        QTest::newRow("folder: direct videos only, by name")
            << QStringList{"f/b.mkv", "f/a.webm", "f/b.txt", "f/sub/c.mp4", "f/.hidden.mp4"}
            << QStringList{"f"} << QStringList{"a.webm", "b.mkv"};
        // The queue does not filter duplicates, so the same path may stand in two rows.
        QTest::newRow("same file twice")
            << QStringList{"twice.mov"} << QStringList{"twice.mov", "twice.mov"}
            << QStringList{"twice.mov", "twice.mov"};
        QTest::newRow("gif counts as video")
            << QStringList{"anim.gif"} << QStringList{"anim.gif"} << QStringList{"anim.gif"};
    }
    void additions()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, added);
        QFETCH(QStringList, queued);
        // A new folder for each data row, so the folder case finds nothing left over from another
        // case.
        QTemporaryDir local;
        for (const QString &f : files) {
            QDir().mkpath(QFileInfo(local.filePath(f)).path());
            test::writeFileOfSize(local.filePath(f), 10);
        }
        MainWindow w;
        MainWindowProbe p(w);
        for (const QString &a : added)
            w.addPath(local.filePath(a));
        QCOMPARE(names(p.queueTable()), queued);
        // An empty queue has no item at row 0, so the tooltip is read just when rows are expected.
        // It holds the full path, while the cell shows the bare file name.
        if (!queued.isEmpty()) {
            const QString tip = p.queueTable()->item(0, NameColumn)->toolTip();
            QVERIFY(QFileInfo(tip).isAbsolute());
            QVERIFY(QFileInfo::exists(tip));
        }
    }

    void rowLayout()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(make("layout.mkv", 1048576));
        QTableWidget *t = p.queueTable();
        // One entry for each column, in column order. The loop runs to QueueColumnCount, so a new
        // column needs a new entry here or the index runs past the list.
        const QStringList expected{"대기", "layout.mkv", "-", "-", "-", "1 MB", "없음", "0%"};
        for (int c = 0; c < QueueColumnCount; ++c)
            QCOMPARE(t->item(0, c)->text(), expected[c]);
        QCOMPARE(t->item(0, NameColumn)->toolTip(), dir.filePath("layout.mkv"));
        QCOMPARE(t->item(0, StatusColumn)->textAlignment(), int(Qt::AlignCenter));
        QCOMPARE(t->item(0, SubtitleColumn)->foreground().color(), mutedColor);
        // Without a subtitle file the role is left unset, not set to an empty path, so code
        // reading it can test isValid().
        QVERIFY(!t->item(0, SubtitleColumn)->data(SubtitlePathRole).isValid());
    }

    void sizeTextBoundary_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0 MB";
        // Sizes are cut down to whole units of 1048576 bytes, not rounded: one byte less than a
        // full unit still reads as 0 MB.
        QTest::newRow("one byte short") << qint64(1048575) << "0 MB";
        QTest::newRow("one MiB") << qint64(1048576) << "1 MB";
        // qint64(5) keeps the product in 64 bits; 5 * 1024 * 1048576 = 5368709120 does not fit
        // into a 32-bit int. The seven extra bytes are dropped, which leaves 5120.
        QTest::newRow("large") << qint64(5) * 1024 * 1048576 + 7 << "5120 MB";
    }
    void sizeTextBoundary()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(sizeText(bytes), text);
    }

    void sideCars_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QStringList>("beside");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        // The text lists the kinds found in a fixed order of preference, whatever order the files
        // are created in, and "first" is the file whose path the cell stores. Here the .ass is
        // written first, yet SRT leads.
        QTest::newRow("srt before ass")
            << "name.mp4" << QStringList{"name.ass", "name.srt"} << "SRT · ASS"
            << "name.srt";
        QTest::newRow("smi first of all")
            << "v.mkv" << QStringList{"v.sub", "v.smi", "v.vtt"} << "SMI · VTT · SUB"
            << "v.smi";
        // The video's stem is "holiday.final", so holiday.final.ssa matches. holiday.ssa has the
        // shorter stem "holiday" and is left out.
        QTest::newRow("only last extension dropped")
            << "holiday.final.mp4" << QStringList{"holiday.final.ssa", "holiday.ssa"} << "SSA"
            << "holiday.final.ssa";
        // Stems have to be equal, not just begin alike: "ab" and "a.mp4" both differ from "a". An
        // empty last column means that no subtitle is expected.
        QTest::newRow("other stems ignored")
            << "a.mp4" << QStringList{"ab.srt", "a.mp4.srt"} << "없음"
            << "";
    }
    void sideCars()
    {
        QFETCH(QString, video);
        QFETCH(QStringList, beside);
        QFETCH(QString, text);
        QFETCH(QString, first);
        QTemporaryDir local;
        test::writeFileOfSize(local.filePath(video), 1);
        // The subtitle files have to be on disk before addPath(), since the cell is checked right
        // after it with nothing run in between.
        for (const QString &s : beside)
            test::writeFileOfSize(local.filePath(s), 1);
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(local.filePath(video));
        QTableWidgetItem *cell = p.queueTable()->item(0, SubtitleColumn);
        QCOMPARE(cell->text(), text);
        if (first.isEmpty()) {
            QVERIFY(cell->toolTip().isEmpty());
            return;
        }
        QCOMPARE(cell->data(SubtitlePathRole).toString(), local.filePath(first));
        QCOMPARE(cell->toolTip(),
                 QStringLiteral("자막 파일 감지됨: %1").arg(local.filePath(first)));
        QCOMPARE(cell->foreground().color(), doneColor);
    }

    void sideCarsFoundWhenAddingAFolder()
    {
        QTemporaryDir local;
        // other.MKV.srt is a near miss: dropping its last extension leaves "other.MKV", not
        // "other", so the second video stays without a subtitle.
        for (const char *f : {"name.mp4", "name.ass", "name.srt", "other.mkv", "other.MKV.srt"})
            test::writeFileOfSize(local.filePath(f), 1);
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(local.path());
        QTableWidget *t = p.queueTable();
        QCOMPARE(names(t), (QStringList{"name.mp4", "other.mkv"}));
        QCOMPARE(t->item(0, SubtitleColumn)->text(), QStringLiteral("SRT · ASS"));
        QCOMPARE(t->item(0, SubtitleColumn)->data(SubtitlePathRole).toString(),
                 QDir(local.path()).absoluteFilePath("name.srt"));
        QCOMPARE(t->item(1, SubtitleColumn)->text(), QStringLiteral("없음"));
        // The summary counts rows, so the three subtitle files in the folder do not add to it.
        QCOMPARE(p.progressBar()->format(), QStringLiteral("2개 파일 대기 중"));
    }

    void movesAndRemovals()
    {
        MainWindow w;
        MainWindowProbe p(w);
        QTableWidget *t = p.queueTable();
        for (const char *n : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
            w.addPath(make(n));
        // Marks the row of a.mp4 through a role that is not visible in the cell, so a move that
        // copied just the texts would be noticed.
        t->item(0, SubtitleColumn)->setData(SubtitleStreamRole, 3);

        t->selectRow(0);
        p.moveSelected(-1); // top row cannot go up
        QCOMPARE(names(t), (QStringList{"a.mp4", "b.mp4", "c.mp4", "d.mp4"}));
        p.moveSelected(+1); // data roles travel with the row, selection follows
        QCOMPARE(names(t), (QStringList{"b.mp4", "a.mp4", "c.mp4", "d.mp4"}));
        QCOMPARE(t->item(1, SubtitleColumn)->data(SubtitleStreamRole).toInt(), 3);
        QCOMPARE(t->selectionModel()->selectedRows().first().row(), 1);

        // Rows 0 and 2 now hold b.mp4 and c.mp4. The removal below tells a correct order from a
        // wrong one: taking out row 0 first and then row 2 by its old number would remove d.mp4
        // and leave c.mp4.
        p.selectRows({0, 2});
        p.moveSelected(+1); // two rows selected: no move
        QCOMPARE(names(t), (QStringList{"b.mp4", "a.mp4", "c.mp4", "d.mp4"}));
        p.removeSelected();
        QCOMPARE(names(t), (QStringList{"a.mp4", "d.mp4"}));
        QCOMPARE(p.progressBar()->format(), QStringLiteral("2개 파일 대기 중"));

        // A removal can leave a selection behind, and a second selected row would make
        // moveSelected() do nothing for the wrong reason.
        t->clearSelection();
        t->selectRow(1);
        p.moveSelected(+1); // bottom row cannot go down
        QCOMPARE(names(t), (QStringList{"a.mp4", "d.mp4"}));
        t->clearSelection();
        p.removeSelected(); // nothing selected: nothing removed
        QCOMPARE(t->rowCount(), 2);
    }

    void removeCompletedKeepsOthers()
    {
        MainWindow w;
        MainWindowProbe p(w);
        for (const char *n : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
            w.addPath(make(n));
        // The two finished rows are not neighbours, so the removal has to cope with row numbers
        // that shift. A failed row and one being encoded both stay.
        setStatuses(p.queueTable(), {"완료", "실패", "완료", "인코딩"});
        p.removeCompleted();
        QCOMPARE(names(p.queueTable()), (QStringList{"b.mp4", "d.mp4"}));
        QCOMPARE(p.progressBar()->format(), QStringLiteral("2개 파일 대기 중"));
    }

    void summaryFollowsRowCount()
    {
        MainWindow w;
        MainWindowProbe p(w);
        // Page 0 of the stack belongs to the empty queue and page 1 to a filled one. The page, the
        // start button and the summary text have to change together, so the test checks them at
        // each turn.
        QCOMPARE(p.queueStack()->currentIndex(), 0);
        QVERIFY(!p.startButton()->isEnabled());
        QCOMPARE(p.progressBar()->format(), QStringLiteral("대기 중"));

        w.addPath(make("one.mp4"));
        w.addPath(make("two.mp4"));
        QCOMPARE(p.queueStack()->currentIndex(), 1);
        QVERIFY(p.startButton()->isEnabled());
        QCOMPARE(p.progressBar()->format(), QStringLiteral("2개 파일 대기 중"));
        QCOMPARE(p.progressBar()->value(), 0);

        // Empties the queue one row at a time, from two to one to none, because the switch back to
        // the empty state is due at the last row and not before.
        p.queueTable()->selectRow(1);
        p.removeSelected();
        p.queueTable()->selectRow(0);
        p.removeSelected();
        QCOMPARE(p.queueStack()->currentIndex(), 0);
        QVERIFY(!p.startButton()->isEnabled());
        QCOMPARE(p.progressBar()->format(), QStringLiteral("대기 중"));

        // clearQueue() is a second way to an empty queue and has to bring back the same page.
        w.addPath(make("three.mp4"));
        p.clearQueue();
        QCOMPARE(p.queueTable()->rowCount(), 0);
        QCOMPARE(p.queueStack()->currentIndex(), 0);
    }

    void drops()
    {
        QTemporaryDir local;
        test::writeFileOfSize(local.filePath("dropped.mp4"), 1);
        QDir().mkpath(local.filePath("folder/inner"));
        test::writeFileOfSize(local.filePath("folder/x.avi"), 1);
        test::writeFileOfSize(local.filePath("folder/inner/y.avi"), 1);

        MainWindow w;
        MainWindowProbe p(w);
        QMimeData mime;
        // A file, a web address and a folder in one drop. The web address is passed over without
        // spoiling the rest, and the folder gives x.avi but not inner/y.avi, as with addPath().
        mime.setUrls({QUrl::fromLocalFile(local.filePath("dropped.mp4")),
                      QUrl("https://example.com/web.mp4"),
                      QUrl::fromLocalFile(local.filePath("folder"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        // Cleared first, so that an accepted event afterwards is the work of the window's handler
        // and not a starting value.
        enter.setAccepted(false);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        QCOMPARE(names(p.queueTable()), (QStringList{"dropped.mp4", "x.avi"}));

        QMimeData text;
        text.setText("not a url");
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton,
                                Qt::NoModifier);
        refused.setAccepted(false);
        QApplication::sendEvent(&w, &refused);
        QVERIFY(!refused.isAccepted());

        // A drop with nothing local in it leaves the two rows from before. Just the row count is
        // checked here, not whether the event was accepted.
        QMimeData webOnly;
        webOnly.setUrls({QUrl("https://example.com/a.mp4")});
        QDropEvent webDrop(QPointF(10, 10), Qt::CopyAction, &webOnly, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(&w, &webDrop);
        QCOMPARE(p.queueTable()->rowCount(), 2);
    }
};

TOVANA_TEST_MAIN(QueueTest)
#include "tst_queue.moc"
