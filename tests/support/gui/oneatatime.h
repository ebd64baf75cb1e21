#pragma once

#include "core/settings/settingsstore.h"
#include "core/settings/snapshot.h"

namespace tovana::test {

// The next window starts with one file at a time as its last-used settings, for tests whose
// second file must wait while the first runs; as the settings it starts with, closing asks
// nothing about them.
inline void startOneAtATime()
{
    ConversionSettings oneAtATime;
    oneAtATime.concurrent = Concurrency::One;
    storeLastSettings(snapshotToJson(toSnapshot(oneAtATime)));
}

} // namespace tovana::test
