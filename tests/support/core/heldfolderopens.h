#pragma once

#include <QString>
#include <atomic>
#include <sys/types.h>
#include <thread>

namespace tovana::test {

// Keeps every thread of this program but the one that made it waiting at the opening of
// `folder` (a listing of it), as a hung share would, until release(); other programs and the
// maker's thread go through. Linux fanotify permission events: it needs CAP_SYS_ADMIN, which
// the tests have where they run as root (CI).
class HeldFolderOpens {
public:
    explicit HeldFolderOpens(const QString &folder);
    ~HeldFolderOpens(); // releases
    HeldFolderOpens(const HeldFolderOpens &) = delete;
    HeldFolderOpens &operator=(const HeldFolderOpens &) = delete;

    // Empty once it holds; otherwise why it cannot.
    const QString &problem() const { return why; }
    // Openings waiting now.
    int held() const { return waiting; }
    // Lets the waiting openings go, and every later one through.
    void release();

private:
    void respond();

    QString why;
    int fan = -1;
    int wake[2] = {-1, -1};
    pid_t maker = 0;
    std::atomic<int> waiting{0};
    std::thread responder;
};

} // namespace tovana::test
