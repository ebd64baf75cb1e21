/*
 * Measures the laid-out main window on a simulated screen of fixed size, so the result doesn't
 * depend on the machine. The entry point describes the screen in a JSON file and names it in
 * QT_QPA_PLATFORM before the QApplication is created, since Qt picks its platform plugin at that
 * moment. The test confirms the screen first, then counts table rows and looks at the scroll range
 * of the first settings page.
 */
#include "gui/settings/settingspanel.h"
#include "support/core/fixtures.h"
#include "support/gui/guitest.h"
#include "support/gui/mainwindowprobe.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

using namespace tovana;

// The window on a 1920x1080 screen (less a 40-pixel panel): the queue shows at least eight rows
// and the first settings tab fits whole, before the user drags anything.
class FullHdTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void rowsAndFirstTab()
    {
        // Without this check, a screen description that was not picked up would let the sizes
        // below be measured on some other screen.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1920, 1040));
        test::clearSettings();
        MainWindow w;
        MainWindowProbe p(w);
        for (int i = 0; i < 12; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.mp4").arg(i));
            QVERIFY(test::writeFileOfSize(path, 1));
            w.addPath(path);
        }
        w.show();
        // Geometry is only final once the window has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView *table = p.queueView()->table();
        int whole = 0;
        for (int row = 0; row < 12; ++row) {
            const QRect r = table->visualRect(table->model()->index(row, 0));
            // Only rows lying wholly inside the viewport count; one cut off at the bottom edge
            // adds 0. Twelve rows are queued so that eight can be reached with some to spare.
            whole += table->viewport()->rect().contains(r) ? 1 : 0;
        }
        QVERIFY2(whole >= 8, qPrintable(QStringLiteral("%1 rows in %2 pixels")
                                            .arg(whole)
                                            .arg(table->viewport()->height())));
        SettingsPanel *panel = p.settingsPanel();
        panel->setCurrentIndex(0);
        auto *page = qobject_cast<QScrollArea *>(panel->currentWidget());
        QVERIFY(page);
        // A scroll bar whose maximum is 0 has nowhere to go, so the page's full height is in view.
        QCOMPARE(page->verticalScrollBar()->maximum(), 0);
    }
};

int main(int argc, char **argv)
{
    tovana::test::prepareSandbox(argv[0]);
    const QString config = QDir::tempPath() + QStringLiteral("/full-hd-screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens":[{"name":"fullhd","x":0,"y":0,"width":1920,"height":1040}]})") < 0)
        return 1;
    // Closing flushes QFile's buffer; the platform plugin reads the file by name and needs it
    // complete.
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication app(argc, argv);
    FullHdTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_fullhd.moc"
