#pragma once

#include "core/engine/batchrunner.h"

#include <QString>

namespace tovana {

// What the end of a batch says: the progress dialog's title and the bottom bar's text. A batch
// that converted everything fills both bars.
struct BatchEndWords {
    QString title;
    QString bar;
    bool complete = false;
};

BatchEndWords batchEndWords(const BatchSummary &summary);

} // namespace tovana
