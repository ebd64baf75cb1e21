/*
 * Runs a real main window against a scripted ffmpeg to check which encoder entries stay selectable
 * and that no test encode outlives the window. Each test writes its script into one shared
 * temporary folder and locates the tools there before building the window, which receives them in
 * its constructor. The window owns the probe, so the tests find it as a child object and wait for
 * its outcomes.
 */
#include "core/engine/encoderprobe.h"
#include "core/media/tools.h"
#include "gui/window/mainwindow.h"
#include "support/core/faketool.h"
#include "support/core/pidfile.h"
#include "support/gui/guitest.h"

#include <QComboBox>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <memory>
#include <signal.h>

using namespace tovana;

namespace {

QComboBox *encoderCombo(MainWindow &w)
{
    return w.findChild<QComboBox *>(QStringLiteral("encoder"));
}

QList<bool> itemsEnabled(MainWindow &w)
{
    // Relies on the combo keeping a QStandardItemModel, QComboBox's default, because the enabled
    // flag is read per item.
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
        // Looked up again on each round, since the probe may not exist yet.
        probe = w.findChild<EncoderProbe *>();
        if (probe && probe->isDone())
            return probe;
        // Keeps the event loop running, so that process results can reach the probe.
        QTest::qWait(10);
    }
    return nullptr;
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
            << test::fakeEncoderFfmpeg({"h264_qsv"}) << QList<bool>{true, false, true, false};
        // The batch start reports a missing ffmpeg itself.
        QTest::newRow("ffmpeg missing") << QByteArray() << QList<bool>{true, true, true, true};
    }
    void windowDisablesFailingItems()
    {
        QFETCH(QByteArray, script);
        QFETCH(QList<bool>, enabled);
        // Both data rows share the folder, so the previous row's tool must go first.
        QFile::remove(tools.filePath("ffmpeg"));
        if (!script.isEmpty())
            QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", script));
        else
            QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg", "exit 0", false));
        toolsInUse = Tools::located(tools.path());
        MainWindow w(toolsInUse);
        w.show();
        // In the QSV row, index 1 ends up disabled, which gives the last check its point:
        // disabling an entry must not move the selection.
        encoderCombo(w)->setCurrentIndex(1);
        QVERIFY(finishedProbe(w));
        QCOMPARE(itemsEnabled(w), enabled);
        QCOMPARE(encoderCombo(w)->currentIndex(), 1); // a stored choice is not changed
    }

    void closingTheWindowStopsRunningProbes()
    {
        const QString pidFile = tools.filePath("pids");
        QFile::remove(pidFile);
        QVERIFY(test::writeFakeTool(tools.path(), "ffmpeg",
                                    test::fakeEncoderFfmpeg({}, {"h264"}, pidFile)));
        toolsInUse = Tools::located(tools.path());
        // QProcess warns when it is destroyed while its process still runs; here that fails the
        // test.
        QTest::failOnWarning(QRegularExpression("QProcess"));
        auto w = std::make_unique<MainWindow>(toolsInUse);
        w->show();
        QTRY_COMPARE(test::recordedPids(pidFile).size(), 3);
        QVERIFY(!w->findChild<EncoderProbe *>()->isDone());
        w.reset();
        // Checked without waiting: the processes must be gone by the time the window's destructor
        // returns.
        for (qint64 pid : test::recordedPids(pidFile))
            QVERIFY(!test::processAlive(pid));
    }
};

TOVANA_TEST_MAIN(EncoderProbeWindowTest)
#include "tst_encoderprobe.moc"
