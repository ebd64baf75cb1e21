#pragma once

#include "core/media/tools.h"

#include <QString>
#include <QTemporaryDir>

namespace tovana::test {

// A stand-in ffmpeg that keeps a batch in a known state for as long as a test needs: every
// conversion runs until released, then ends with the released exit code. The version check
// answers at once unless held; hardware test encodes and preview grabs fail at once. `tools()`
// gives it to a window (ffprobe stays the real one from the search path).
class HeldFfmpeg {
public:
    HeldFfmpeg();
    HeldFfmpeg(const HeldFfmpeg &) = delete;
    HeldFfmpeg &operator=(const HeldFfmpeg &) = delete;

    bool isValid() const { return valid; }
    Tools tools() const { return Tools::located(dir.path()); }
    void holdCheck();
    void releaseCheck();
    // Running conversions and every later one end with `exitCode`.
    void release(int exitCode = 0);
    // release(), with a conversion of its own outside any batch that waits from before it to
    // its end, the event loop running: once it ended (true), a conversion free to run has had
    // the time to end too. Fails after 10 s.
    bool releaseWitnessed(int exitCode = 0);

private:
    QString gate(const char *name) const;

    QTemporaryDir dir;
    bool valid = false;
};

} // namespace tovana::test
