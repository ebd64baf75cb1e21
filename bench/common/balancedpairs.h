#pragma once

#include <QList>
#include <algorithm>

// Two legs timed in pairs whose order turns every pair (A B, B A, A B, ...): whichever leg runs
// first on a machine that warms up, or a busy spell across a pair, weighs on both alike. The
// figure is the median of the per-pair ratios, which one disturbed pair does not move.
namespace tovana::bench {

// Whether the first leg (A) opens pair `pair` (from 0).
inline bool firstLegOpens(int pair)
{
    return pair % 2 == 0;
}

// The middle value; for an even count, the mean of the two middle ones. 0 for none.
inline double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 == 1 ? values.at(mid) : (values.at(mid - 1) + values.at(mid)) / 2;
}

} // namespace tovana::bench
