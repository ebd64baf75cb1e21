#pragma once

#include <QtGlobal>

#include <chrono>

namespace tovana {

// How long the updater waits on the network.
struct UpdateDeadlines {
    // The whole version check, however slowly its reply trickles in.
    std::chrono::milliseconds versionCheck{15000};
    // A download with no bytes arriving for this long is given up.
    std::chrono::milliseconds downloadStall{30000};
};

// The slowest transfer a download is waited for: the whole of it gets its offered size at this
// rate, plus the stall deadline, however steadily its bytes trickle in.
inline constexpr qint64 slowestDownloadBytesPerSecond = 16 * 1024;

inline std::chrono::milliseconds downloadDeadline(qint64 offeredSize,
                                                  std::chrono::milliseconds stallDeadline)
{
    return stallDeadline +
           std::chrono::milliseconds(offeredSize * 1000 / slowestDownloadBytesPerSecond);
}

} // namespace tovana
