#pragma once

#include <cstdio>

namespace tovana::bench {

// What a benchmark was asked to run against what it ran: each figure is printed, and a run whose
// set-up did not happen as asked fails (its timings would measure something else).
class RanWhat {
public:
    void expect(const char *what, long long asked, long long did)
    {
        const bool same = asked == did;
        std::printf("ran: %s %lld (asked %lld)%s\n", what, did, asked, same ? "" : "  MISMATCH");
        ok = ok && same;
    }
    // At least `asked`, for counts that may run past it (files started before a cancel).
    void expectAtLeast(const char *what, long long asked, long long did)
    {
        const bool enough = did >= asked;
        std::printf("ran: %s %lld (asked at least %lld)%s\n", what, did, asked,
                    enough ? "" : "  MISMATCH");
        ok = ok && enough;
    }
    // At most `asked`, for counts a run may fall short of (files at once when each is brief).
    void expectAtMost(const char *what, long long asked, long long did)
    {
        const bool within = did <= asked;
        std::printf("ran: %s %lld (asked at most %lld)%s\n", what, did, asked,
                    within ? "" : "  MISMATCH");
        ok = ok && within;
    }
    // The benchmark's exit status.
    int status() const
    {
        if (!ok)
            std::printf("FAILED: the run differs from what was asked; its figures are void\n");
        return ok ? 0 : 1;
    }

private:
    bool ok = true;
};

} // namespace tovana::bench
