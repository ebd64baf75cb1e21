#pragma once

#include <QObject>
#include <QTimer>

namespace tovana {

// How long an encode may go without a step before its file counts as stalled.
inline constexpr int defaultStallTimeoutMs = 60000;

// Notices an encode that stopped moving: once `timeoutMs` pass without a step it reports the file
// stalled, and at the next step that it moves again. It never ends anything itself. While stopped
// (not started yet, ended, or a paused job) nothing counts; a start gives the full time again.
class StallWatch : public QObject {
    Q_OBJECT

public:
    explicit StallWatch(int timeoutMs, QObject *parent = nullptr);

    void start();
    void stop();
    void step();
    bool isStalled() const { return stalled; }

signals:
    void stalledChanged(bool stalled);

private:
    void setStalled(bool value);

    QTimer timer;
    bool stalled = false;
};

} // namespace tovana
