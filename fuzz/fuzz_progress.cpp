// ffmpeg's -progress lines, as one read and split at arbitrary read boundaries: the same reports
// either way, and the arithmetic over them stays within its ranges.
#include "check.h"
#include "core/engine/progress.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <vector>

using namespace tovana;

namespace {

bool sameReports(const QList<ProgressState> &a, const QList<ProgressState> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].positionSec != b[i].positionSec || a[i].lastSpeed != b[i].lastSpeed)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The read boundaries come from the end of the input, the stream is the rest.
    std::vector<size_t> cuts(input.ConsumeIntegralInRange<size_t>(0, 16));
    for (size_t &cut : cuts)
        cut = input.ConsumeIntegralInRange<size_t>(0, 4096);
    const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
    const QByteArray stream(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));

    ProgressReader whole;
    const QList<ProgressState> once = whole.feed(stream);

    std::sort(cuts.begin(), cuts.end());
    ProgressReader split;
    QList<ProgressState> pieces;
    qsizetype from = 0;
    for (size_t cut : cuts) {
        const qsizetype to = std::min<qsizetype>(qsizetype(cut), stream.size());
        pieces +=
            split.feed(QByteArrayView(stream).sliced(from, std::max<qsizetype>(to - from, 0)));
        from = std::max(from, to);
    }
    pieces += split.feed(QByteArrayView(stream).sliced(from));

    FUZZ_CHECK(sameReports(once, pieces));
    FUZZ_CHECK(whole.pending() == split.pending());
    FUZZ_CHECK(whole.pending().size() <= ProgressReader::maxProgressLineBytes);
    FUZZ_CHECK(whole.state().positionSec == split.state().positionSec);
    FUZZ_CHECK(whole.state().lastSpeed == split.state().lastSpeed);

    QList<JobShare> shares;
    for (const ProgressState &report : once) {
        for (double duration : {0.0, 1.0, 3600.0, 1e300}) {
            const int percent = filePercent(report.positionSec, duration);
            FUZZ_CHECK(percent >= 0 && percent <= 100);
            remainingTimeText(report.positionSec, duration, report.lastSpeed);
            shares.append({duration, percent / 100.0});
        }
    }
    const int overall = weightedPercent(shares);
    FUZZ_CHECK(overall >= 0 && overall <= 100);

    // The same text as a time typed in the trim fields.
    const QString text = QString::fromUtf8(stream);
    parseFfmpegTime(text);
    for (double length : {0.0, 10.0, 1e300})
        FUZZ_CHECK(segmentDuration(length, text, text) >= 0 || length <= 0);
    return 0;
}
