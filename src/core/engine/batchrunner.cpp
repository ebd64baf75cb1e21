#include "engine/encoder.h"

#include "engine/progress.h"
#include "engine/tools.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace tovana {

namespace {
constexpr int previewIntervalMs = 1600;
constexpr int killWaitMs = 3000;
} // namespace

QString decodeLog(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes);
#else
    return QString::fromUtf8(bytes);
#endif
}

Encoder::Encoder(QObject *parent) : QObject(parent) {}

Encoder::~Encoder()
{
    // Stop the children before the frame folder goes, and without their end reaching us.
    for (QProcess *p : {process, previewProcess}) {
        if (!p)
            continue;
        p->disconnect(this);
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(killWaitMs);
        }
    }
}

void Encoder::start(const QList<EncodeJob> &batch)
{
    jobs = batch;
    current = -1;
    canceled = false;
    anyFailed = false;
    previewDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tovana-XXXXXX");
    previewTimer = new QTimer(this);
    previewTimer->setInterval(previewIntervalMs);
    connect(previewTimer, &QTimer::timeout, this, &Encoder::capturePreview);
    previewTimer->start();
    startNext();
}

void Encoder::startNext()
{
    ++current;
    if (canceled || current >= jobs.size()) {
        if (previewTimer)
            previewTimer->stop();
        const bool ok = !canceled && !anyFailed;
        current = -1;
        emit allFinished(ok);
        return;
    }
    const EncodeJob &job = jobs.at(current);
    positionSec = 0;
    lastSpeed.clear();
    stdoutBuffer.clear();
    stderrTail.clear();
    emit fileStarted(current + 1, int(jobs.size()), job.name, job.row);

    process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    if (!job.workDir.isEmpty())
        process->setWorkingDirectory(job.workDir);
    connect(process, &QProcess::readyReadStandardOutput, this, &Encoder::readProgress);
    connect(process, &QProcess::readyReadStandardError, this, &Encoder::collectStderr);
    connect(process, &QProcess::finished, this, &Encoder::onProcessFinished);
    QProcess *started = process;
    connect(process, &QProcess::errorOccurred, this,
            [this, started](QProcess::ProcessError error) { onProcessError(started, error); });
    process->start(ffmpegPath(), job.args, QIODevice::ReadWrite);
}

void Encoder::readProgress()
{
    if (!process)
        return;
    stdoutBuffer += process->readAllStandardOutput();
    ProgressState state{positionSec, lastSpeed};
    const QList<ProgressState> reports = consumeProgressLines(stdoutBuffer, state);
    for (const ProgressState &report : reports) {
        positionSec = report.positionSec;
        lastSpeed = report.lastSpeed;
        reportProgress();
    }
    positionSec = state.positionSec;
    lastSpeed = state.lastSpeed;
}

void Encoder::reportProgress()
{
    const EncodeJob &job = jobs.at(current);
    const int pct = filePercent(positionSec, job.duration);
    const QString eta = remainingTimeText(positionSec, job.duration, lastSpeed);
    emit fileProgress(job.row, pct, lastSpeed, eta);
    emit overallProgress(overallPercent(pct, current, int(jobs.size())));
}

void Encoder::collectStderr()
{
    if (!process)
        return;
    stderrTail += process->readAllStandardError();
    if (stderrTail.size() > logTailBytes)
        stderrTail = stderrTail.right(logTailBytes);
}

void Encoder::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    // A crash's exit code means nothing; only a normal exit with 0 is a converted file.
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    finishCurrent(ok, ok ? QString() : decodeLog(stderrTail));
}

void Encoder::onProcessError(QProcess *failed, QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    // A process that never ran sends no end: report it as a failed file once control is back in
    // the event loop (start() may still be on the stack) and go on with the batch.
    const QString log =
        tr("ffmpeg를 실행할 수 없습니다: %1\n%2")
            .arg(QDir::toNativeSeparators(failed->program()), failed->errorString());
    QPointer<QProcess> guard(failed);
    QMetaObject::invokeMethod(
        this,
        [this, guard, log] {
            if (guard && guard == process)
                finishCurrent(false, log);
        },
        Qt::QueuedConnection);
}

void Encoder::finishCurrent(bool ok, const QString &errorLog)
{
    if (!ok)
        anyFailed = true;
    if (current >= 0 && current < jobs.size())
        emit fileFinished(jobs.at(current).row, ok, ok ? QString() : errorLog);
    if (process) {
        process->disconnect(this);
        process->deleteLater();
        process = nullptr;
    }
    startNext();
}

void Encoder::cancel()
{
    canceled = true;
    if (previewTimer)
        previewTimer->stop();
    if (process && process->state() != QProcess::NotRunning) {
        process->kill();
        if (process)
            process->waitForFinished(killWaitMs);
    }
}

} // namespace tovana
