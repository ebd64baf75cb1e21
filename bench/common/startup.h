#pragma once

#include "common/wait.h"
#include "core/engine/encoderprobe.h"
#include "gui/window/mainwindow.h"

namespace tovana::bench {

// Shows the window and waits for its start-up work (the hardware encoders' test encodes), which
// is no part of what the benchmarks measure.
inline void showAndSettle(MainWindow &window)
{
    window.show();
    waitUntil(
        [&] {
            const auto *check = window.findChild<EncoderProbe *>();
            return check && check->isDone();
        },
        30000);
    spin(200);
}

} // namespace tovana::bench
