#include "core/common/dialogfolders.h"
#include "core/queue/queue.h"
#include "gui/batch/batchcontroller.h"
#include "gui/batch/reportdialog.h"
#include "gui/queue/queuetablemodel.h"
#include "gui/settings/settingspanel.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"
#include "support/gui/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace tovana;

namespace {

// Answers the next folder dialog: sets "하위 폴더 포함" and picks `folder`.
void pickFolder(const QString &folder, bool subfolders)
{
    test::answerNextModal([=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *box = dialog ? dialog->findChild<QCheckBox *>("includeSubfolders") : nullptr;
        auto *edit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
        if (!box || !edit) {
            modal->close();
            return;
        }
        box->setChecked(subfolders);
        dialog->setDirectory(QFileInfo(folder).path());
        edit->setText(folder);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

QStringList rowNames(MainWindowProbe &p)
{
    QStringList names;
    for (int row = 0; row < p.queueModel()->count(); ++row)
        names << p.queueModel()->at(row).name;
    return names;
}

} // namespace

class LibraryWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // "하위 폴더 포함" is remembered and brings the tree; the batch writes it below the output
    // folder, and "결과 보기" shows what each file became, with its chart and CSV.
    void treeToReport()
    {
        test::clearSettings();
        const QString tree = dir.filePath("사진첩");
        for (const char *folder : {"2024/여름", ".thumbnails"})
            QVERIFY(QDir().mkpath(tree + "/" + QString::fromUtf8(folder)));
        QVERIFY(test::makeClip(tree + "/a.mp4", 1.0));
        QVERIFY(test::makeClip(tree + "/2024/여름/b.mkv", 1.0));
        QVERIFY(test::makeClip(tree + "/.thumbnails/c.mp4", 1.0));
        MainWindow w;
        MainWindowProbe p(w);
        pickFolder(tree, true);
        p.addFolder();
        QVERIFY(test::waitForNoModal());
        // Read in the background: the rows come once the tree is read.
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(p), (QStringList{"a.mp4", "b.mkv"}), 10000);
        QVERIFY(includeSubfolders());
        // The next folder dialog opens with the box as it was left; unticked, a folder's own files.
        pickFolder(tree + "/2024", false);
        p.addFolder();
        QVERIFY(test::waitForNoModal());
        QVERIFY(!includeSubfolders());
        QCOMPARE(p.queueModel()->count(), 2);

        auto *keepTree = w.findChild<QCheckBox *>("keepTree");
        QVERIFY(keepTree && keepTree->isChecked());
        auto *report = w.findChild<QPushButton *>("reportButton");
        QVERIFY(report && report->isHidden());
        const QString out = dir.filePath("out");
        p.outputDirEdit()->setText(out);
        QTest::mouseClick(p.startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!report->isHidden(), 60000);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(p.queueModel()->at(row).status, QueueStatus::Done);
        QVERIFY(QFileInfo::exists(out + "/a.mp4"));
        QVERIFY(QFileInfo::exists(out + "/2024/여름/b.mp4"));

        QPointer<ReportDialog> shown;
        test::answerNextModal([&](QWidget *modal) { shown = qobject_cast<ReportDialog *>(modal); });
        QTest::mouseClick(report, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shown, 10000);
        auto *table = shown->findChild<QTableWidget *>("reportTable");
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("b.mkv"));
        QCOMPARE(table->item(1, 6)->text(), QStringLiteral("완료"));
        QVERIFY(shown->findChild<QLabel *>("reportSummary")->text().contains("2개 변환"));
        // The chart stands the file that saved most first.
        auto *chart = shown->findChild<SizeChart *>("sizeChart");
        QCOMPARE(chart->order().size(), 2);
        const qint64 savedA = QFileInfo(tree + "/a.mp4").size() - QFileInfo(out + "/a.mp4").size();
        const qint64 savedB = QFileInfo(tree + "/2024/여름/b.mkv").size() -
                              QFileInfo(out + "/2024/여름/b.mp4").size();
        QCOMPARE(chart->order().first(), savedA >= savedB ? 0 : 1);
        QVERIFY(!chart->grab().isNull());

        // "CSV로 저장" writes the same table; a name without its type gets ".csv".
        test::answerNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            auto *edit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
            if (!edit) {
                modal->close();
                return;
            }
            dialog->setDirectory(dir.path());
            edit->setText(dir.filePath("결과"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(shown->findChild<QPushButton *>("saveCsv"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath("결과.csv")), 10000);
        QFile csv(dir.filePath("결과.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(2).contains("b.mkv"));
        shown->close();
    }

    // A long tree goes into the queue a part a turn, in tree order. A file added meanwhile that
    // is among the parts still to come is not queued twice, "모두 제거" meanwhile takes those
    // parts too, and a start meanwhile puts them in first, so the batch holds the whole tree.
    void longTreeInParts()
    {
        test::clearSettings();
        rememberIncludeSubfolders(true);
        const QString tree = dir.filePath("긴 목록");
        QStringList names;
        for (const char *sub : {"1", "2"}) {
            QVERIFY(QDir().mkpath(tree + "/" + sub));
            for (int i = 0; i < 2500; ++i) {
                names << QString("%1.mp4").arg(i, 4, 10, QLatin1Char('0'));
                QVERIFY(test::writeFileOfSize(tree + "/" + sub + "/" + names.last(), 0));
            }
        }
        const QString lastFile = tree + "/2/2499.mp4";
        for (const bool clear : {false, true}) {
            MainWindow w(Tools::located(), MainWindow::KeptQueue::NotKept);
            MainWindowProbe p(w);
            Queue *queue = p.queueModel();
            int parts = 0;
            int rowsAtFirstPart = 0;
            connect(queue, &Queue::added, &w, [&] {
                if (++parts > 1)
                    return;
                rowsAtFirstPart = queue->count();
                // Before the next part: the last file alone, or clearing.
                QTimer::singleShot(0, &w, [&] {
                    if (clear)
                        p.clearQueue();
                    else
                        w.addPath(lastFile);
                });
            });
            w.addPath(tree);
            if (clear) {
                QTRY_VERIFY_WITH_TIMEOUT(parts > 0, 20000);
                QTRY_COMPARE(queue->count(), 0);
                QTest::qWait(200);
                QCOMPARE(queue->count(), 0);
                continue;
            }
            QTRY_COMPARE_WITH_TIMEOUT(queue->count(), int(names.size()), 20000);
            QVERIFY2(rowsAtFirstPart < names.size(), "the tree went in at once");
            QVERIFY(parts > 1);
            QCOMPARE(rowNames(p), names);
            QCOMPARE(queue->at(queue->count() - 1).path, lastFile);
        }
        {
            MainWindow w(Tools::located(), MainWindow::KeptQueue::NotKept);
            MainWindowProbe p(w);
            Queue *queue = p.queueModel();
            int rowsAtStart = -1;
            int rowsAfterStart = -1;
            connect(queue, &Queue::added, &w, [&] {
                if (rowsAtStart >= 0)
                    return;
                rowsAtStart = queue->count();
                QTimer::singleShot(0, &w, [&] {
                    p.startBatch();
                    rowsAfterStart = queue->count();
                });
            });
            w.addPath(tree);
            QTRY_VERIFY_WITH_TIMEOUT(rowsAfterStart >= 0, 20000);
            QVERIFY2(rowsAtStart < names.size(), "the tree went in at once");
            QCOMPARE(rowsAfterStart, int(names.size()));
            QCOMPARE(rowNames(p), names);
            // The empty files fail or are cancelled; whatever box the start brings up is closed.
            const auto ended = [&] {
                if (QWidget *box = QApplication::activeModalWidget())
                    box->close();
                if (p.batchRunning())
                    p.session()->cancel();
                return !p.batchRunning() && !p.batch()->isStarting();
            };
            QTRY_VERIFY_WITH_TIMEOUT(ended(), 30000);
        }
    }

    // The target size is a third rate mode beside quality and bit rate, and the library options
    // go in and out of the panel with the settings.

    void panelOptions()
    {
        MainWindow w;
        MainWindowProbe p(w);
        SettingsPanel *panel = p.settingsPanel();
        ConversionSettings s;
        s.rateMode = RateMode::TargetSize;
        s.targetSize = QStringLiteral("24MiB");
        s.skipIfTarget = s.keepIfSmaller = s.trashSource = true;
        panel->setSettings(s);
        QVERIFY(panel->findChild<QRadioButton *>("modeTargetSize")->isChecked());
        QVERIFY(!panel->findChild<QRadioButton *>("modeBitrate")->isChecked());
        QVERIFY(panel->findChild<QLineEdit *>("targetSize")->isEnabled());
        QVERIFY(!panel->findChild<QLineEdit *>("vbitrate")->isEnabled());
        QVERIFY(panel->settings() == s);
        panel->findChild<QCheckBox *>("keepIfSmaller")->click();
        QVERIFY(!panel->settings().keepIfSmaller && panel->settings().trashSource);
        panel->findChild<QRadioButton *>("modeQuality")->click();
        QCOMPARE(panel->settings().rateMode, RateMode::Quality);
        QVERIFY(!panel->findChild<QLineEdit *>("targetSize")->isEnabled());
    }
};

TOVANA_TEST_MAIN(LibraryWindowTest)
#include "tst_librarywindow.moc"
