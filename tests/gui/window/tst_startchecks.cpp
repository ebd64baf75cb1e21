#include "core/queue/queue.h"
#include "core/settings/settingsstore.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/settings/settingspanel.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/heldffmpeg.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>

using namespace tovana;

// What the window settles before a batch starts about how its outputs are made and checked.
class StartChecksTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString phone; // a picture stored sideways, with its display rotation

private slots:
    // Each case starts without the queue an earlier one kept: its done rows would not run again.
    void init() { test::clearStoredQueue(); }
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString plain = dir.filePath("plain.mp4");
        QVERIFY(test::makeClip(plain, 1.0));
        phone = dir.filePath("phone.mp4");
        QVERIFY(
            test::runFfmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", phone}));
    }

    // A copy into MKV would lose the rotation: the window says so and names MP4 and MOV before
    // anything starts, and starts only when told to encode instead.
    void copyThatBecomesAnEncodeIsAskedAbout()
    {
        MainWindow w;
        MainWindowProbe p(w);
        w.addPath(phone);
        QTRY_VERIFY_WITH_TIMEOUT(p.queueModel()->at(0).probe == ProbeState::Probed, 20000);
        ConversionSettings s = p.settingsPanel()->settings();
        s.container = Container::Mkv;
        s.vcodec = VideoCodec::Copy;
        p.settingsPanel()->setSettings(s);
        p.outputDirEdit()->setText(dir.filePath("out"));

        QString details;
        QPointer<QObject> watch = test::answerNextModal([&details](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            details = box->informativeText();
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == QStringLiteral("취소"))
                    b->click();
            }
        });
        p.startBatch();
        QTRY_VERIFY_WITH_TIMEOUT(!watch, 20000);
        QVERIFY2(
            details.startsWith("phone.mp4: 영상 복사 불가: MKV에는 회전 정보를 담을 수 없어") &&
                details.contains("MP4나 MOV로 고르면 그대로 복사합니다"),
            qPrintable(details));
        QVERIFY(!p.session());
        QCOMPARE(p.queueModel()->at(0).status, QueueStatus::Waiting);

        watch = test::answerNextMessageBox(QStringLiteral("다시 인코딩하고 시작"));
        p.startBatch();
        QTRY_VERIFY_WITH_TIMEOUT(!watch, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(p.queueModel()->at(0).status == QueueStatus::Done, 60000);
        QVERIFY(QFileInfo(dir.filePath("out/phone.mkv")).size() > 0);

        // Into MP4 the copy keeps the rotation: nothing to ask.
        MainWindow again;
        MainWindowProbe q(again);
        again.addPath(phone);
        QTRY_VERIFY_WITH_TIMEOUT(q.queueModel()->at(0).probe == ProbeState::Probed, 20000);
        s.container = Container::Mp4;
        q.settingsPanel()->setSettings(s);
        q.outputDirEdit()->setText(dir.filePath("out-mp4"));
        QVERIFY(test::runsWithoutModalUntil([&] { q.startBatch(); }, [&] { return q.session(); }));
        QTRY_VERIFY_WITH_TIMEOUT(q.queueModel()->at(0).status == QueueStatus::Done, 60000);
    }

    // The full decode check kept in the application store (shown in "환경설정") is what the
    // window's batches do: a stand-in ffmpeg that cannot decode fails the file only with it on.
    void fullDecodeCheckReachesTheBatch_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("status");
        QTest::newRow("quick") << false << "완료";
        QTest::newRow("full") << true << "실패";
    }
    void fullDecodeCheckReachesTheBatch()
    {
        QFETCH(bool, full);
        QFETCH(QString, status);
        setFullDecodeCheck(full);
        test::HeldFfmpeg ffmpeg;
        QVERIFY(ffmpeg.isValid());
        MainWindow w(ffmpeg.tools());
        MainWindowProbe p(w);
        w.addPath(dir.filePath("plain.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(p.queueModel()->at(0).probe == ProbeState::Probed, 20000);
        p.outputDirEdit()->setText(dir.filePath(QStringLiteral("out-%1").arg(full)));
        p.startBatch();
        QTRY_VERIFY_WITH_TIMEOUT(p.session(), 20000);
        ffmpeg.release(0);
        QTRY_COMPARE_WITH_TIMEOUT(p.cell(0, StatusColumn).toString(), status, 30000);
        if (full)
            QCOMPARE(p.cell(0, StatusColumn, FailureLogRole).toString().section('\n', -1),
                     "출력 검사 실패: 디코딩 오류: ffmpeg가 끝까지 읽지 못했습니다");
        setFullDecodeCheck(false);
    }
};

TOVANA_TEST_MAIN(StartChecksTest)
#include "tst_startchecks.moc"
