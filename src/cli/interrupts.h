#pragma once

#include <QObject>

class QSocketNotifier;

namespace tovana {

// SIGINT, SIGTERM and SIGHUP (Ctrl+C or Ctrl+Break on Windows) as a Qt signal on the main thread.
// The handler only writes a byte into a pipe, which is all a signal handler may safely do; the
// event loop reads it. A write to a closed pipe (tovana-cli | head) fails instead of killing the
// program, so running encodes still end cleanly.
class InterruptWatcher : public QObject {
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

    // Whether an interrupt arrived that was not reported yet; it is then taken and not reported.
    bool takePending();
    // The last signal taken (SIGINT or SIGTERM); 0 before any.
    int lastSignal() const { return signalNumber; }

signals:
    void interrupted();

private:
    QSocketNotifier *notifier = nullptr;
    int signalNumber = 0;
};

} // namespace tovana
