#include "core/media/toolcheck.h"

#include "core/media/tools.h"

#include <QProcess>
#include <QTimer>

namespace tovana {

ToolCheck::ToolCheck(QObject *parent, int timeoutMs) : QObject(parent), timeoutMs(timeoutMs) {}

ToolCheck::~ToolCheck()
{
    if (process) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

void ToolCheck::start()
{
    process = new QProcess(this);
    deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        settle(status == QProcess::NormalExit && code == 0);
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            settle(false);
    });
    connect(deadline, &QTimer::timeout, this, [this] {
        process->kill();
        settle(false);
    });
    deadline->start(timeoutMs);
    process->start(ffmpegPath(), versionArgs(), QIODevice::ReadOnly);
}

void ToolCheck::settle(bool available)
{
    if (settled)
        return;
    settled = true;
    deadline->stop();
    emit finished(available);
}

} // namespace tovana
