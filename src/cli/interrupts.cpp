/*
 * Carries process interrupts from the system's callback into the Qt event loop. The callback only
 * records which signal came, in an atomic on Windows and as one byte in a pipe elsewhere; the
 * event loop then calls takePending(), which empties that record and decides whether interrupted()
 * is emitted. The record is shared by the whole process, so the code serves one watcher at a time.
 */
#include "cli/interrupts.h"

#include <QSocketNotifier>
#include <csignal>

#ifdef Q_OS_WIN
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tovana {

namespace {

#ifdef Q_OS_WIN
// The console runs its handler on a thread of its own; the watcher is reached through the event
// loop.
std::atomic<int> pendingInterrupt{0};
QPointer<InterruptWatcher> activeWatcher;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT)
        return FALSE;
    // Stored before the call is queued, so takePending() finds it. Two events before the loop runs
    // leave the later one, and the second queued call finds 0 and emits nothing.
    pendingInterrupt = type == CTRL_CLOSE_EVENT ? SIGTERM : SIGINT;
    if (InterruptWatcher *watcher = activeWatcher.data())
        QMetaObject::invokeMethod(
            watcher,
            [watcher] {
                if (watcher->takePending())
                    emit watcher->interrupted();
            },
            Qt::QueuedConnection);
    return TRUE;
}
#else
int interruptPipe[2] = {-1, -1};

void onSignal(int signal)
{
    // write() may change errno while the interrupted code is about to read its own.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
    errno = saved;
}

void onBrokenPipe(int) {}

void install(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}
#endif

} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent)
{
#ifdef Q_OS_WIN
    activeWatcher = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    if (::pipe(interruptPipe) != 0)
        return;
    // Non-blocking, so that the read loop in takePending() ends on an empty pipe and the handler
    // never waits on a full one.
    for (int fd : interruptPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    notifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        if (takePending())
            emit interrupted();
    });
    install(SIGINT, onSignal);
    install(SIGTERM, onSignal);
    // A closed terminal or a lost ssh session ends the batch as SIGTERM does.
    install(SIGHUP, onSignal);
    // A handler rather than SIG_IGN: ffmpeg starts with the default again.
    install(SIGPIPE, onBrokenPipe);
#endif
}

InterruptWatcher::~InterruptWatcher()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
#else
    install(SIGINT, SIG_DFL);
    install(SIGTERM, SIG_DFL);
    install(SIGHUP, SIG_DFL);
#endif
}

bool InterruptWatcher::takePending()
{
#ifdef Q_OS_WIN
    const int signal = pendingInterrupt.exchange(0);
    if (signal == 0)
        return false;
    signalNumber = signal;
    return true;
#else
    bool any = false;
    char bytes[16];
    ssize_t length;
    // Several waiting signals count as one interrupt and the last byte wins: SIGINT then SIGTERM
    // leaves SIGTERM.
    while ((length = ::read(interruptPipe[0], bytes, sizeof bytes)) > 0) {
        any = true;
        signalNumber = bytes[length - 1];
    }
    return any;
#endif
}

} // namespace tovana
