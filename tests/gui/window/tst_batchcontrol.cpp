#include "core/common/dialogfolders.h"
#include "core/engine/batchsession.h"
#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "gui/batch/progressdialog.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/settings/settingspanel.h"
#include "support/core/fixtures.h"
#include "support/core/heldfolderopens.h"
#include "support/core/processes.h"
#include "support/gui/guitest.h"
#include "support/gui/heldffmpeg.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"
#include "support/gui/oneatatime.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tovana;

namespace {

QString status(MainWindowProbe &p, int row)
{
    return p.cell(row, StatusColumn).toString();
}

QList<test::ProcessInfo> standIns()
{
    return test::childProcesses(QCoreApplication::applicationPid(), "ffmpeg");
}

bool allStopped()
{
    const QList<test::ProcessInfo> running = standIns();
    return !running.isEmpty() &&
           std::all_of(running.begin(), running.end(),
                       [](const test::ProcessInfo &i) { return i.state == 'T'; });
}

// Answers the next two boxes in turn; the second is watched only once the first is answered.
struct TwoAnswers {
    test::SeenBox first;
    test::SeenBox second;
    QPointer<QObject> watch;
    bool done = false;

    TwoAnswers(QMessageBox::StandardButton a, QMessageBox::StandardButton b)
    {
        test::answerNextModal([this, a, b](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            first = {box->windowTitle(), box->text(), true};
            watch = test::answerNextMessageBox(b, &second);
            box->button(a)->click();
        });
    }
};

const QString batchQuestion = QStringLiteral("인코딩 중입니다. 중단하고 종료할까요?");
const QString settingsQuestion =
    QStringLiteral("설정이 변경되었습니다.\n다음 실행에도 이 설정으로 시작할까요?");

} // namespace

class BatchControlTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Two files queued and the first one running in the held stand-in.
    void startHeld(MainWindow &w, MainWindowProbe &p)
    {
        w.show();
        for (const char *name : {"a.mp4", "b.mp4"}) {
            const QString path = dir.filePath(QStringLiteral("in/") + name);
            QVERIFY(test::writeFileOfSize(path, 1000));
            w.addPath(path);
        }
        p.outputDirEdit()->setText(
            dir.filePath(QStringLiteral("out-") + QTest::currentTestFunction()));
        p.startBatch();
        QTRY_COMPARE(status(p, 0), QString("인코딩"));
    }

private slots:
    void initTestCase()
    {
        if (!test::processesVisible())
            QSKIP("whether ffmpeg stands still is read from /proc");
        QDir().mkpath(dir.filePath("in"));
    }
    void init()
    {
        test::clearSettings();
        setCheckUpdatesAtStart(false);
        test::startOneAtATime();
    }

    // The dialog's button stops every running ffmpeg and lets it go on; the batch waits.
    void pauseButton()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        startHeld(w, p);
        ProgressDialog *dialog = p.progressDialog();
        auto *pause = dialog->findChild<QPushButton *>("pauseButton");
        QVERIFY(pause && pause->isVisible());
        QCOMPARE(pause->text(), QString("일시 정지"));

        pause->click();
        QVERIFY(p.session()->isPaused());
        QCOMPARE(pause->text(), QString("계속"));
        QCOMPARE(dialog->findChild<QLabel *>("infoLabel")->text(), QString("일시 정지됨"));
        QCOMPARE(p.progressBar()->format(), QString("일시 정지 · 0%"));
        QTRY_VERIFY(allStopped());
        QVERIFY(ffmpeg.releaseWitnessed(0)); // a stopped ffmpeg does not go on
        QVERIFY(allStopped());
        QCOMPARE(status(p, 0), QString("인코딩"));
        QCOMPARE(status(p, 1), QString("대기"));

        pause->click();
        QVERIFY(!p.session()->isPaused());
        QCOMPARE(pause->text(), QString("일시 정지"));
        QVERIFY(p.progressBar()->format().startsWith("인코딩 중 · "));
        QTRY_COMPARE_WITH_TIMEOUT(p.progressBar()->format(), QString("인코딩 완료"), 20000);
        QCOMPARE(status(p, 0), QString("완료"));
        QCOMPARE(status(p, 1), QString("완료"));
        QVERIFY(!pause->isVisible());
    }

    // Closing during a batch asks first: No keeps everything, Yes stops the batch and closes.
    void closeDuringABatch()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        startHeld(w, p);
        // What ffmpeg has written so far.
        const QString partial = p.queueModel()->at(0).partial;
        QVERIFY(test::writeFileOfSize(partial, 4096));

        test::SeenBox box;
        test::answerNextMessageBox(QMessageBox::No, &box);
        QVERIFY(!w.close());
        QCOMPARE(box.text, batchQuestion);
        QVERIFY(w.isVisible());
        QVERIFY(p.batchRunning());
        QCOMPARE(status(p, 0), QString("인코딩"));

        test::SeenBox yes;
        test::answerNextMessageBox(QMessageBox::Yes, &yes);
        QVERIFY(w.close());
        QCOMPARE(yes.text, batchQuestion);
        QVERIFY(!w.isVisible());
        QVERIFY(!p.batchRunning());
        QCOMPARE(status(p, 0), QString("취소됨"));
        QCOMPARE(status(p, 1), QString("대기"));
        QTRY_VERIFY(standIns().isEmpty());
        QVERIFY(!QFileInfo::exists(partial));
    }

    // The batch is asked about before the settings, and stopped only once the window really
    // closes: a Cancel on the settings question leaves it running.
    void settingsQuestionComesSecond()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        ConversionSettings changed = p.settingsPanel()->settings();
        changed.crf = 30;
        p.settingsPanel()->setSettings(changed);
        startHeld(w, p);

        {
            TwoAnswers answers(QMessageBox::Yes, QMessageBox::Cancel);
            QVERIFY(!w.close());
            QCOMPARE(answers.first.text, batchQuestion);
            QCOMPARE(answers.second.text, settingsQuestion);
        }
        QVERIFY(w.isVisible());
        QVERIFY(p.batchRunning());
        QCOMPARE(status(p, 0), QString("인코딩"));

        TwoAnswers answers(QMessageBox::Yes, QMessageBox::No);
        QVERIFY(w.close());
        QCOMPARE(answers.second.text, settingsQuestion);
        QVERIFY(!p.batchRunning());
        QCOMPARE(status(p, 0), QString("취소됨"));
    }

    // A start pressed after a stop while the stopped batch's rest is still planned is kept: the
    // next batch starts once that plan ends. A tree of 100 files runs its first ones while the
    // rest is planned; the rest's output subfolder cannot be listed until the test lets it, so
    // the plan is held where a slow disk would hold it.
    void startAfterAStopWhileTheRestIsPlanned()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        const QString tree = dir.filePath("tree");
        const QString out = dir.filePath("out-restart");
        QVERIFY(QDir().mkpath(tree + "/late") && QDir().mkpath(out + "/late"));
        for (int i = 0; i < 100; ++i) {
            const QString name =
                QStringLiteral("%1r%2.mp4").arg(i < 64 ? "" : "late/").arg(i, 3, 10, QChar('0'));
            QVERIFY(test::writeFileOfSize(tree + "/" + name, 1000));
        }
        rememberIncludeSubfolders(true);
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        w.addPath(tree);
        QTRY_COMPARE_WITH_TIMEOUT(p.queueModel()->count(), 100, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(p.mediaProbe()->pendingCount() == 0, 60000);
        w.findChild<QCheckBox *>("keepTree")->setChecked(true);
        p.outputDirEdit()->setText(out);
        auto held = std::make_unique<test::HeldFolderOpens>(out + "/late");
        QVERIFY2(held->problem().isEmpty(), qPrintable(held->problem()));

        p.startBatch();
        QTRY_COMPARE_WITH_TIMEOUT(status(p, 0), QString("인코딩"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(held->held() > 0, 20000);
        const QPointer<BatchSession> first = p.session();
        p.startButton()->click();
        QTRY_VERIFY(!p.batchRunning());
        QCOMPARE(status(p, 0), QString("취소됨"));
        QCOMPARE(p.startButton()->text(), QString("인코딩 시작"));
        QVERIFY(p.batch()->isStarting());

        p.startButton()->click();
        QCOMPARE(p.session(), first.data()); // nothing starts while the plan is held
        held->release();
        // A batch of its own, from the first row on: the stopped file runs again.
        QTRY_VERIFY_WITH_TIMEOUT(p.batchRunning(), 20000);
        QVERIFY(!first);
        QTRY_COMPARE(status(p, 0), QString("인코딩"));

        p.batch()->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!p.batchRunning() && !p.batch()->isStarting(), 20000);
        held.reset();
        ffmpeg.release(0);
    }

    // Paused is still a batch: closing asks, and Yes ends the stopped ffmpeg as it stands.
    void closeWhilePaused()
    {
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        startHeld(w, p);
        p.session()->pause();
        QTRY_VERIFY(allStopped());

        test::SeenBox box;
        test::answerNextMessageBox(QMessageBox::Yes, &box);
        QVERIFY(w.close());
        QCOMPARE(box.text, batchQuestion);
        QVERIFY(!p.batchRunning());
        QCOMPARE(status(p, 0), QString("취소됨"));
        QTRY_VERIFY(standIns().isEmpty());
    }
};

TOVANA_TEST_MAIN(BatchControlTest)
#include "tst_batchcontrol.moc"
