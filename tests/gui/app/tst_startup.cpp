/*
 * Checks how the program reacts to its command line, and that Qt's own texts turn Korean. The
 * parsing rules are tried in-process by handing argument lists to parseStartArguments. The
 * terminal answers and exit codes come from the built executable, which runProgram starts as a
 * separate process. The translation check works on the test's own application object, so it
 * depends on what was installed there before it.
 */
#include "gui/app/qttranslations.h"
#include "gui/app/startarguments.h"
#include "support/gui/guitest.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tovana;

namespace {

struct Run {
    // Stays -1 when the program timed out, did not start or crashed, so comparing with a real exit
    // code such as 0, 1 or 2 fails in those cases.
    int exitCode = -1;
    QString out;
    QString err;
};

// The program as a terminal starts it: no display at all, so anything that would need one fails.
Run runProgram(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit the platform the test itself runs on, and a start that
    // needs a display could pass unnoticed.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TOVANA_EXECUTABLE), args);
    Run run;
    // Also false when the executable cannot be started. Then, as after 30 seconds without an end,
    // the caller gets the default Run: -1 and empty texts.
    if (!p.waitForFinished(30000)) {
        p.kill();
        // Waits for the killed process to end, so that p is not destroyed while it still runs.
        p.waitForFinished();
        return run;
    }
    // exitCode() has a meaning just after a normal exit; a crash is reported as -1.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void dispatch_data()
    {
        using Mode = StartRequest::Mode;
        QTest::addColumn<QStringList>("args"); // after the program path
        // The enum travels as int, so the data table needs no metatype for it.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("iconPath");
        QTest::addColumn<QStringList>("queued");
        QTest::newRow("nothing") << QStringList{} << int(Mode::Window) << "" << QStringList{};
        QTest::newRow("files in order")
            << QStringList{"b.mp4", "폴더 이름", "a.mkv"} << int(Mode::Window) << ""
            << QStringList{"b.mp4", "폴더 이름", "a.mkv"};
        QTest::newRow("export with path") << QStringList{"--export-icon", "out.ico"}
                                          << int(Mode::ExportIcon) << "out.ico" << QStringList{};
        // An export request drops the files on both sides of the switch, while the help row below
        // keeps the file that came before it.
        QTest::newRow("export ignores files")
            << QStringList{"a.mp4", "--export-icon", "out.ico", "b.mp4"} << int(Mode::ExportIcon)
            << "out.ico" << QStringList{};
        QTest::newRow("help") << QStringList{"a.mp4", "--help"} << int(Mode::Help) << ""
                              << QStringList{"a.mp4"};
        QTest::newRow("short help") << QStringList{"-h"} << int(Mode::Help) << "" << QStringList{};
        // The unknown option after --version does not turn the request into an error.
        QTest::newRow("version") << QStringList{"--version", "--bogus"} << int(Mode::Version) << ""
                                 << QStringList{};
        QTest::newRow("unknown option")
            << QStringList{"a.mp4", "-v"} << int(Mode::Error) << "" << QStringList{"a.mp4"};
        QTest::newRow("upper-case switch is unknown")
            << QStringList{"--EXPORT-ICON", "x.ico"} << int(Mode::Error) << "" << QStringList{};
        QTest::newRow("export without path")
            << QStringList{"--export-icon"} << int(Mode::Error) << "" << QStringList{};
        QTest::newRow("after -- everything is a path")
            << QStringList{"--", "-v", "--help"} << int(Mode::Window) << ""
            << QStringList{"-v", "--help"};
        // Covers the three shapes of a Qt option: value in the next argument, value after "=", and
        // no value. "fusion" must not end up in the queue as a file, so a.mp4 alone remains.
        QTest::newRow("Qt's options are Qt's")
            << QStringList{"-style", "fusion", "a.mp4", "--platform=offscreen", "-reverse"}
            << int(Mode::Window) << "" << QStringList{"a.mp4"};
        QTest::newRow("Qt's option without its value")
            << QStringList{"-platform"} << int(Mode::Error) << "" << QStringList{};
    }
    void dispatch()
    {
        QFETCH(QStringList, args);
        QFETCH(int, mode);
        QFETCH(QString, iconPath);
        QFETCH(QStringList, queued);
        // The first element stands for the program path, which the parser skips.
        const StartRequest r = parseStartArguments(QStringList{"tovana"} + args);
        QCOMPARE(int(r.mode), mode);
        QCOMPARE(r.iconPath, iconPath);
        // An error row is judged by its message, so its queued column is not compared. The message
        // holds no line break because terminalAnswers expects a single one in the printed text.
        if (r.mode == StartRequest::Mode::Error) {
            QVERIFY(r.error.startsWith("tovana: "));
            QVERIFY(!r.error.contains('\n'));
        } else {
            QCOMPARE(r.paths, queued);
        }
    }

    // Help, version and a wrong option answer in the terminal without any display.
    void terminalAnswers()
    {
        const Run help = runProgram({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith("사용법: tovana"), qPrintable(help.out));
        QVERIFY(help.out.contains("--export-icon"));
        // Qt reports a missing display on stderr, so an empty stderr also shows that none was
        // asked for.
        QVERIFY(help.err.isEmpty());

        const Run version = runProgram({"--version"});
        QCOMPARE(version.exitCode, 0);
        // The whole output is compared, so this text has to change together with the program's
        // version.
        QCOMPARE(version.out, QString("Tovana 1.0.2\n"));

        const Run wrong = runProgram({"clip.mp4", "--bogus"});
        // A wrong option ends with 2, which keeps it apart from a failed export, which ends with
        // 1.
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY(wrong.out.isEmpty());
        QCOMPARE(wrong.err.count('\n'), 1);
        QVERIFY2(wrong.err.startsWith("tovana: ") && wrong.err.contains("--bogus"),
                 qPrintable(wrong.err));
    }

    void exportExitCodes()
    {
        QTemporaryDir dir;
        const QString ico = dir.filePath("tovana.ico");
        QCOMPARE(runProgram({"--export-icon", ico}).exitCode, 0);
        // 86 bytes are the 6-byte header plus five 16-byte directory entries, so a larger file
        // also holds image data. A missing file has size 0 and fails too.
        QVERIFY(QFileInfo(ico).size() > 86);

        // The parent folders do not exist. The export must report that with 1 and leave no file
        // behind.
        const QString unwritable = dir.filePath("no/such/folder/tovana.ico");
        QCOMPARE(runProgram({"--export-icon", unwritable}).exitCode, 1);
        QVERIFY(!QFileInfo::exists(unwritable));
    }

    // Qt's own texts (message box buttons, file dialogs) speak Korean with the rest.
    void qtTextsInKorean()
    {
        // This box comes before the translations are installed and proves that the text starts out
        // English. A second box is needed afterwards because a button gets its text when it is
        // created.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
        QVERIFY(installQtTranslations(*qApp));
        QMessageBox translated;
        translated.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(translated.button(QMessageBox::Cancel)->text(), QStringLiteral("취소"));
        QCOMPARE(translated.button(QMessageBox::Yes)->text(), QStringLiteral("예(&Y)"));
    }
};

TOVANA_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
