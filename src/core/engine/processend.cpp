#include "core/engine/processend.h"

#include <csignal>

namespace tovana {

QString signalName(int signal)
{
#ifdef Q_OS_WIN
    Q_UNUSED(signal)
    return {};
#else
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
    return name.isEmpty()
               ? QStringLiteral("ffmpeg가 신호 %1로 종료되었습니다").arg(exitCode)
               : QStringLiteral("ffmpeg가 신호 %1(%2)로 종료되었습니다").arg(exitCode).arg(name);
#endif
}

QString withEndLine(const QString &log, const QString &endLine)
{
    if (log.isEmpty() || log.endsWith(QLatin1Char('\n')))
        return log + endLine;
    return log + QLatin1Char('\n') + endLine;
}

} // namespace tovana
