/*
 * Checks the closing words of a batch: the counts of converted and failed files and the cancel
 * flag decide a title, a bar text and a complete flag. A cancel outranks the counts, and after
 * that a batch with nothing converted reads differently from one that failed in part.
 */
#include "core/engine/batchwords.h"
#include "support/core/sandbox.h"

using namespace tovana;

class BatchWordsTest : public QObject {
    Q_OBJECT

private slots:
    void words_data()
    {
        QTest::addColumn<int>("converted");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("complete");
        QTest::newRow("all converted") << 3 << 0 << false << "인코딩이 완료되었습니다"
                                       << "인코딩 완료" << true;
        // The total in the title is the sum of both counts: 2 converted and 1 failed read as 1 of
        // 3. One failure is enough to make complete false.
        QTest::newRow("some failed") << 2 << 1 << false << "인코딩이 끝났습니다 · 3개 중 1개 실패"
                                     << "일부 파일 실패 — 목록 확인" << false;
        QTest::newRow("every file failed")
            << 0 << 4 << false << "모든 파일의 인코딩에 실패했습니다 (4개)"
            << "모든 파일 실패 — 목록 확인" << false;
        QTest::newRow("one file, failed")
            << 0 << 1 << false << "모든 파일의 인코딩에 실패했습니다 (1개)"
            << "모든 파일 실패 — 목록 확인" << false;
        // A cancel kills the running files, which count as failed: it still reads as a cancel.
        QTest::newRow("canceled") << 1 << 2 << true << "인코딩이 중단되었습니다"
                                  << "인코딩 취소됨 · 완료 1개" << false;
        // Same counts as the row "one file, failed"; the flag alone changes the words, and the bar
        // still names the count of converted files, even at 0.
        QTest::newRow("canceled before any finished") << 0 << 1 << true << "인코딩이 중단되었습니다"
                                                      << "인코딩 취소됨 · 완료 0개" << false;
    }
    void words()
    {
        QFETCH(int, converted);
        QFETCH(int, failed);
        QFETCH(bool, canceled);
        QFETCH(QString, title);
        QFETCH(QString, bar);
        QFETCH(bool, complete);
        BatchSummary summary;
        summary.converted = converted;
        summary.failed = failed;
        summary.canceled = canceled;
        const BatchEndWords words = batchEndWords(summary);
        QCOMPARE(words.title, title);
        QCOMPARE(words.bar, bar);
        QCOMPARE(words.complete, complete);
    }
};

TOVANA_CORE_TEST_MAIN(BatchWordsTest)
#include "tst_batchwords.moc"
