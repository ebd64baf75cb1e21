#include "core/engine/encoderprobe.h"
#include "core/media/tools.h"
#include "gui/window/mainwindow.h"
#include "support/core/faketool.h"
#include "support/gui/guitest.h"

#include <QComboBox>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <memory>
#include <signal.h>

using namespace tovana;

namespace {

// A stand-in ffmpeg: the encoders named in `working` encode, those in `hanging` never finish
// (each records its process id first), every other one fails as a missing GPU does.
QByteArray fakeFfmpeg(const QStringList &working, const QStringList &hanging = {},
                      const QString &pidFile = {})
{
    QByteArray script = "case \"$*\" in\n";
    for (const QString &name : working)
        script += "  *" + name.toLatin1() + "*) exit 0 ;;\n";
    for (const QString &name : hanging)
        script += "  *" + name.toLatin1() + "*) echo $$ >> '" + pidFile.toLocal8Bit() +
                  "'; exec sleep 30 ;;\n";
    return script + "esac\necho 'Cannot load libcuda.so.1' >&2\nexit 1";
}

QComboBox *encoderCombo(MainWindow &w)
{
    return w.findChild<QComboBox *>(QStringLiteral("encoder"));
}

QList<bool> itemsEnabled(MainWindow &w)
{
    auto *model = qobject_cast<QStandardItemModel *>(encoderCombo(w)->model());
    QList<bool> enabled;
    for (int row = 0; row < model->rowCount(); ++row)
        enabled << model->item(row)->isEnabled();
    return enabled;
}

// The window's probe once it has all its outcomes.
EncoderProbe *finishedProbe(MainWindow &w, int timeoutMs = 15000)
{
    EncoderProbe *probe = nullptr;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        probe = w.findChild<EncoderProbe *>();
        if (probe && probe->isDone())
            return probe;
        QTest::qWait(10);
    }
    return nullptr;
}

QList<qint64> recordedPids(const QString &pidFile)
{
    QFile f(pidFile);
    QList<qint64> pids;
    if (!f.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            pids << line.trimmed().toLongLong();
    }
    return pids;
}

bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

} // namespace

// The window's side of the hardware encoder check: what the encoder choice offers, and that the
// test encodes end with the window.
class EncoderProbeWindowTest : public QObject {
    Q_OBJECT
    Tools toolsInUse = Tools::located(); // the ffmpeg and ffprobe of the windows the test makes
    QTemporaryDir tools;

private slots:
    void init() { test::clearSettings(); }
    void cleanup() { toolsInUse = Tools::located(); }

    void windowDisablesFailingItems_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("only QSV encodes")
            << fakeFfmpeg({"h264_qsv"}) << QList<bool>{true, false, true, false};
        // The batch start reports a missing ffmpeg itself.
        QTest::newRow("ffmpeg missing") << QByteArray() << QList<bool>{true, true, true, true};
    }
    void windowDisablesFailingItems()
    {
        QFETCH(QByteArray, script);
        QFETCH(QList<bool>, enabled);
        QFile::remove(tools.filePath("ffmpeg"));
        if (!script.isEmpty())
            QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", script));
        else
            QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", "exit 0", false));
        toolsInUse = Tools::located(tools.path());
        MainWindow w(toolsInUse);
        w.show();
        encoderCombo(w)->setCurrentIndex(1);
        QVERIFY(finishedProbe(w));
        QCOMPARE(itemsEnabled(w), enabled);
        QCOMPARE(encoderCombo(w)->currentIndex(), 1); // a stored choice is not changed
    }

    void closingTheWindowStopsRunningProbes()
    {
        const QString pidFile = tools.filePath("pids");
        QFile::remove(pidFile);
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", fakeFfmpeg({}, {"h264"}, pidFile)));
        toolsInUse = Tools::located(tools.path());
        QTest::failOnWarning(QRegularExpression("QProcess"));
        auto w = std::make_unique<MainWindow>(toolsInUse);
        w->show();
        QTRY_COMPARE(recordedPids(pidFile).size(), 3);
        QVERIFY(!w->findChild<EncoderProbe *>()->isDone());
        w.reset();
        for (qint64 pid : recordedPids(pidFile))
            QVERIFY(!processAlive(pid));
    }
};

TOVANA_TEST_MAIN(EncoderProbeWindowTest)
#include "tst_encoderprobe.moc"
