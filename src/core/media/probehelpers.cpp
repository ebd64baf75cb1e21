/*
 * Keeps a small pool of helper processes that outlive a single file and hands them queued paths,
 * one request at a time per helper. ask stores the request under a ticket and posts dispatch,
 * which gives waiting tickets to idle helpers in order. A reply, a helper's end or a timeout then
 * leads to deliver, which calls the request's callback, and to dispatch again for the next ticket.
 * The pool starts with one helper, grows while requests have to wait and falls back to one after a
 * quiet spell. A request exists as long as its ticket is in the requests map, so removing it there
 * is all a cancel takes.
 */
#include "core/media/probehelpers.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace tovana {

ProbeHelpers::ProbeHelpers(const QString &program, int maxHelpers, int idleEndMs, QObject *parent)
    : QObject(parent), programPath(program), maxHelpers(std::max(maxHelpers, 1)),
      growTimer(new QTimer(this)), idleTimer(new QTimer(this))
{
    growTimer->setSingleShot(true);
    growTimer->setInterval(growAfterMs);
    connect(growTimer, &QTimer::timeout, this, &ProbeHelpers::grow);
    idleTimer->setSingleShot(true);
    idleTimer->setInterval(idleEndMs);
    connect(idleTimer, &QTimer::timeout, this, &ProbeHelpers::shrink);
}

ProbeHelpers::~ProbeHelpers()
{
    // With the requests gone no callback can run any more. retire takes the helper off the list,
    // which is what ends the loop below.
    requests.clear();
    while (!helpers.empty())
        retire(helpers.back().get());
}

int ProbeHelpers::defaultMaxHelpers()
{
    // Reading a local file takes milliseconds; more helpers are for slow shares.
    return std::clamp(QThread::idealThreadCount(), 2, 8);
}

quint64 ProbeHelpers::ask(const QString &path, int timeoutMs, Done done)
{
    const quint64 ticket = nextTicket++;
    requests.insert(ticket, {path, timeoutMs, std::move(done)});
    waiting.push_back(ticket);
    // The answer comes from the event loop even when a helper is idle now.
    QMetaObject::invokeMethod(this, &ProbeHelpers::dispatch, Qt::QueuedConnection);
    return ticket;
}

void ProbeHelpers::cancel(quint64 ticket)
{
    // A waiting ticket is skipped when it comes up; a helper reading it finishes first.
    requests.remove(ticket);
}

ProbeHelpers::Helper *ProbeHelpers::idleHelper() const
{
    for (const auto &helper : helpers) {
        if (helper->ticket == 0)
            return helper.get();
    }
    return nullptr;
}

void ProbeHelpers::dispatch()
{
    // A nested call leaves the queue to the loop already running, so two loops do not take tickets
    // from it at once.
    if (dispatching)
        return;
    dispatching = true;
    while (!waiting.empty()) {
        const quint64 ticket = waiting.front();
        if (!requests.contains(ticket)) {
            waiting.pop_front();
            continue;
        }
        Helper *helper = idleHelper();
        if (!helper && helpers.empty())
            helper = spawn();
        if (!helper) {
            // Only the first helper starts without delay; a further one has to wait for the timer,
            // so a short burst is left to the helpers already there. A running timer is not
            // restarted, or a steady flow of requests would keep putting growth off.
            if (int(helpers.size()) < maxHelpers && !growTimer->isActive())
                growTimer->start();
            // The ticket stays at the front and keeps its turn.
            break;
        }
        waiting.pop_front();
        send(helper, ticket);
    }
    dispatching = false;
    // Each quiet moment starts the wait afresh.
    if (waiting.empty() && helpers.size() > 1)
        idleTimer->start();
}

void ProbeHelpers::grow()
{
    // Cancelled tickets stay in the queue until they come up, so its length alone does not show
    // that work is waiting.
    const bool anyWaiting = std::any_of(waiting.cbegin(), waiting.cend(),
                                        [this](quint64 t) { return requests.contains(t); });
    // Adds one helper at a time. If requests still wait after that, dispatch starts the timer
    // again, so the pool climbs step by step to maxHelpers.
    if (anyWaiting && !idleHelper() && int(helpers.size()) < maxHelpers)
        spawn();
    dispatch();
}

void ProbeHelpers::shrink()
{
    const bool busy = std::any_of(helpers.cbegin(), helpers.cend(),
                                  [](const auto &helper) { return helper->ticket != 0; });
    const bool anyWaiting = std::any_of(waiting.cbegin(), waiting.cend(),
                                        [this](quint64 t) { return requests.contains(t); });
    if (busy || anyWaiting)
        return; // the next quiet moment starts the wait again
    while (helpers.size() > 1)
        retire(helpers.back().get());
}

ProbeHelpers::Helper *ProbeHelpers::spawn()
{
    auto owned = std::make_unique<Helper>();
    Helper *helper = owned.get();
    helper->process = new ToolProcess(this);
    helper->process->setOutput(ToolProcess::Output::Stream);
    helper->deadline = new QTimer(this);
    helper->deadline->setSingleShot(true);
    connect(helper->deadline, &QTimer::timeout, this, [this, helper] { onTimedOut(helper); });
    connect(helper->process, &ToolProcess::outputArrived, this,
            [this, helper](const QByteArray &bytes) { onOutput(helper, bytes); });
    connect(helper->process, &ToolProcess::finished, this,
            [this, helper](ToolEnd end, int) { onEnded(helper, end); });
    helpers.push_back(std::move(owned));
    helper->process->start(programPath, {}, QIODevice::ReadWrite);
    return helper;
}

void ProbeHelpers::send(Helper *helper, quint64 ticket)
{
    // dispatch has checked that the ticket is there; operator[] would otherwise insert an empty
    // request.
    const Request &request = requests[ticket];
    const QByteArray bytes = probeRequest(request.path);
    if (bytes.isEmpty()) {
        // No helper could be asked; the helper stays idle.
        QMetaObject::invokeMethod(
            this,
            [this, ticket] {
                deliver(ticket, {ToolEnd::Exited,
                                 {1, "{}", "이 파일 이름은 검사 도구에 보낼 수 없습니다\n"}});
            },
            Qt::QueuedConnection);
        return;
    }
    // Set before the write, so that an end reported from then on finds the ticket to answer. 0
    // marks an idle helper, so it cannot serve as a ticket.
    helper->ticket = ticket;
    helper->deadline->start(std::max(request.timeoutMs, 1));
    // A helper that cannot take it has ended; its end reports the request.
    helper->process->write(bytes);
}

void ProbeHelpers::onOutput(Helper *helper, const QByteArray &bytes)
{
    const ProbeReplyReader::State state = helper->reader.feed(bytes);
    if (state == ProbeReplyReader::State::Waiting)
        return;
    if (state == ProbeReplyReader::State::Broken || helper->ticket == 0) {
        // Not an answer to a request: this helper is no longer to be trusted.
        const quint64 ticket = retire(helper);
        if (ticket)
            deliver(ticket, {ToolEnd::TooMuchData, {}});
        dispatch();
        return;
    }
    // The helper lives on, and a deadline left running would retire it while idle or during its
    // next file.
    helper->deadline->stop();
    const quint64 ticket = std::exchange(helper->ticket, 0);
    // By the time the callback runs the helper is marked idle and its reader waits for a new
    // reply. If the request was cancelled meanwhile, the reply is dropped and the helper is still
    // free for the next one.
    deliver(ticket, {ToolEnd::Exited, *helper->reader.take()});
    dispatch();
}

void ProbeHelpers::onEnded(Helper *helper, ToolEnd end)
{
    const quint64 ticket = retire(helper);
    if (ticket) {
        ProbeAnswer outcome;
        // Even an orderly exit counts as a crash here, because the helper left without a whole
        // reply to the request it held.
        outcome.end = end == ToolEnd::NotStarted ? ToolEnd::NotStarted : ToolEnd::Crashed;
        outcome.reply.status = 1;
        outcome.reply.log =
            QStringLiteral("tovana-probe가 이 파일을 읽다가 비정상적으로 끝났습니다\n").toUtf8();
        deliver(ticket, outcome);
    }
    dispatch();
}

void ProbeHelpers::onTimedOut(Helper *helper)
{
    if (const quint64 ticket = retire(helper))
        deliver(ticket, {ToolEnd::TimedOut, {}});
    dispatch();
}

quint64 ProbeHelpers::retire(Helper *helper)
{
    const auto it = std::find_if(helpers.begin(), helpers.end(),
                                 [helper](const auto &owned) { return owned.get() == helper; });
    if (it == helpers.end())
        return 0;
    // Read before the erase below, which destroys the Helper. The ticket goes back to the caller,
    // who decides what outcome to deliver; 0 means there is nobody to tell.
    const quint64 ticket = helper->ticket;
    // We may be inside one of the process's or the timer's signals.
    helper->process->discard();
    helper->process->deleteLater();
    helper->deadline->stop();
    helper->deadline->deleteLater();
    helpers.erase(it);
    return ticket;
}

void ProbeHelpers::deliver(quint64 ticket, const ProbeAnswer &outcome)
{
    const auto it = requests.find(ticket);
    if (it == requests.end())
        return; // cancelled
    // The callback may ask or cancel and so change the map, which would invalidate the iterator.
    // Taking it out and erasing the entry first also means that a request is answered at most
    // once.
    const Done done = std::move(it->done);
    requests.erase(it);
    done(outcome);
}

ProbeHelpers &sharedProbeHelpers(const QString &program)
{
    // One pool for each program path, so every caller naming the same tool shares its helpers.
    static QHash<QString, ProbeHelpers *> made;
    if (ProbeHelpers *known = made.value(program))
        return *known;
    auto *helpers = new ProbeHelpers(program, ProbeHelpers::defaultMaxHelpers(),
                                     ProbeHelpers::defaultIdleEndMs, QCoreApplication::instance());
    made.insert(program, helpers);
    // The application owns the pool and deletes it at its own end; without this the map would go
    // on handing out a dangling pointer.
    QObject::connect(helpers, &QObject::destroyed, [program] { made.remove(program); });
    return *helpers;
}

} // namespace tovana
