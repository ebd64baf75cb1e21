// The built program killed in the middle of a batch and started again, driven from outside by
// the preloaded window driver (Linux only).
#include "core/queue/storedqueue.h"
#include "core/settings/settingsstore.h"
#include "core/settings/snapshot.h"
#include "support/core/fixtures.h"
#include "support/core/processes.h"
#include "support/gui/guitest.h"
#include "support/gui/programrun.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tovana;

namespace {

QList<QueueItem> storedItems()
{
    QFile f(test::programStore());
    return f.open(QIODevice::ReadOnly) ? readStoredQueue(f.readAll()).items : QList<QueueItem>{};
}

// Starts the program again and returns what its window shows.
QStringList shownAfterRestart(const QString &reportPath)
{
    QFile::remove(reportPath);
    QProcess program;
    test::startProgram(program, "report:" + reportPath);
    return test::reportedLines(program, reportPath);
}

} // namespace

class CrashRestartTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        if (test::driverPreload().isEmpty())
            QSKIP("the window driver is preloaded on Linux only");
    }
    void init() { test::resetProgramState(); }

    void killedDuringABatch()
    {
        const QString a = dir.filePath("a.mp4");
        const QString b = dir.filePath("b.mp4");
        QVERIFY(test::makeClip(a, 8.0));
        QVERIFY(test::makeClip(b, 1.0));
        // Large frames, so the first file is still being written when the program goes.
        ConversionSettings slow;
        slow.resolution = Resolution::Custom;
        slow.resW = "1920";
        slow.resH = "1080";
        storeLastSettings(snapshotToJson(toSnapshot(slow)));
        const QString out = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        QDir(out).removeRecursively();

        QProcess program;
        test::startProgram(program, "start", {a, b});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!storedItems().isEmpty() &&
                                     storedItems().first().status == QueueStatus::Running,
                                 30000);
        const QString partial = storedItems().first().partial;
        QTRY_VERIFY(QFileInfo(partial).size() > 0);
        const QList<test::ProcessInfo> encoders =
            test::childProcesses(program.processId(), "ffmpeg");
        QVERIFY(!encoders.isEmpty());

        program.kill(); // SIGKILL: no chance to clean up
        QVERIFY(program.waitForFinished());
        // ffmpeg went with it instead of writing on unseen.
        for (const test::ProcessInfo &e : encoders)
            QTRY_VERIFY_WITH_TIMEOUT(
                !test::processInfo(e.pid) || test::processInfo(e.pid)->state == 'Z', 10000);
        QVERIFY(QFileInfo::exists(partial)); // half-written
        QVERIFY(!QFileInfo::exists(out + "/a.mp4"));

        QFile::remove(b); // gone meanwhile
        const QStringList shown = shownAfterRestart(dir.filePath("report.txt"));
        QCOMPARE(shown, (QStringList{"대기\ta.mp4",
                                     "status bar: 원본 파일이 없어진 1개를 대기열에서 뺐습니다."}));
        QVERIFY(!QFileInfo::exists(partial));
        // Its private folder went with it.
        QVERIFY(
            QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        // Kept as shown: started once more, the queue is the same.
        QCOMPARE(shownAfterRestart(dir.filePath("report.txt")),
                 (QStringList{"대기\ta.mp4", "status bar: "}));
    }

    void damagedStoreStartsEmpty()
    {
        QDir().mkpath(QFileInfo(test::programStore()).path());
        QFile f(test::programStore());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"version\":1,\"files\":[");
        f.close();
        const QStringList shown = shownAfterRestart(dir.filePath("report.txt"));
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(
                     "status bar: 저장된 대기열을 읽을 수 없어 빈 대기열로 시작합니다. 읽지 못한 "
                     "파일은 "),
                 qPrintable(shown.first()));
        const QStringList aside = QDir(QFileInfo(test::programStore()).path())
                                      .entryList({"queue.damaged-*.json"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
    }
};

TOVANA_TEST_MAIN(CrashRestartTest)
#include "tst_crashrestart.moc"
