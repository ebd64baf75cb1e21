#pragma once

#include <QString>

namespace tovana {

// Where a running batch stands, as the bottom bar says it.
struct BatchStatus {
    int fileIndex = 0; // the latest file started, from 1; 0 before the first
    int fileTotal = 0;
    QString speed;         // the followed file's ffmpeg speed ("1.52x"); empty between files
    int percent = 0;       // the batch's overall percentage
    double runningSec = 0; // time the batch has run, paused time left out
};

// The batch's remaining time "mm:ss" from its percentage and running time so far; empty until
// there is something to go by.
QString batchRemainingText(int percent, double runningSec);

// "파일 2/5 · 1.52x · 남은 시간 01:14": each part once it is known.
QString batchStatusText(const BatchStatus &status);

} // namespace tovana
