#pragma once

#include "core/media/tools.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// Which hardware encoders of the "인코더(가속)" choice work on this machine: each one is asked
// for a one-frame test encode, and the items whose test fails are disabled.
namespace tovana {

class ToolProcess;

enum class ProbeOutcome { Encoded, Failed, NotStarted, TimedOut };

// Long enough for a cold GPU driver to open its first session.
inline constexpr int encoderProbeTimeoutMs = 8000;

// The hardware items of the encoder choice (1 to 3), each with its H.264 encoder.
QMap<int, QString> hardwareEncoderItems();

// One black frame from lavfi into the null muxer; exit code 0 means the encoder opened and
// encoded. The frame is large enough for the smallest size hardware encoders accept.
QStringList encoderProbeArgs(const QString &encoderName);

// Enabled state of each of the `itemCount` items from the outcomes by item index. The software
// item and items never probed stay enabled; so does everything when ffmpeg could not be started
// at all, since the batch start reports a missing ffmpeg itself.
QList<bool> enabledEncoderItems(int itemCount, const QMap<int, ProbeOutcome> &outcomes);

// Runs the test encodes of every hardware item side by side, without blocking.
class EncoderProbe : public QObject {
    Q_OBJECT

public:
    explicit EncoderProbe(QObject *parent = nullptr, int timeoutMs = encoderProbeTimeoutMs,
                          const Tools &tools = Tools::located());

    void start();
    bool isDone() const { return started && running.isEmpty(); }
    QMap<int, ProbeOutcome> outcomes() const { return results; }

signals:
    void finished();

private:
    void settle(ToolProcess *process, ProbeOutcome outcome);

    int timeoutMs;
    QString ffmpeg;
    bool started = false;
    QMap<ToolProcess *, int> running; // item index of each test encode still without an outcome
    QMap<int, ProbeOutcome> results;
};

} // namespace tovana
