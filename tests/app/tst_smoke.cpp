/*
 * Builds one main window and checks that its title is exactly "Tovana".
 */
#include "app/mainwindow.h"
#include "support/sandbox.h"

class SmokeTest : public QObject {
    Q_OBJECT
private slots:
    void constructs()
    {
        tovana::MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Tovana"));
    }
};

TOVANA_TEST_MAIN(SmokeTest)
#include "tst_smoke.moc"
