/*
 * Uses fanotify permission events to block openings of one folder: the kernel holds each open
 * until an answer is written. The constructor marks the folder and starts a responder thread,
 * which reads the events and decides them. The release call and the destructor reach that thread
 * through a pipe, with one byte for "let go" or "quit". The count of waiting openings is atomic
 * because other threads read it while the responder changes it.
 */
#include "support/core/heldfolderopens.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace tovana::test {

namespace {

// The answer identifies the event by its descriptor number, so the descriptor is closed only after
// the write.
void allow(int fan, int fd)
{
    const fanotify_response response{fd, FAN_ALLOW};
    if (::write(fan, &response, sizeof response) != sizeof response)
        qWarning("fanotify: cannot answer: %s", std::strerror(errno));
    ::close(fd);
}

// A thread of this program: its id is one of our tasks.
bool ownThread(pid_t tid)
{
    return QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(tid));
}

} // namespace

HeldFolderOpens::HeldFolderOpens(const QString &folder) : maker(pid_t(::syscall(SYS_gettid)))
{
    // The content class is what permits permission events. With FAN_REPORT_TID the event's pid is
    // a thread id, which the comparisons with the maker and with our own tasks depend on.
    fan = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_REPORT_TID, O_RDONLY);
    if (fan < 0) {
        why = QStringLiteral("fanotify_init: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (::fanotify_mark(fan, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD,
                        QFile::encodeName(folder).constData()) != 0 ||
        ::pipe2(wake, O_CLOEXEC) != 0) {
        why = QStringLiteral("fanotify_mark: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    responder = std::thread([this] { respond(); });
}

HeldFolderOpens::~HeldFolderOpens()
{
    if (responder.joinable()) {
        if (::write(wake[1], "q", 1) != 1)
            qWarning("cannot stop the responder: %s", std::strerror(errno));
        responder.join(); // it answered everything waiting; closing lets the rest go
    }
    // The fanotify descriptor is closed after the join because the responder polls it until it
    // returns.
    for (int fd : {fan, wake[0], wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void HeldFolderOpens::release()
{
    if (wake[1] >= 0 && ::write(wake[1], "r", 1) != 1)
        qWarning("cannot wake the responder: %s", std::strerror(errno));
}

void HeldFolderOpens::respond()
{
    std::vector<int> held;
    bool released = false;
    for (;;) {
        pollfd fds[2] = {{fan, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // The pipe is handled before new events. Openings still queued are read in a later round
        // and pass because released is set by then; after "q", closing the descriptor frees them.
        if (fds[1].revents) {
            char byte = 'q';
            if (::read(wake[0], &byte, 1) != 1)
                byte = 'q';
            for (int fd : held)
                allow(fan, fd);
            held.clear();
            waiting = 0;
            released = true;
            if (byte == 'q')
                return;
            continue;
        }
        alignas(fanotify_event_metadata) char buffer[4096];
        const ssize_t length = ::read(fan, buffer, sizeof buffer);
        if (length <= 0)
            continue;
        auto *event = reinterpret_cast<const fanotify_event_metadata *>(buffer);
        for (ssize_t left = length; FAN_EVENT_OK(event, left);
             event = FAN_EVENT_NEXT(event, left)) {
            // A queue overflow event carries no descriptor and needs no answer.
            if (event->fd < 0)
                continue;
            if (released || event->pid == maker || !ownThread(event->pid)) {
                allow(fan, event->fd);
            } else {
                held.push_back(event->fd);
                waiting = int(held.size());
            }
        }
    }
}

} // namespace tovana::test
