/*
 * Finds out whether OpenCL tone mapping works here by running it once in ffmpeg and reporting the
 * result through a signal, with a reason for the user when it does not.
 */
#include "core/engine/openclprobe.h"

#include "core/command/videofilters.h"
#include "core/common/toolprocess.h"

namespace tovana {

QStringList openClProbeArgs()
{
    // At the color source's default 25 frames a second, 0.04 s is a single frame; the null output
    // writes no file.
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

OpenClProbe::OpenClProbe(QObject *parent, int timeoutMs, const Tools &tools)
    : QObject(parent), timeoutMs(timeoutMs), ffmpeg(tools.ffmpeg)
{
}

void OpenClProbe::start()
{
    // The process pointer stays set after the run, so a second call starts nothing and sends no
    // second result.
    if (process)
        return;
    process = new ToolProcess(this);
    process->setOutput(ToolProcess::Output::Discard);
    process->setDeadline(timeoutMs);
    connect(process, &ToolProcess::finished, this, [this](ToolEnd end, int code) {
        // A crash or nonzero exit counts as no usable device; only a failed start gets the other
        // reason.
        const bool works = end == ToolEnd::Exited && code == 0;
        emit finished(works, works ? QString() : openClMissingReason(end != ToolEnd::NotStarted));
    });
    process->start(ffmpeg, openClProbeArgs());
}

} // namespace tovana
