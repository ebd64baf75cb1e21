/*
 * Judges a finished encode by its size, first against the target size and then against the source.
 * A result over the target never reaches the source comparison.
 */
#include "core/engine/afterencode.h"

#include "core/command/targetsize.h"
#include "core/engine/skiprules.h"

namespace tovana {

namespace {

QString megabytes(qint64 bytes)
{
    // Decimal megabytes: 10485760 bytes read as 10.49 MB.
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / 1e6, 'f', 2));
}

} // namespace

AfterEncode afterEncode(const EncodeJob &job, qint64 outputBytes)
{
    AfterEncode after;
    if (job.sizeLimit > 0 && outputBytes > job.sizeLimit) {
        const int lower = lowerVideoKbps(job.videoKbps, outputBytes, job.sizeLimit);
        // Attempts count from 0, so 0 and 1 may retry and 2 fails, after three encodes. A rate
        // that is not lower would only repeat the result.
        if (job.attempt < maxTargetRetries && lower < job.videoKbps) {
            after.kind = AfterEncode::Retry;
            after.videoKbps = lower;
            return after;
        }
        after.kind = AfterEncode::Fail;
        after.note =
            QStringLiteral("목표 크기 %1를 맞추지 못했습니다: %2번 인코딩한 뒤에도 %3입니다.")
                .arg(megabytes(job.sizeLimit))
                .arg(job.attempt + 1)
                .arg(megabytes(outputBytes));
        return after;
    }
    // An output of exactly the source's size is removed too.
    if (job.keepBelowBytes > 0 && outputBytes >= job.keepBelowBytes) {
        after.kind = AfterEncode::Remove;
        after.note = QString::fromUtf8(sourceSmallerNote);
        return after;
    }
    after.trashSource = job.keepBelowBytes > 0 && job.trashSource;
    return after;
}

} // namespace tovana
