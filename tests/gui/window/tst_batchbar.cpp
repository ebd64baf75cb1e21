#include "core/engine/batchsession.h"
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "gui/batch/progressdialog.h"
#include "gui/queue/progresscell.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/settings/settingspanel.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/heldffmpeg.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using namespace tovana;

namespace {

QString status(MainWindowProbe &p, int row)
{
    return p.cell(row, StatusColumn).toString();
}

QStringList statuses(MainWindowProbe &p)
{
    QStringList all;
    for (int row = 0; row < p.queueModel()->count(); ++row)
        all << status(p, row);
    return all;
}

QPushButton *barButton(MainWindow &w, const char *name)
{
    return w.findChild<QPushButton *>(QLatin1String(name));
}

QString batchLine(MainWindow &w)
{
    return w.findChild<QLabel *>(QStringLiteral("batchLine"))->text();
}

bool waitForBatchEnd(MainWindowProbe &p)
{
    return QTest::qWaitFor([&p] { return !p.batchRunning(); }, 30000);
}

const QString batchQuestion = QStringLiteral("인코딩 중입니다. 중단하고 종료할까요?");

} // namespace

// The bottom bar runs the batch without the progress dialog: what it shows, pausing, stopping,
// and what a start after a stop or an end converts.
class BatchBarTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    void queue(MainWindow &w, const QStringList &names)
    {
        for (const QString &name : names) {
            const QString path = dir.filePath(QStringLiteral("in/") + name);
            QVERIFY(test::writeFileOfSize(path, 1000));
            w.addPath(path);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir().mkpath(dir.filePath("in"));
    }
    void init()
    {
        test::clearSettings();
        setCheckUpdatesAtStart(false);
    }

    void barRunsTheBatch()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        w.show();
        queue(w, {"a.mp4", "b.mp4"});
        ConversionSettings oneAtATime = p.settingsPanel()->settings();
        oneAtATime.concurrent = Concurrency::One;
        p.settingsPanel()->setSettings(oneAtATime);
        p.outputDirEdit()->setText(dir.filePath("out-bar"));
        QPushButton *start = p.startButton();
        QPushButton *pause = barButton(w, "batchPauseButton");
        QPushButton *details = barButton(w, "detailsButton");
        QVERIFY(pause && details);
        QVERIFY(!pause->isVisible());
        QVERIFY(!details->isVisible());

        start->click();
        QTRY_COMPARE(status(p, 0), QString("인코딩"));
        QCOMPARE(start->text(), QString("중지"));
        QVERIFY(start->isEnabled());
        QVERIFY(pause->isVisible());
        QCOMPARE(pause->text(), QString("일시 정지"));
        QVERIFY(details->isVisible());
        QVERIFY2(batchLine(w).startsWith("파일 1/2"), qPrintable(batchLine(w)));

        // The queue's progress column is a bar for the running row only.
        QTableView *table = p.queueView()->table();
        QVERIFY(qobject_cast<ProgressCell *>(table->itemDelegateForColumn(ProgressColumn)));
        QCOMPARE(p.cell(0, ProgressColumn, PercentRole), QVariant(0));
        QVERIFY(!p.cell(1, ProgressColumn, PercentRole).isValid());

        // Closing the dialog changes nothing, and the window's close still asks.
        ProgressDialog *dialog = p.progressDialog();
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        dialog->close();
        QVERIFY(p.batchRunning());
        QCOMPARE(status(p, 0), QString("인코딩"));
        details->click();
        QVERIFY(dialog->isVisible());
        test::SeenBox box;
        test::answerNextMessageBox(QMessageBox::No, &box);
        QVERIFY(!w.close());
        QCOMPARE(box.text, batchQuestion);
        QVERIFY(p.batchRunning());

        // The dialog's keys: Ctrl+P pauses and goes on, Esc only hides it.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(dialog, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(p.session()->isPaused());
        QTest::keyClick(dialog, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(!p.session()->isPaused());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QVERIFY(p.batchRunning());

        // Pause and go on from the bar; the dialog follows.
        auto *dialogPause = dialog->findChild<QPushButton *>("pauseButton");
        pause->click();
        QVERIFY(p.session()->isPaused());
        QCOMPARE(pause->text(), QString("계속"));
        QCOMPARE(dialogPause->text(), QString("계속"));
        pause->click();
        QVERIFY(!p.session()->isPaused());
        QCOMPARE(pause->text(), QString("일시 정지"));

        // "중지": the running file is cancelled, not failed; the other keeps waiting.
        start->click();
        QVERIFY(!p.batchRunning());
        QCOMPARE(statuses(p), (QStringList{"취소됨", "대기"}));
        QCOMPARE(start->text(), QString("인코딩 시작"));
        QVERIFY(!pause->isVisible());
        QVERIFY(batchLine(w).isEmpty());
        QCOMPARE(p.progressBar()->format(), QString("인코딩 취소됨 · 완료 0개"));

        // The next start converts both; the end leaves no stale speed or time, and a minimised
        // window stays minimised.
        ffmpeg.release(0);
        w.showMinimized();
        // Watched, not compared by address: the next session may be made where this one was.
        const QPointer<BatchSession> stopped = p.session();
        start->click();
        QTRY_VERIFY(!stopped); // replaced once ffmpeg is found
        QVERIFY(p.session());
        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(statuses(p), (QStringList{"완료", "완료"}));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 완료"));
        QVERIFY(batchLine(w).isEmpty());
        QCOMPARE(start->text(), QString("인코딩 시작"));
        QVERIFY(w.isMinimized());
        w.showNormal();
        // A done row's bar is full.
        const QRect cell = table->visualRect(table->model()->index(0, ProgressColumn));
        const QImage drawn = table->viewport()->grab().toImage();
        const QRect bar = ProgressCell::barRect(cell);
        for (const QPoint &at : {QPoint(bar.left() + 3, bar.center().y()), bar.center(),
                                 QPoint(bar.right() - 3, bar.center().y())})
            QCOMPARE(drawn.pixelColor(at), table->palette().color(QPalette::Highlight));

        // Nothing is left: a start says so and converts nothing.
        BatchSession *last = p.session();
        test::SeenBox nothing;
        test::answerNextMessageBox(QMessageBox::Ok, &nothing);
        start->click();
        QVERIFY(test::waitForNoModal());
        QVERIFY(nothing.text.startsWith("인코딩할 파일이 남아 있지 않습니다."));
        QCOMPARE(p.session(), last);
        QCOMPARE(statuses(p), (QStringList{"완료", "완료"}));
    }

    // A start takes the waiting, failed and cancelled rows; done and skipped rows stay as they
    // are, also when their outputs are gone.
    void startRunsWhatIsLeft()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        ffmpeg.release(0);
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        queue(w, {"done.mp4", "failed.mp4", "cancelled.mp4", "skipped.mp4", "waiting.mp4"});
        Queue *model = p.queueModel();
        model->setFinished(model->at(0).id, true, {});
        model->setFinished(model->at(1).id, false, QStringLiteral("log"));
        model->setCanceled(model->at(2).id, QStringLiteral("log"));
        model->setStatus(model->at(3).id, QueueStatus::Skipped);
        p.outputDirEdit()->setText(dir.filePath("out-left"));
        p.startBatch();
        QTRY_VERIFY(p.session()); // once ffmpeg is found
        QList<quint64> planned;
        for (const PlannedFile &file : p.session()->files())
            planned << file.id;
        QCOMPARE(planned, (QList<quint64>{model->at(1).id, model->at(2).id, model->at(4).id}));
        QVERIFY(waitForBatchEnd(p));
        QCOMPARE(statuses(p), (QStringList{"완료", "완료", "완료", "건너뜀", "완료"}));
        QCOMPARE(p.progressBar()->format(), QString("인코딩 완료"));
        QVERIFY(!QFileInfo::exists(dir.filePath("out-left/done.mp4")));
        QVERIFY(!QFileInfo::exists(dir.filePath("out-left/skipped.mp4")));
        QVERIFY(QFileInfo::exists(dir.filePath("out-left/waiting.mp4")));
    }
};

TOVANA_TEST_MAIN(BatchBarTest)
#include "tst_batchbar.moc"
