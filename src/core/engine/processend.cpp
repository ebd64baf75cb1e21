/*
 * Looks for signs of an unfinished output in ffmpeg's log and words the line that tells how the
 * process ended. The search and the longest mark length read one table, so a new mark reaches
 * both. The end line is built apart from the log, and withEndLine joins the two.
 */
#include "core/engine/processend.h"

#include <algorithm>
#include <csignal>

namespace tovana {

namespace {

// What ffmpeg prints when finishing the output fails (fftools, after av_write_trailer and
// avio_closep).
const char *const unfinishedOutputMarks[] = {"Error writing trailer of ", "Error closing file "};

} // namespace

bool reportsUnfinishedOutput(QByteArrayView log)
{
    for (const char *mark : unfinishedOutputMarks) {
        if (log.contains(QByteArrayView(mark)))
            return true;
    }
    return false;
}

qsizetype unfinishedOutputMarkLength()
{
    // 25 with these marks (the other has 19): keeping the last 24 bytes of a read is enough to
    // find a mark split across two.
    qsizetype longest = 0;
    for (const char *mark : unfinishedOutputMarks)
        longest = std::max(longest, qsizetype(qstrlen(mark)));
    return longest;
}

QString signalName(int signal)
{
#ifdef Q_OS_WIN
    Q_UNUSED(signal)
    return {};
#else
    // The system's own constants, since numbers differ: SIGUSR1 is 10 on most Linux machines and
    // 30 on macOS.
    static const struct {
        int number;
        const char *name;
    } names[] = {
        {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},     {SIGILL, "SIGILL"},
        {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},       {SIGFPE, "SIGFPE"},
        {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"},     {SIGUSR2, "SIGUSR2"},
        {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"},     {SIGXCPU, "SIGXCPU"},
        {SIGXFSZ, "SIGXFSZ"}, {SIGSYS, "SIGSYS"},   {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}};
    for (const auto &entry : names) {
        if (entry.number == signal)
            return QString::fromLatin1(entry.name);
    }
    return {};
#endif
}

QString ffmpegEndLine(QProcess::ExitStatus status, int exitCode, bool canceled)
{
    // Comes first, or a process killed by the cancel would be reported as a crash.
    if (canceled)
        return QStringLiteral("인코딩을 취소해 ffmpeg를 중단했습니다");
    if (status == QProcess::NormalExit)
        return QStringLiteral("ffmpeg가 종료 코드 %1로 끝났습니다").arg(exitCode);
#ifdef Q_OS_WIN
    // A crash's code is the exception that ended it (0xC0000005 and the like).
    return QStringLiteral("ffmpeg가 비정상 종료되었습니다 (코드 0x%1)")
        .arg(quint32(exitCode), 8, 16, QLatin1Char('0'));
#else
    const QString name = signalName(exitCode);
    // A signal not in the table, such as a real-time one, shows its number alone.
    return name.isEmpty()
               ? QStringLiteral("ffmpeg가 신호 %1로 종료되었습니다").arg(exitCode)
               : QStringLiteral("ffmpeg가 신호 %1(%2)로 종료되었습니다").arg(exitCode).arg(name);
#endif
}

QString unfinishedOutputLine()
{
    return QStringLiteral("ffmpeg가 출력 파일을 끝까지 쓰지 못했습니다 (디스크 공간을 확인하세요)");
}

QString withEndLine(const QString &log, const QString &endLine)
{
    // An empty log takes no break, which would leave a blank first line.
    if (log.isEmpty() || log.endsWith(QLatin1Char('\n')))
        return log + endLine;
    return log + QLatin1Char('\n') + endLine;
}

} // namespace tovana
