#include "core/engine/processcontrol.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace tovana {

#ifdef Q_OS_WIN

namespace {

// NtSuspendProcess and NtResumeProcess stop and start every thread of the process in one call,
// including threads it makes meanwhile; they are exported by ntdll but not declared by the SDK.
using NtProcessCall = LONG(NTAPI *)(HANDLE);

bool callOnProcess(qint64 pid, const char *name)
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto call =
        ntdll ? reinterpret_cast<NtProcessCall>(GetProcAddress(ntdll, name)) : nullptr;
    if (!call)
        return false;
    const HANDLE process = OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool ok = call(process) >= 0;
    CloseHandle(process);
    return ok;
}

} // namespace

bool suspendProcess(qint64 pid)
{
    return pid > 0 && callOnProcess(pid, "NtSuspendProcess");
}

bool resumeProcess(qint64 pid)
{
    return pid > 0 && callOnProcess(pid, "NtResumeProcess");
}

void setChildProcessPolicy(QProcess *process, bool background)
{
    if (!background)
        return;
    process->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *args) { args->flags |= IDLE_PRIORITY_CLASS; });
}

#else

bool suspendProcess(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0;
}

bool resumeProcess(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), SIGCONT) == 0;
}

void setChildProcessPolicy(QProcess *process, bool background)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process->setChildProcessModifier([background, parent] {
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the program ended before the request was made
            ::_exit(127);
#else
        Q_UNUSED(parent)
#endif
        if (background)
            ::setpriority(PRIO_PROCESS, 0, 19);
    });
}

#endif

} // namespace tovana
