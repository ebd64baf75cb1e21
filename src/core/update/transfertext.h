#pragma once

#include <QString>

namespace tovana {

// "2.9 KB / 390.6 KB": how much of a download has arrived, each amount in the largest unit
// (B, KB, MB, GB; 1024 apart) that keeps it at 1 or more, with one decimal above bytes. Only the
// received amount when the total is not known (negative).
QString transferAmount(qint64 received, qint64 total);

} // namespace tovana
