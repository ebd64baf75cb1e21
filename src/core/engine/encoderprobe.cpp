#include "core/engine/encoderprobe.h"

#include "core/command/ffmpegargs.h"
#include "core/media/tools.h"

#include <QProcess>
#include <QTimer>
#include <algorithm>

namespace tovana {

namespace {
constexpr int killWaitMs = 3000;
} // namespace

QMap<int, QString> hardwareEncoderItems()
{
    QMap<int, QString> items;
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
    const bool ffmpegMissing =
        !outcomes.isEmpty() && std::all_of(outcomes.cbegin(), outcomes.cend(), [](ProbeOutcome o) {
            return o == ProbeOutcome::NotStarted;
        });
    if (ffmpegMissing)
        return enabled;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        if (it.key() > 0 && it.key() < enabled.size() && it.value() != ProbeOutcome::Encoded)
            enabled[it.key()] = false;
    }
    return enabled;
}

EncoderProbe::EncoderProbe(QObject *parent, int timeoutMs) : QObject(parent), timeoutMs(timeoutMs)
{
}

EncoderProbe::~EncoderProbe()
{
    // Test encodes still running must neither outlive us nor report to a half-destroyed owner.
    for (QProcess *process : findChildren<QProcess *>()) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(killWaitMs);
        }
    }
}

void EncoderProbe::start()
{
    if (started)
        return;
    started = true;
    deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, &EncoderProbe::giveUp);
    deadline->start(timeoutMs);

    const QMap<int, QString> items = hardwareEncoderItems();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        auto *process = new QProcess(this);
        running.insert(process, it.key());
        connect(process, &QProcess::finished, this,
                [this, process](int code, QProcess::ExitStatus status) {
                    const bool ok = status == QProcess::NormalExit && code == 0;
                    settle(process, ok ? ProbeOutcome::Encoded : ProbeOutcome::Failed);
                    process->deleteLater();
                });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart)
                return;
            settle(process, ProbeOutcome::NotStarted);
            process->deleteLater();
        });
        process->start(ffmpegPath(), encoderProbeArgs(it.value()), QIODevice::ReadWrite);
    }
}

void EncoderProbe::settle(QProcess *process, ProbeOutcome outcome)
{
    const auto it = running.find(process);
    if (it == running.end())
        return; // already given up on
    results.insert(it.value(), outcome);
    running.erase(it);
    if (running.isEmpty()) {
        deadline->stop();
        emit finished();
    }
}

void EncoderProbe::giveUp()
{
    // The killed processes still report their end; it no longer counts.
    const QList<QProcess *> late = running.keys();
    for (QProcess *process : late)
        process->kill();
    for (QProcess *process : late)
        settle(process, ProbeOutcome::TimedOut);
}

} // namespace tovana
