#pragma once

#include "core/media/tools.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Whether OpenCL tone mapping works on this machine: one tiny 10-bit frame through
// tonemap_opencl, asked in the background like the hardware encoders.
namespace tovana {

class ToolProcess;

inline constexpr int openClProbeTimeoutMs = 8000;

QStringList openClProbeArgs();

// The tool tip of the disabled "OpenCL 가속" box: why it cannot be used.
QString openClMissingReason(bool ffmpegStarted);

class OpenClProbe : public QObject {
    Q_OBJECT

public:
    explicit OpenClProbe(QObject *parent = nullptr, int timeoutMs = openClProbeTimeoutMs,
                         const Tools &tools = Tools::located());

    void start();

signals:
    // Once. `works` when the test frame went through; otherwise `reason` says why not.
    void finished(bool works, const QString &reason);

private:
    int timeoutMs;
    QString ffmpeg;
    ToolProcess *process = nullptr;
};

} // namespace tovana
