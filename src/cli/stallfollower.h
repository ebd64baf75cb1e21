#pragma once

#include "core/cli/batchevents.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class QTimer;

namespace tovana {

class BatchRunner;

// --stall-timeout for one run's batches: a file that stops moving is reported, "resumed" once it
// moves again, and given up (ended as failed) after the give-up time.
class StallFollower : public QObject {
    Q_OBJECT

public:
    // `report` is told of each stalled file and of each that moves again.
    using Report = std::function<void(quint64 id, bool stalled, int seconds)>;
    StallFollower(std::optional<int> giveUpSeconds, Report report, QObject *parent = nullptr);

    // Follows the files of a batch's runner.
    void follow(BatchRunner *runner);
    // A file made progress: one that was stalled is reported as moving again (before its
    // progress is).
    void moved(quint64 id);
    // A file ended: its log, with the give-up line when it was given up.
    QString ended(quint64 id, const QString &log);
    int reportSeconds() const { return times.reportMs / 1000; }

private:
    void onStalled(quint64 id, bool stalled);

    StallTimes times;
    Report report;
    QPointer<BatchRunner> runner;          // the batch's, gone with it
    QHash<quint64, QTimer *> giveUpTimers; // stalled files with a give-up time
    QSet<quint64> givenUp;
    QSet<quint64> moving; // stalled files that moved: "resumed" comes with their next progress
};

} // namespace tovana
