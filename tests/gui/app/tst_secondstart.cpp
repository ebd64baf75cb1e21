// One Tovana per desktop session, and a kept queue that survives a full disk: the built program
// started as a user starts it, driven from outside by the preloaded window driver (Linux only).
#include "core/queue/storedqueue.h"
#include "core/settings/settingsstore.h"
#include "support/core/fixtures.h"
#include "support/core/smallmount.h"
#include "support/gui/guitest.h"
#include "support/gui/programrun.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tovana;

namespace {

QStringList storedNames()
{
    QStringList names;
    for (const QueueItem &i : readStoredQueue(test::readFile(test::programStore())).items)
        names << i.name;
    return names;
}

QByteArray storeOf(const QStringList &paths)
{
    QList<QByteArray> files;
    for (const QString &path : paths) {
        QueueItem i;
        i.path = path;
        i.status = QueueStatus::Done;
        files << storedFile(i);
    }
    return storedQueueText(files);
}

// Whether a window listens for later starts.
bool windowListens()
{
    QLocalSocket probe;
    probe.connectToServer(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                          "/tovana.socket");
    return probe.waitForConnected(200);
}

} // namespace

class SecondStartTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        if (test::driverPreload().isEmpty())
            QSKIP("the window driver is preloaded on Linux only");
        QVERIFY(test::makeClip(dir.filePath("a.mp4"), 0.5));
        QVERIFY(QFile::copy(dir.filePath("a.mp4"), dir.filePath("b.mp4")));
        QVERIFY(QDir().mkpath(dir.filePath("folder")));
        QVERIFY(QFile::copy(dir.filePath("a.mp4"), dir.filePath("folder/c.mp4")));
    }
    void init() { test::resetProgramState(); }

    // A second start hands its file and folder (named relative to where it was started) to the
    // window already open and ends with 0; the window queues them and keeps them. A third start
    // with nothing to add ends too.
    void secondStartHandsItsFilesOver()
    {
        const QString report = dir.filePath("report.txt");
        QProcess first;
        test::startProgram(first, "report-at:3:" + report, {dir.filePath("a.mp4")});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowListens(), 30000);

        QProcess second;
        test::startProgram(second, {}, {"b.mp4", "folder"}, dir.path());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        const QStringList shown = test::reportedLines(first, report);
        QCOMPARE(shown.mid(0, 3), (QStringList{"대기\ta.mp4", "대기\tb.mp4", "대기\tc.mp4"}));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(storedNames(), (QStringList{"a.mp4", "b.mp4", "c.mp4"}));

        // With the window gone, the next start is the first again and shows the kept queue.
        QProcess again;
        test::startProgram(again, "report:" + report);
        QCOMPARE(test::reportedLines(again, report).mid(0, 3),
                 (QStringList{"대기\ta.mp4", "대기\tb.mp4", "대기\tc.mp4"}));
    }

    // A copy that finds the kept queue taken by one that does not answer says so and opens with
    // the files it was given but without the kept queue, which it leaves as it was.
    void unreachableCopyLeavesTheQueueAlone()
    {
        const QByteArray kept = storeOf({dir.filePath("b.mp4")});
        QVERIFY(test::writeFile(test::programStore(), kept));
        QLockFile held(test::programStore() + ".lock");
        QVERIFY(held.tryLock(0));

        const QString report = dir.filePath("report.txt");
        QProcess program;
        test::startProgram(program, "report:" + report, {dir.filePath("a.mp4")});
        const QStringList shown = test::reportedLines(program, report);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0), "대기\ta.mp4");
        QVERIFY2(shown.at(1).startsWith("status bar: 다른 Tovana가 저장된 대기열을 쓰고 있는데 "
                                        "응답하지 않아, 저장된 대기열 없이 엽니다."),
                 qPrintable(shown.at(1)));
        QCOMPARE(test::readFile(test::programStore()), kept);
    }

    // On a full disk the kept queue stays as it was last written, whole, and the status bar
    // says why the new one could not be: a real tmpfs with room for only part of the new file.
    void fullDiskKeepsTheLastQueue()
    {
        QStringList sources;
        QDir().mkpath(dir.filePath("many"));
        for (int i = 0; i < 50; ++i) {
            sources << dir.filePath(QString("many/%1-a-long-name-so-the-queue-takes-pages.mp4")
                                        .arg(i, 3, 10, QChar('0')));
            QVERIFY(test::writeFileOfSize(sources.last(), 10));
        }
        const QByteArray kept = storeOf(sources);
        QVERIFY(kept.size() > 6000);
        QVERIFY(test::writeFile(dir.filePath("kept.json"), kept));
        const QString mount = dir.filePath("mount");
        QVERIFY(QDir().mkpath(mount));
        const QString report = dir.filePath("report.txt");
        const QString after = dir.filePath("after.json");
        QFile::remove(after);

        // The disk is filled and one page of it freed again: the new queue's first 4 KiB fit.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TOVANA_DRIVER", "report:" + report);
        env.insert("XDG_DATA_HOME", mount + "/data");
        const test::ScriptResult run = test::runOnSmallTmpfs(
            mount, 64,
            "mkdir -p \"$0/data/Tovana\" && cp \"$1\" \"$0/data/Tovana/queue.json\" || exit 1\n"
            "cat /dev/zero > \"$0/fill\" 2>/dev/null; truncate -s -4096 \"$0/fill\" || exit 1\n"
            "LD_PRELOAD=\"$2\" \"$3\" || exit 1\n"
            "cp \"$0/data/Tovana/queue.json\" \"$4\"\n",
            {dir.filePath("kept.json"), test::driverPreload(), TOVANA_EXECUTABLE, after}, env);
        QVERIFY2(run.ended && run.exitCode == 0, run.output.constData());

        QCOMPARE(test::readFile(after), kept);
        const QStringList shown =
            QString::fromUtf8(test::readFile(report)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(shown.size(), 51);
        // The reason is the system's (in the user's language): a full device.
        const QString prefix =
            "status bar: 대기열을 저장할 수 없어 이전에 저장한 대기열을 그대로 둡니다: ";
        QVERIFY2(shown.last().startsWith(prefix), qPrintable(shown.last()));
        QVERIFY2(QStringList({"No space left on device", "장치에 공간이 부족함"})
                     .contains(shown.last().mid(prefix.size())),
                 qPrintable(shown.last()));
    }
};

TOVANA_TEST_MAIN(SecondStartTest)
#include "tst_secondstart.moc"
