/*
 * Chooses the closing texts of a batch by the first case that matches, cancellation before
 * failures.
 */
#include "core/engine/batchwords.h"

namespace tovana {

BatchEndWords batchEndWords(const BatchSummary &summary)
{
    if (summary.canceled)
        return {QStringLiteral("인코딩이 중단되었습니다"),
                QStringLiteral("인코딩 취소됨 · 완료 %1개").arg(summary.converted), false};
    if (summary.failed > 0 && summary.converted == 0)
        return {QStringLiteral("모든 파일의 인코딩에 실패했습니다 (%1개)").arg(summary.failed),
                QStringLiteral("모든 파일 실패 — 목록 확인"), false};
    // Some files converted here, since the case above took the rest. The total is converted plus
    // failed: 3 and 2 read as 2 failed of 5.
    if (summary.failed > 0)
        return {QStringLiteral("인코딩이 끝났습니다 · %1개 중 %2개 실패")
                    .arg(summary.converted + summary.failed)
                    .arg(summary.failed),
                QStringLiteral("일부 파일 실패 — 목록 확인"), false};
    return {QStringLiteral("인코딩이 완료되었습니다"), QStringLiteral("인코딩 완료"), true};
}

} // namespace tovana
