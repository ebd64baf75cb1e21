/*
 * Finds out which hardware encoders work by running a tiny ffmpeg encode for each and mapping how
 * it ended to an outcome. The encodes run side by side; each one's end moves its item from the
 * running map to the results, and the last one emits the finished signal. The outcomes can then be
 * turned into the enabled state of the encoder choice's items.
 */
#include "core/engine/encoderprobe.h"

#include "core/command/ffmpegargs.h"
#include "core/common/toolprocess.h"

#include <algorithm>

namespace tovana {

namespace {

ProbeOutcome probeOutcome(ToolEnd end, int exitCode)
{
    switch (end) {
    case ToolEnd::NotStarted:
        return ProbeOutcome::NotStarted;
    case ToolEnd::TimedOut:
        return ProbeOutcome::TimedOut;
    case ToolEnd::Exited:
        return exitCode == 0 ? ProbeOutcome::Encoded : ProbeOutcome::Failed;
    // Neither end proves that the encoder works, so both count as failed whatever the exit code.
    case ToolEnd::Crashed:
    case ToolEnd::TooMuchData:
        break;
    }
    return ProbeOutcome::Failed;
}

} // namespace

QMap<int, QString> hardwareEncoderItems()
{
    QMap<int, QString> items;
    // Item 0 is the software encoder, which is not probed.
    for (int item = 1; item < choiceCount(videoEncoderChoices); ++item)
        items.insert(item, videoEncoderName(VideoCodec::H264, VideoEncoder(item)));
    return items;
}

QStringList encoderProbeArgs(const QString &encoderName)
{
    return {"-hide_banner", "-nostdin", "-loglevel", "error",
            "-f",           "lavfi",    "-i",        "color=c=black:s=256x256:r=25:d=1",
            "-frames:v",    "1",        "-c:v",      encoderName,
            "-f",           "null",     "-"};
}

QList<bool> enabledEncoderItems(int itemCount, const QMap<int, ProbeOutcome> &outcomes)
{
    QList<bool> enabled(qMax(itemCount, 0), true);
    // Only when every probe failed to start is ffmpeg taken as missing; a lone NotStarted among
    // other outcomes disables its item.
    const bool ffmpegMissing =
        !outcomes.isEmpty() && std::all_of(outcomes.cbegin(), outcomes.cend(), [](ProbeOutcome o) {
            return o == ProbeOutcome::NotStarted;
        });
    if (ffmpegMissing)
        return enabled;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        // Keys outside the list are ignored. With 4 items and outcomes 1 Encoded, 2 Failed, 3
        // TimedOut, items 0 and 1 stay enabled.
        if (it.key() > 0 && it.key() < enabled.size() && it.value() != ProbeOutcome::Encoded)
            enabled[it.key()] = false;
    }
    return enabled;
}

EncoderProbe::EncoderProbe(QObject *parent, int timeoutMs, const Tools &tools)
    : QObject(parent), timeoutMs(timeoutMs), ffmpeg(tools.ffmpeg)
{
}

void EncoderProbe::start()
{
    // The probes run once per object; later calls do nothing, even after they are done.
    if (started)
        return;
    started = true;

    const QMap<int, QString> items = hardwareEncoderItems();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        auto *process = new ToolProcess(this);
        process->setOutput(ToolProcess::Output::Discard);
        process->setDeadline(timeoutMs);
        running.insert(process, it.key());
        connect(process, &ToolProcess::finished, this, [this, process](ToolEnd end, int code) {
            settle(process, probeOutcome(end, code));
        });
        process->start(ffmpeg, encoderProbeArgs(it.value()), QIODevice::ReadWrite);
    }
}

void EncoderProbe::settle(ToolProcess *process, ProbeOutcome outcome)
{
    const auto it = running.find(process);
    if (it == running.end())
        return; // already given up on
    // Stored and taken off the running map before the signal, so a slot on finished() sees
    // isDone() true and the full outcomes.
    results.insert(it.value(), outcome);
    running.erase(it);
    process->discard();
    // Deleted later because this runs inside the process's own finished signal.
    process->deleteLater();
    if (running.isEmpty())
        emit finished();
}

} // namespace tovana
