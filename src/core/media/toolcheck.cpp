/*
 * Runs ffmpeg once with its output discarded and boils the result down to a yes or no: a timeout,
 * a failed start and a nonzero exit code all report unavailable.
 */
#include "core/media/toolcheck.h"

#include "core/common/toolprocess.h"

namespace tovana {

ToolCheck::ToolCheck(QObject *parent, int timeoutMs, const Tools &tools)
    : QObject(parent), timeoutMs(timeoutMs), ffmpeg(tools.ffmpeg)
{
}

void ToolCheck::start()
{
    process = new ToolProcess(this);
    process->setOutput(ToolProcess::Output::Discard);
    process->setDeadline(timeoutMs);
    connect(process, &ToolProcess::finished, this,
            [this](ToolEnd end, int code) { emit finished(end == ToolEnd::Exited && code == 0); });
    process->start(ffmpeg, versionArgs());
}

} // namespace tovana
