/*
 * Runs one child process through QProcess, from its start to a single report of its end. start()
 * applies the platform's policy, connects the readers, arms the deadline and only then launches.
 * Output comes in through readOutput() and readLog(). The deadline and the output cap both go
 * through endWith(), which records its reason before it kills, so that onFinished() reports that
 * reason and not a crash. Several paths can reach report(), but the reported flag lets only the
 * first one through, and discard() sets it to silence them all.
 */
#include "core/common/toolprocess.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <utility>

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

namespace {

#ifdef Q_OS_WIN

// Every child is put in one job that kills what it holds when its last handle closes, which the
// system does when this program ends in any way.
HANDLE childJob()
{
    static const HANDLE job = [] {
        const HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (created) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits);
        }
        return created;
    }();
    // The handle stays open while the program runs: closing it would be the last close and would
    // kill the children in the job.
    return job;
}

void joinChildJob(qint64 pid)
{
    const HANDLE job = childJob();
    const HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!job || !child)
        return;
    AssignProcessToJobObject(job, child);
    CloseHandle(child);
}

// NtSuspendProcess and NtResumeProcess stop and start every thread of the process in one call,
// including threads it makes meanwhile; they are exported by ntdll but not declared by the SDK.
using NtProcessCall = LONG(NTAPI *)(HANDLE);

bool callOnProcess(qint64 pid, const char *name)
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto call =
        ntdll ? reinterpret_cast<NtProcessCall>(GetProcAddress(ntdll, name)) : nullptr;
    if (!call || pid <= 0)
        return false;
    const HANDLE handle = OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, DWORD(pid));
    if (!handle)
        return false;
    // The calls return an NTSTATUS, which is negative on failure.
    const bool ok = call(handle) >= 0;
    CloseHandle(handle);
    return ok;
}

void applyPolicy(QProcess *process, ToolPriority priority)
{
    // The job needs a process id, which exists only once the process has started.
    QObject::connect(process, &QProcess::started, process,
                     [process] { joinChildJob(process->processId()); });
    if (priority == ToolPriority::Lowest) {
        process->setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *args) { args->flags |= IDLE_PRIORITY_CLASS; });
    }
}

bool suspendPid(qint64 pid)
{
    return callOnProcess(pid, "NtSuspendProcess");
}

bool resumePid(qint64 pid)
{
    return callOnProcess(pid, "NtResumeProcess");
}

#else

void applyPolicy(QProcess *process, ToolPriority priority)
{
    // Read before the fork, because the child compares it with its own parent's id to notice that
    // this program has already gone.
    const pid_t parent = ::getpid();
    const bool lowest = priority == ToolPriority::Lowest;
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process->setChildProcessModifier([lowest, parent] {
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the program ended before the request was made
            ::_exit(127);
#else
        Q_UNUSED(parent)
#endif
        if (lowest)
            ::setpriority(PRIO_PROCESS, 0, 19);
    });
}

// processId() is 0 when nothing runs, and kill() with 0 would signal this program's whole process
// group, hence the check. resumePid() has the same one.
bool suspendPid(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0;
}

bool resumePid(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), SIGCONT) == 0;
}

#endif

} // namespace

ToolProcess::ToolProcess(QObject *parent) : QObject(parent) {}

ToolProcess::~ToolProcess()
{
    discard();
}

void ToolProcess::start(const QString &program, const QStringList &args, QIODevice::OpenMode mode)
{
    programPath = program;
    process = new QProcess(this);
    // Must come before process->start(), which is when QProcess uses the modifier set here.
    applyPolicy(process, priority);
    if (!workDir.isEmpty())
        process->setWorkingDirectory(workDir);
    if (outputMode == Output::Discard) {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    } else {
        process->setProcessChannelMode(mergeChannels ? QProcess::MergedChannels
                                                     : QProcess::SeparateChannels);
        connect(process, &QProcess::readyReadStandardOutput, this, &ToolProcess::readOutput);
        connect(process, &QProcess::readyReadStandardError, this, &ToolProcess::readLog);
    }
    connect(process, &QProcess::finished, this, &ToolProcess::onFinished);
    // A failed start brings no finished signal from QProcess, so it is reported from here. Other
    // errors are passed over: a crash, for one, still arrives through onFinished().
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        // start() may still be on the caller's stack.
        QMetaObject::invokeMethod(
            this, [this] { report(ToolEnd::NotStarted, -1); }, Qt::QueuedConnection);
    });
    if (deadlineMs > 0) {
        deadline = new QTimer(this);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this] { endWith(ToolEnd::TimedOut); });
        deadline->start(deadlineMs);
    }
    process->start(program, args, mode);
}

// The finished signal can be emitted from inside the wait, so a caller may get the report before
// this returns.
void ToolProcess::kill()
{
    if (!isRunning())
        return;
    process->kill();
    process->waitForFinished(killWaitMs);
}

void ToolProcess::discard()
{
    // Set first, so that a NotStarted report already queued finds it and stays silent. With the
    // signals disconnected below, the wait cannot reach onFinished() either.
    reported = true;
    if (deadline)
        deadline->stop();
    if (!process)
        return;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(killWaitMs);
    }
}

bool ToolProcess::suspend()
{
    if (!isRunning() || !suspendPid(process->processId()))
        return false;
    if (deadline && deadline->isActive()) {
        // At least 1, because resume() restarts the deadline only for a value above 0; a timer
        // that is just due would otherwise be lost. A second suspend() finds the timer stopped and
        // keeps the value saved by the first.
        deadlineLeftMs = std::max(deadline->remainingTime(), 1);
        deadline->stop();
    }
    return true;
}

bool ToolProcess::resume()
{
    if (!isRunning() || !resumePid(process->processId()))
        return false;
    // Puts -1 back while it starts the timer, so a resume() without a suspend() before it leaves a
    // running deadline alone.
    if (deadline && deadlineLeftMs > 0)
        deadline->start(std::exchange(deadlineLeftMs, -1));
    return true;
}

// True means that QProcess took all the bytes, not that the child has read them.
bool ToolProcess::write(const QByteArray &bytes)
{
    return isRunning() && process->write(bytes) == bytes.size();
}

bool ToolProcess::isRunning() const
{
    return process && process->state() != QProcess::NotRunning;
}

QString ToolProcess::errorString() const
{
    return process ? process->errorString() : QString();
}

void ToolProcess::readOutput()
{
    const QByteArray bytes = process->readAllStandardOutput();
    if (outputMode == Output::Stream) {
        emit outputArrived(bytes);
        return;
    }
    if (ending)
        return;
    // The piece that would pass the cap is not kept, so collected stays within it. With a cap of
    // 1000 and 900 bytes held, 100 more still fit, while 101 end the run.
    if (collected.size() + bytes.size() > outputCap) {
        endWith(ToolEnd::TooMuchData);
        return;
    }
    collected += bytes;
}

void ToolProcess::readLog()
{
    if (mergeChannels)
        return; // it all came as output
    const QByteArray bytes = process->readAllStandardError();
    // Only the end is kept: at a limit of 24000, a tail of 23900 bytes and 300 new ones drop the
    // oldest 200. Listeners still get the whole piece.
    tail += bytes;
    if (tail.size() > logTailBytes)
        tail = tail.right(logTailBytes);
    emit logArrived(bytes);
}

void ToolProcess::endWith(ToolEnd end)
{
    if (ending || reported)
        return;
    // Set before the kill, since onFinished() may run inside the wait below and picks the reason
    // by this flag. It also makes readOutput() drop what still arrives in Collect mode.
    ending = true;
    endReason = end;
    if (!isRunning()) {
        report(end, -1);
        return;
    }
    process->kill();
    // A process stuck in the kernel may not go within the wait; the end is reported anyway.
    if (!process->waitForFinished(killWaitMs))
        report(end, -1);
}

void ToolProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // What was still buffered when the process ended.
    if (outputMode != Output::Discard) {
        readOutput();
        readLog();
    }
    // The last read above can itself pass the cap. endWith() then finds the process gone and
    // reports at once with -1, and the report here does nothing.
    if (ending)
        report(endReason, exitCode);
    else
        report(status == QProcess::NormalExit ? ToolEnd::Exited : ToolEnd::Crashed, exitCode);
}

void ToolProcess::report(ToolEnd end, int exitCode)
{
    if (reported)
        return;
    reported = true;
    if (deadline)
        deadline->stop();
    emit finished(end, exitCode);
}

} // namespace tovana
