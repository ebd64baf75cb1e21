#include "gui/app/startarguments.h"
#include "support/gui/guitest.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace tovana;

class StartupTest : public QObject {
    Q_OBJECT

    static int runProgram(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(TOVANA_EXECUTABLE), args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitCode();
    }

private slots:
    void dispatch_data()
    {
        QTest::addColumn<QStringList>("args"); // after the program path
        QTest::addColumn<bool>("exports");
        QTest::addColumn<QString>("iconPath");
        QTest::addColumn<QStringList>("queued");
        QTest::newRow("export with path")
            << QStringList{"--export-icon", "out.ico"} << true << "out.ico" << QStringList{};
        QTest::newRow("export ignores the rest") << QStringList{"--export-icon", "out.ico", "a.mp4"}
                                                 << true << "out.ico" << QStringList{};
        QTest::newRow("switch alone opens the window")
            << QStringList{"--export-icon"} << false << "" << QStringList{};
        QTest::newRow("switch in the middle is skipped")
            << QStringList{"a.mp4", "--export-icon", "b.mp4"} << false << ""
            << QStringList{"a.mp4", "b.mp4"};
        QTest::newRow("switch last is skipped")
            << QStringList{"a.mp4", "--export-icon"} << false << "" << QStringList{"a.mp4"};
        QTest::newRow("upper-case switch is not export")
            << QStringList{"--EXPORT-ICON", "x.ico"} << false << "" << QStringList{"x.ico"};
        QTest::newRow("dash arguments skipped")
            << QStringList{"-v", "clip.mkv", "--", "폴더 이름"} << false << ""
            << QStringList{"clip.mkv", "폴더 이름"};
        QTest::newRow("nothing") << QStringList{} << false << "" << QStringList{};
    }
    void dispatch()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, exports);
        QFETCH(QString, iconPath);
        QFETCH(QStringList, queued);
        const StartRequest r = parseStartArguments(QStringList{"tovana"} + args);
        QCOMPARE(r.exportIcon, exports);
        QCOMPARE(r.iconPath, iconPath);
        QCOMPARE(r.paths, queued);
    }

    void exportExitCodes()
    {
        QTemporaryDir dir;
        const QString ico = dir.filePath("tovana.ico");
        QCOMPARE(runProgram({"--export-icon", ico}), 0);
        QVERIFY(QFileInfo(ico).size() > 86);

        const QString unwritable = dir.filePath("no/such/folder/tovana.ico");
        QCOMPARE(runProgram({"--export-icon", unwritable}), 1);
        QVERIFY(!QFileInfo::exists(unwritable));
    }
};

TOVANA_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
