/*
 * Adds queue states one by one to a QueueCounts and checks its summary text and the number of rows
 * left to run. States without rows are left out of the text, the order is fixed whatever order the
 * rows come in, and an empty queue reads as waiting without a number.
 */
#include "gui/queue/queuecounts.h"
#include "support/core/sandbox.h"

using namespace tovana;

Q_DECLARE_METATYPE(QList<tovana::QueueStatus>)

class QueueCountsTest : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        using S = QueueStatus;
        QTest::addColumn<QList<QueueStatus>>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("left");
        QTest::newRow("empty") << QList<S>{} << "대기 중" << 0;
        QTest::newRow("only waiting") << QList<S>{S::Waiting, S::Waiting} << "대기 2" << 2;
        // Three waiting and one failed make 4 left; the two done rows do not count.
        QTest::newRow("what each counts")
            << QList<S>{S::Done, S::Waiting, S::Failed, S::Waiting, S::Done, S::Waiting}
            << "대기 3 · 완료 2 · 실패 1" << 4;
        // The 3 left are the waiting, the failed and the canceled row.
        QTest::newRow("every state, in a fixed order")
            << QList<S>{S::Skipped,  S::Canceled, S::Failed, S::Done,
                        S::Checking, S::Running,  S::Waiting}
            << "대기 1 · 인코딩 1 · 검사 중 1 · 완료 1 · 실패 1 · 취소됨 1 · 건너뜀 1" << 3;
        QTest::newRow("an output checked beside the next encode")
            << QList<S>{S::Checking, S::Running, S::Waiting} << "대기 1 · 인코딩 1 · 검사 중 1"
            << 1;
        QTest::newRow("all done: nothing left")
            << QList<S>{S::Done, S::Skipped} << "완료 1 · 건너뜀 1" << 0;
    }
    void text()
    {
        QFETCH(QList<QueueStatus>, rows);
        QFETCH(QString, text);
        QFETCH(int, left);
        QueueCounts counts;
        for (QueueStatus status : rows)
            counts.add(status);
        QCOMPARE(queueCountsText(counts), text);
        QCOMPARE(counts.leftToRun(), left);
        // Counts again with the per-status function, so that it and the tally cannot disagree.
        int runs = 0;
        for (QueueStatus status : rows)
            runs += leftToRun(status) ? 1 : 0;
        QCOMPARE(runs, left);
    }
};

TOVANA_CORE_TEST_MAIN(QueueCountsTest)
#include "tst_queuecounts.moc"
