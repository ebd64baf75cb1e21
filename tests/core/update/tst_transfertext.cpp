/*
 * Checks the progress text of transferAmount(): the received amount alone when the total is -1,
 * otherwise both amounts, each in a unit of its own.
 */
#include "core/update/transfertext.h"
#include "support/core/sandbox.h"

class TransferTextTest : public QObject {
    Q_OBJECT
private slots:
    void amounts_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");

        // The units step by 1024 although the text says KB, MB and GB.
        constexpr qint64 KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
        QTest::newRow("nothing yet, total unknown") << qint64(0) << qint64(-1) << "0 B";
        QTest::newRow("bytes") << qint64(1023) << qint64(-1) << "1023 B";
        QTest::newRow("one KB") << KiB << qint64(-1) << "1.0 KB";
        // 3000 / 1024 = 2.93 and 400000 / 1024 = 390.63, shown with one decimal.
        QTest::newRow("of a known total") << qint64(3000) << qint64(400000) << "2.9 KB / 390.6 KB";
        // 1048575 / 1024 would round to "1024.0 KB", so the unit must be chosen with the rounding
        // in mind.
        QTest::newRow("rounds up into the next unit") << MiB - 1 << qint64(-1) << "1.0 MB";
        QTest::newRow("mixed units") << 256 * MiB << 2 * GiB << "256.0 MB / 2.0 GB";
        QTest::newRow("gigabytes stay the largest unit") << 5000 * GiB << qint64(-1) << "5000.0 GB";
        // A total of 0 is known and gets shown, unlike -1.
        QTest::newRow("empty total") << qint64(0) << qint64(0) << "0 B / 0 B";
    }
    void amounts()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(tovana::transferAmount(received, total), text);
    }
};

TOVANA_CORE_TEST_MAIN(TransferTextTest)
#include "tst_transfertext.moc"
