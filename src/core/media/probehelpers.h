#pragma once

#include "core/common/toolprocess.h"
#include "core/media/probeframing.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

// Long-lived tovana-probe processes, each reading one file at a time, so that probing a file
// starts no program. One helper runs at first; another starts when requests have waited a
// while for a busy one, up to a bound, and all but one end once they have been idle a while. A
// request past its deadline, or one its helper dies on, ends that helper; the next request
// starts a new one.
namespace tovana {

struct ProbeAnswer {
    // Exited: `reply` holds the answer. Crashed: the helper ended while reading the file (the
    // reply's log says so). TimedOut, TooMuchData (a reply past its bounds), NotStarted.
    ToolEnd end = ToolEnd::Exited;
    ProbeReply reply;
};

class ProbeHelpers : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const ProbeAnswer &)>;
    // How long requests wait for a busy helper before another starts.
    static constexpr int growAfterMs = 100;
    // How long the helpers past the first stay once nothing is asked.
    static constexpr int defaultIdleEndMs = 30000;

    explicit ProbeHelpers(const QString &program, int maxHelpers = defaultMaxHelpers(),
                          int idleEndMs = defaultIdleEndMs, QObject *parent = nullptr);
    ~ProbeHelpers() override;

    static int defaultMaxHelpers();

    // Asks about `path`, with `timeoutMs` from when a helper takes it. `done` follows once,
    // from the event loop, unless the request is cancelled first. Returns the request's ticket.
    quint64 ask(const QString &path, int timeoutMs, Done done);
    // Nothing is reported for the ticket any more.
    void cancel(quint64 ticket);
    int helperCount() const { return int(helpers.size()); }
    QString program() const { return programPath; }

private:
    struct Helper {
        ToolProcess *process = nullptr;
        QTimer *deadline = nullptr;
        ProbeReplyReader reader;
        quint64 ticket = 0; // the request it reads; 0 when idle
    };
    struct Request {
        QString path;
        int timeoutMs = 0;
        Done done;
    };

    void dispatch();
    void grow();
    void shrink();
    Helper *spawn();
    void send(Helper *helper, quint64 ticket);
    void onOutput(Helper *helper, const QByteArray &bytes);
    void onEnded(Helper *helper, ToolEnd end);
    void onTimedOut(Helper *helper);
    // Ends the helper and lets its place go; returns the ticket it was reading.
    quint64 retire(Helper *helper);
    void deliver(quint64 ticket, const ProbeAnswer &outcome);
    Helper *idleHelper() const;

    QString programPath;
    int maxHelpers;
    std::vector<std::unique_ptr<Helper>> helpers;
    QHash<quint64, Request> requests; // waiting or being read
    std::deque<quint64> waiting;
    QTimer *growTimer = nullptr;
    QTimer *idleTimer = nullptr;
    quint64 nextTicket = 1;
    bool dispatching = false;
};

// The program's helpers running `program`, for every part that probes (the main thread's);
// made on first use, they end with the application object.
ProbeHelpers &sharedProbeHelpers(const QString &program);

} // namespace tovana
