/*
 * Checks two texts shown for a running batch: the time left, estimated from the percent done and
 * the seconds run, and the status line that joins file position, speed and that time. Qt Test
 * calls each test once for every row of its _data twin, and QFETCH reads the row's columns by
 * name.
 */
#include "core/engine/batchstatus.h"
#include "support/core/sandbox.h"

using namespace tovana;

class BatchStatusTest : public QObject {
    Q_OBJECT

private slots:
    void remaining_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("runningSec");
        QTest::addColumn<QString>("text");
        // Time left is the running time times the percent still to do, over the percent done: 60 *
        // 75 / 25 = 180 s. The next row gives 10 * 70 / 30 = 23.3 s, shown as 00:23.
        QTest::newRow("a quarter in a minute") << 25 << 60.0 << "03:00";
        QTest::newRow("rounded to the second") << 30 << 10.0 << "00:23";
        QTest::newRow("hours stay minutes") << 1 << 60.0 << "99:00";
        // From here on there is no estimate and the text is empty: 0 percent would mean dividing
        // by zero, and 1e300 seconds fit no clock.
        QTest::newRow("nothing done yet") << 0 << 60.0 << "";
        QTest::newRow("unknown percent") << -1 << 60.0 << "";
        QTest::newRow("done") << 100 << 60.0 << "";
        QTest::newRow("too soon to tell") << 50 << 0.5 << "";
        QTest::newRow("not a number") << 50 << qQNaN() << "";
        QTest::newRow("beyond any clock") << 50 << 1e300 << "";
    }
    void remaining()
    {
        QFETCH(int, percent);
        QFETCH(double, runningSec);
        QFETCH(QString, text);
        QCOMPARE(batchRemainingText(percent, runningSec), text);
    }

    void line_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("runningSec");
        QTest::addColumn<QString>("text");
        QTest::newRow("everything known")
            << 2 << "1.52x" << 50 << 74.0 << "파일 2/5 · 1.52x · 남은 시간 01:14";
        QTest::newRow("between files: no speed")
            << 3 << "" << 60 << 60.0 << "파일 3/5 · 남은 시간 00:40";
        QTest::newRow("before the first file") << 0 << "" << 0 << 0.0 << "";
        QTest::newRow("first steps") << 1 << "0.98x" << 0 << 2.0 << "파일 1/5 · 0.98x";
    }
    void line()
    {
        QFETCH(int, index);
        QFETCH(QString, speed);
        QFETCH(int, percent);
        QFETCH(double, runningSec);
        QFETCH(QString, text);
        QCOMPARE(batchStatusText({index, 5, speed, percent, runningSec}), text);
    }
};

TOVANA_CORE_TEST_MAIN(BatchStatusTest)
#include "tst_batchstatus.moc"
