#include "core/queue/queuemodel.h"
#include "core/settings/settingsstore.h"
#include "gui/settings/settingspanel.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolButton>

using namespace tovana;

// What the window settles before a batch starts about how its outputs are made and checked.
class StartChecksTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString phone; // a picture stored sideways, with its display rotation

private slots:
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
        s.container = Container::Mp4;
        p.settingsPanel()->setSettings(s);
        p.outputDirEdit()->setText(dir.filePath("out-mp4"));
        QVERIFY(test::runsWithoutModal([&] { p.startBatch(); }));
        QTRY_VERIFY_WITH_TIMEOUT(p.queueModel()->at(0).status == QueueStatus::Done, 60000);
    }

    // The full decode check is an entry of the 환경설정 menu, kept in the application store.
    void fullDecodeCheckIsASetting()
    {
        setFullDecodeCheck(false);
        MainWindow w;
        QAction *entry = nullptr;
        for (QAction *a : w.findChildren<QAction *>()) {
            if (a->text() == QStringLiteral("출력 전체 디코딩 검사"))
                entry = a;
        }
        QVERIFY(entry);
        QVERIFY(entry->isCheckable());
        QVERIFY(!entry->isChecked());
        entry->trigger();
        QVERIFY(fullDecodeCheck());
        MainWindow again;
        for (QAction *a : again.findChildren<QAction *>()) {
            if (a->text() == QStringLiteral("출력 전체 디코딩 검사"))
                QVERIFY(a->isChecked());
        }
        setFullDecodeCheck(false);
    }
};

TOVANA_TEST_MAIN(StartChecksTest)
#include "tst_startchecks.moc"
