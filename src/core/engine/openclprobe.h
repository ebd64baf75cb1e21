#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QTimer;

// Whether OpenCL tone mapping works on this machine: one tiny 10-bit frame through
// tonemap_opencl, asked in the background like the hardware encoders.
namespace tovana {

inline constexpr int openClProbeTimeoutMs = 8000;

QStringList openClProbeArgs();

// The tool tip of the disabled "OpenCL 가속" box: why it cannot be used.
QString openClMissingReason(bool ffmpegStarted);

class OpenClProbe : public QObject {
    Q_OBJECT

public:
    explicit OpenClProbe(QObject *parent = nullptr, int timeoutMs = openClProbeTimeoutMs);
    ~OpenClProbe() override;

    void start();

signals:
    // Once. `works` when the test frame went through; otherwise `reason` says why not.
    void finished(bool works, const QString &reason);

private:
    void settle(bool works, bool started);

    int timeoutMs;
    QProcess *process = nullptr;
    QTimer *deadline = nullptr;
    bool done = false;
};

} // namespace tovana
