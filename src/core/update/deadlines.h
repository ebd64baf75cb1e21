#pragma once

#include <chrono>

namespace tovana {

// How long the updater waits on the network.
struct UpdateDeadlines {
    // The whole version check, however slowly its reply trickles in.
    std::chrono::milliseconds versionCheck{15000};
    // A download with no bytes arriving for this long is given up.
    std::chrono::milliseconds downloadStall{30000};
};

} // namespace tovana
