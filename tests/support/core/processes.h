#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Child processes as Linux's /proc shows them: who they are, their state and the CPU time they
// have used.
namespace tovana::test {

// Whether this system shows its processes so (Linux).
inline bool processesVisible()
{
    return QFile::exists(QStringLiteral("/proc/self/stat"));
}

struct ProcessInfo {
    qint64 pid = 0;
    qint64 parent = 0;
    char state = '?';      // R, S, T (stopped), Z ...
    qint64 cpuTicks = 0;   // user and system time, in clock ticks
    int nice = 0;          // -20 (most favoured) to 19 (only what is left over)
    QStringList arguments; // the command line
};

inline std::optional<ProcessInfo> processInfo(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; the fields after it are plain.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 17)
        return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    info.state = fields.at(0).isEmpty() ? '?' : fields.at(0).at(0);
    info.parent = fields.at(1).toLongLong();
    info.cpuTicks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    info.nice = fields.at(16).toInt();
    for (const QByteArray &arg : cmdline.readAll().split('\0')) {
        if (!arg.isEmpty())
            info.arguments << QString::fromLocal8Bit(arg);
    }
    return info;
}

// Whether peak memory says what a test's own code holds: AddressSanitizer keeps freed memory in
// quarantine (256 MB), so there it says how much passed through.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool peakMemoryMeaningful = false;
#else
inline constexpr bool peakMemoryMeaningful = true;
#endif

// This process's peak resident memory since the last resetPeakMemory (VmHWM), in bytes.
inline qint64 peakMemoryBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

inline void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Whether the process has ended (a zombie nobody reaped yet has ended too).
inline bool processEnded(qint64 pid)
{
    const std::optional<ProcessInfo> info = processInfo(pid);
    return !info || info->state == 'Z';
}

// The living children of `parent` whose program (or script, run by its interpreter) ends with
// `program`.
inline QList<ProcessInfo> childProcesses(qint64 parent, const QString &program)
{
    QList<ProcessInfo> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const std::optional<ProcessInfo> info = processInfo(pid);
        if (!info || info->parent != parent || info->state == 'Z')
            continue;
        const QStringList &args = info->arguments;
        if ((!args.isEmpty() && args.at(0).endsWith(program)) ||
            (args.size() > 1 && args.at(1).endsWith(program)))
            found << *info;
    }
    return found;
}

} // namespace tovana::test
