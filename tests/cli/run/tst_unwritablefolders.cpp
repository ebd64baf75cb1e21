#include "support/cli/clirun.h"
#include "support/core/fixtures.h"
#include "support/core/sandbox.h"

#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

using namespace tovana;

// A place no file can be written names the real reason, for -o and for --same-folder, before
// anything runs. A read-only mount is made for tovana-cli alone (a mount namespace of its own;
// an unprivileged user maps itself to root there), so the refusal is real for root too.
class UnwritableFoldersTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // tovana-cli run with `readOnly` mounted read-only.
    test::CliResult runWithReadOnly(const QString &readOnly, const QStringList &args)
    {
        QStringList unshare{"--mount", "--propagation", "private"};
        if (::geteuid() != 0)
            unshare.prepend("--map-root-user"), unshare.prepend("--user");
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start("unshare", unshare +
                               QStringList{"/bin/sh", "-c",
                                           "mount --bind \"$0\" \"$0\" && mount -o "
                                           "remount,bind,ro \"$0\" && exec \"$@\"",
                                           readOnly, test::cliExecutable()} +
                               args);
        test::CliResult r;
        r.ended = p.waitForFinished(60000);
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath("ro")));
        QVERIFY(test::makeClip(dir.filePath("ro/clip.mp4"), 0.3));
        QVERIFY(test::makeClip(dir.filePath("rw.mp4"), 0.3));
    }

    void readOnly_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString ro = QDir(dir.filePath("ro")).absolutePath();
        QTest::newRow("output folder to make")
            << QStringList{"-o", "ro/out", "rw.mp4"}
            << "출력 폴더를 만들 수 없습니다.\n" + ro + "/out\n읽기 전용 위치입니다.";
        QTest::newRow("output folder to write in")
            << QStringList{"-o", "ro", "rw.mp4"}
            << "출력 폴더에 파일을 쓸 수 없습니다.\n" + ro + "\n읽기 전용 위치입니다.";
        QTest::newRow("same folder, one source of two")
            << QStringList{"--same-folder", "rw.mp4", "ro/clip.mp4"}
            << "출력 폴더에 파일을 쓸 수 없습니다.\n" + ro + "\n읽기 전용 위치입니다.";
    }
    void readOnly()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const auto r = runWithReadOnly(dir.filePath("ro"), args);
        QVERIFY(r.ended);
        QVERIFY2(r.exitCode == 2, qPrintable(r.errText()));
        QVERIFY2(r.errText().startsWith("tovana-cli: " + message), qPrintable(r.errText()));
        QCOMPARE(r.out, QByteArray()); // nothing started
        QVERIFY(!QFileInfo::exists(dir.filePath("rw.mp4").replace(".mp4", "_enc.mp4")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"rw.mp4"}));
    }

    // A writable one runs as before: the check leaves nothing behind.
    void writableSameFolder()
    {
        const auto r = test::runCli({"--same-folder", "rw.mp4"}, dir.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.errText() + r.outText()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"rw.mp4", "rw_enc.mp4"}));
    }
};

TOVANA_CORE_TEST_MAIN(UnwritableFoldersTest)
#include "tst_unwritablefolders.moc"
