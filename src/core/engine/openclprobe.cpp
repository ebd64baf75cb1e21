#include "core/engine/openclprobe.h"

#include "core/command/videofilters.h"
#include "core/media/tools.h"

#include <QProcess>
#include <QTimer>

namespace tovana {

namespace {
constexpr int killWaitMs = 1000;
} // namespace

QStringList openClProbeArgs()
{
    return QStringList{"-hide_banner", "-nostdin", "-loglevel", "error"} + openClDeviceArgs() +
           QStringList{"-f",        "lavfi",
                       "-i",        "color=c=gray:s=64x64:d=0.04,format=yuv420p10le",
                       "-vf",       toneMapFilter(true),
                       "-frames:v", "1",
                       "-f",        "null",
                       "-"};
}

QString openClMissingReason(bool ffmpegStarted)
{
    return ffmpegStarted ? QStringLiteral("이 컴퓨터에서는 OpenCL 장치를 쓸 수 없어 톤매핑을 "
                                          "CPU로 합니다.")
                         : QStringLiteral("ffmpeg를 실행할 수 없어 OpenCL을 확인하지 "
                                          "못했습니다.");
}

OpenClProbe::OpenClProbe(QObject *parent, int timeoutMs) : QObject(parent), timeoutMs(timeoutMs) {}

OpenClProbe::~OpenClProbe()
{
    if (process && process->state() != QProcess::NotRunning) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(killWaitMs);
    }
}

void OpenClProbe::start()
{
    if (process)
        return;
    process = new QProcess(this);
    deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this] {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(killWaitMs);
        settle(false, true);
    });
    connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        settle(status == QProcess::NormalExit && code == 0, true);
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            settle(false, false);
    });
    deadline->start(timeoutMs);
    process->start(ffmpegPath(), openClProbeArgs(), QIODevice::ReadOnly);
}

void OpenClProbe::settle(bool works, bool started)
{
    if (done)
        return;
    done = true;
    deadline->stop();
    emit finished(works, works ? QString() : openClMissingReason(started));
}

} // namespace tovana
