#pragma once

#include "core/engine/encodejob.h"

#include <QString>

// What becomes of a finished encode: kept; removed as no smaller than its source; encoded again
// at a lower rate when over its target size (at most twice); failed when still over.
namespace tovana {

inline constexpr int maxTargetRetries = 2;

struct AfterEncode {
    enum Kind { Keep, Remove, Retry, Fail };
    Kind kind = Keep;
    QString note;             // Remove: the row's note; Fail: the reason
    int videoKbps = 0;        // Retry: the next rate
    bool trashSource = false; // Keep: the source goes to the trash
};

AfterEncode afterEncode(const EncodeJob &job, qint64 outputBytes);

} // namespace tovana
