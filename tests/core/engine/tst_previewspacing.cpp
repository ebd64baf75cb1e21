/*
 * Checks two calculations against tables: the time to leave between previews, from file length,
 * running tasks, core count and the last preview's cost, and the task count read from the text of
 * Linux's /proc/stat. Qt Test calls each _data slot first, then the slot of the same name once per
 * row, so column names and types must match the QFETCH calls.
 */
#include "core/engine/previewspacing.h"
#include "support/core/sandbox.h"

using namespace tovana;

class PreviewSpacingTest : public QObject {
    Q_OBJECT

private slots:
    void interval_data()
    {
        QTest::addColumn<double>("fileSeconds");
        QTest::addColumn<double>("running");
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("lastPreviewMs");
        QTest::addColumn<int>("intervalMs");
        // A twentieth of 10 s is only 500 ms, so the floor of 1600 ms holds; 60 s gives 3000 ms.
        QTest::newRow("short file, quiet machine") << 10.0 << 2.0 << 8 << 0 << 1600;
        QTest::newRow("length not known") << 0.0 << 0.0 << 8 << 0 << 1600;
        QTest::newRow("about 20 over a longer file") << 60.0 << 2.0 << 8 << 0 << 3000;
        QTest::newRow("at most 8 s apart for its length") << 7200.0 << 1.0 << 8 << 0 << 8000;
        QTest::newRow("three quarters busy: cores to spare") << 10.0 << 6.0 << 8 << 0 << 1600;
        QTest::newRow("every core busy: half as many") << 10.0 << 8.0 << 8 << 0 << 3200;
        // The load is 12 / 8 = 1.5, which stretches 1600 ms four times; a load of 1 doubles it.
        QTest::newRow("half as much again waiting") << 10.0 << 12.0 << 8 << 0 << 6400;
        QTest::newRow("busy and long") << 60.0 << 12.0 << 8 << 0 << 12000;
        QTest::newRow("stretched eight times at most") << 7200.0 << 100.0 << 8 << 0 << 64000;
        // With zero cores there is no load to divide out, so the 50 tasks must not matter.
        QTest::newRow("cores not reported") << 10.0 << 50.0 << 0 << 0 << 1600;
        QTest::newRow("a quick preview changes nothing") << 10.0 << 2.0 << 8 << 300 << 1600;
        QTest::newRow("a slow preview: a fifth of the time") << 10.0 << 2.0 << 8 << 1000 << 5000;
        QTest::newRow("slow and busy: the longer of the two") << 10.0 << 12.0 << 8 << 1000 << 6400;
        // Five times 4000 ms beats the load's 6400 ms and may pass the 8 s limit, which binds the
        // length part alone.
        QTest::newRow("a preview starved on a full machine") << 10.0 << 12.0 << 8 << 4000 << 20000;
    }
    void interval()
    {
        QFETCH(double, fileSeconds);
        QFETCH(double, running);
        QFETCH(int, cores);
        QFETCH(int, lastPreviewMs);
        QFETCH(int, intervalMs);
        QCOMPARE(previewIntervalMs(fileSeconds, running, cores, lastPreviewMs), intervalMs);
    }

    void running_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<int>("running");
        const QByteArray head = "cpu  1 2 3 4\ncpu0 1 2 3 4\nintr 99 1 2\nctxt 5\n";
        QTest::newRow("among the lines") << head + "procs_running 7\nprocs_blocked 1\n" << 7;
        QTest::newRow("the last line, no line end") << head + "procs_running 12" << 12;
        QTest::newRow("the first line") << QByteArray("procs_running 3\nctxt 5\n") << 3;
        QTest::newRow("not said") << head << 0;
        // The key has to match as a whole word, not as a prefix.
        QTest::newRow("a longer key is not it") << head + "procs_running_x 9\n" << 0;
        QTest::newRow("nothing read") << QByteArray() << 0;
    }
    void running()
    {
        QFETCH(QByteArray, stat);
        QFETCH(int, running);
        QCOMPARE(runningTasks(stat), running);
    }
};

TOVANA_CORE_TEST_MAIN(PreviewSpacingTest)
#include "tst_previewspacing.moc"
