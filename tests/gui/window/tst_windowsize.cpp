/*
 * Checks that the main window opens at a size a small laptop screen can hold, and that its parts
 * stay usable there. One table-driven test covers the size arithmetic by itself; the others build
 * real windows on a simulated screen. That screen comes from main(), which writes its description
 * and sets the environment before the application object exists. The window tests then clear the
 * stored settings before building a window, so that an earlier test's split does not shape the
 * layout.
 */
#include "core/settings/settingsstore.h"
#include "gui/queue/queueview.h"
#include "gui/settings/settingspanel.h"
#include "gui/window/windowsize.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>

using namespace tovana;

// The window on a small laptop screen: 1366x768 less a 32-pixel panel, at 150 % scaling, which
// leaves 910x490 logical pixels.
class WindowSizeTest : public QObject {
    Q_OBJECT

private slots:
    void fitted_data()
    {
        // The expected sizes leave 24 pixels of width and 48 of height free, and do not exceed the
        // preferred 1160x780. For 910x490 that gives 910 - 24 = 886 and 490 - 48 = 442.
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("large screen keeps the preferred size")
            << QSize(1920, 1040) << QSize(1160, 780);
        QTest::newRow("1366x768 less a panel") << QSize(1366, 736) << QSize(1160, 688);
        QTest::newRow("same at 150 %") << QSize(910, 490) << QSize(886, 442);
        // The smallest screen that still gives the full preferred size: 1184 - 24 = 1160 and 828 -
        // 48 = 780.
        QTest::newRow("just enough") << QSize(1184, 828) << QSize(1160, 780);
        // Taking the margins off 10x10 would give -14 and -38, so the result is held at one pixel
        // each way.
        QTest::newRow("degenerate") << QSize(10, 10) << QSize(1, 1);
    }
    void fitted()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, size);
        QCOMPARE(fittedWindowSize(QSize(1160, 780), available), size);
    }

    void fitsTheLaptop()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // A precondition for the rest: if the simulated screen was not picked up, the test stops
        // here instead of failing later on a puzzling window size.
        QCOMPARE(available.size(), QSize(910, 490));
        test::clearSettings();
        MainWindow w;
        MainWindowProbe p(w);
        const QSize expected = fittedWindowSize(preferredWindowSize, available.size());
        QCOMPARE(w.size(), expected);
        // The layout's smallest height fits, so showing the window does not grow it.
        QVERIFY2(w.minimumSizeHint().height() <= expected.height(),
                 qPrintable(QString::number(w.minimumSizeHint().height())));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), expected);
        // The button's own position is relative to its parent, so it is mapped to window
        // coordinates before being compared with the window's rectangle.
        const QRect start(p.startButton()->mapTo(&w, QPoint(0, 0)), p.startButton()->size());
        QVERIFY2(w.rect().contains(start), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                          .arg(start.x())
                                                          .arg(start.y())
                                                          .arg(start.width())
                                                          .arg(start.height())));
        // The rectangle check is geometry alone, which a hidden button could pass too.
        QVERIFY(p.startButton()->isVisible());
        // Queue and panel both keep a usable height.
        QVERIFY(p.queueView()->height() >= 120);
        QVERIFY(p.settingsPanel()->height() >= 150);
    }

    // Stacked, eight queue rows and the settings' usable height do not fit here: the two stand
    // side by side, and the queue shows at least eight whole rows with the settings at full
    // height beside it. A split kept from a stacked window does not turn them back.
    void eightRowsOnTheLaptop_data()
    {
        QTest::addColumn<bool>("keptStacked");
        QTest::newRow("first start") << false;
        QTest::newRow("split kept from a stacked window") << true;
    }
    void eightRowsOnTheLaptop()
    {
        QFETCH(bool, keptStacked);
        test::clearSettings();
        if (keptStacked) {
            QSplitter stacked(Qt::Vertical);
            stacked.addWidget(new QWidget);
            stacked.addWidget(new QWidget);
            stacked.setSizes({600, 200});
            // A splitter's saved state carries its orientation as well as its sizes, so restoring
            // this one unchanged would stack the two parts again.
            storeWindowSplit(stacked.saveState());
        }
        QTemporaryDir dir;
        MainWindow w;
        // Twelve rows, four more than required, so the count below is limited by the space and not
        // by the queue's length.
        for (int i = 0; i < 12; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.mp4").arg(i));
            QVERIFY(test::writeFileOfSize(path, 1));
            w.addPath(path);
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.findChild<QSplitter *>(QStringLiteral("queueSettingsSplit"))->orientation(),
                 Qt::Horizontal);
        auto *table = w.findChild<QueueView *>()->table();
        int whole = 0;
        for (int row = 0; row < 12; ++row) {
            const QRect r = table->visualRect(table->model()->index(row, 0));
            // A row cut off at the viewport's edge does not count, since its whole rectangle has
            // to lie inside.
            whole += table->viewport()->rect().contains(r) ? 1 : 0;
        }
        QVERIFY2(whole >= 8, qPrintable(QStringLiteral("%1 rows in %2 pixels")
                                            .arg(whole)
                                            .arg(table->viewport()->height())));
        auto *panel = w.findChild<SettingsPanel *>();
        QVERIFY(panel->height() >= 150);
        QVERIFY2(panel->width() >= 300, qPrintable(QString::number(panel->width())));
    }
};

int main(int argc, char **argv)
{
    tovana::test::prepareSandbox(argv[0]);
    const QString config = QDir::tempPath() + QStringLiteral("/laptop-screen.json");
    QFile file(config);
    // The size is given in physical pixels that divide evenly by 1.5: 1365 / 1.5 = 910 and 735 /
    // 1.5 = 490. With 1366 and 736 the logical size would not be whole. A file that cannot be
    // opened or written ends the program before a test runs.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1365,"height":735}]})") < 0)
        return 1;
    file.close();
    // Both variables are read while the application object is being constructed, so setting them
    // after it would have no effect. The file is closed by then, so its content is complete on
    // disk.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    WindowSizeTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windowsize.moc"
