#include "core/engine/previewspacing.h"
#include "support/core/sandbox.h"

using namespace tovana;

class PreviewSpacingTest : public QObject {
    Q_OBJECT

private slots:
    void interval_data()
    {
        QTest::addColumn<double>("fileSeconds");
        QTest::addColumn<double>("load");
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("short file, quiet machine") << 10.0 << 2.0 << 8 << 1600;
        QTest::newRow("length not known") << 0.0 << 0.0 << 8 << 1600;
        QTest::newRow("about 20 over a longer file") << 60.0 << 2.0 << 8 << 3000;
        QTest::newRow("at most 8 s apart for its length") << 7200.0 << 1.0 << 8 << 8000;
        QTest::newRow("every core busy") << 10.0 << 8.0 << 8 << 1600;
        QTest::newRow("twice the cores' work") << 10.0 << 16.0 << 8 << 3200;
        QTest::newRow("busy and long") << 60.0 << 12.0 << 8 << 4500;
        QTest::newRow("stretched four times at most") << 7200.0 << 100.0 << 8 << 32000;
        QTest::newRow("cores not reported") << 10.0 << 50.0 << 0 << 1600;
    }
    void interval()
    {
        QFETCH(double, fileSeconds);
        QFETCH(double, load);
        QFETCH(int, cores);
        QFETCH(int, intervalMs);
        QCOMPARE(previewIntervalMs(fileSeconds, load, cores), intervalMs);
    }
};

TOVANA_CORE_TEST_MAIN(PreviewSpacingTest)
#include "tst_previewspacing.moc"
