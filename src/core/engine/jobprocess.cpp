#include "core/engine/jobprocess.h"

#include "core/engine/outputfiles.h"
#include "core/engine/processcontrol.h"
#include "core/engine/processend.h"
#include "core/engine/progress.h"
#include "core/media/tools.h"

#include <QDir>
#include <QMetaObject>
#include <algorithm>

namespace tovana {

namespace {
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

JobProcess::JobProcess(const EncodeJob &job, QObject *parent, int stallTimeoutMs)
    : QObject(parent), encodeJob(job), stallWatch(new StallWatch(stallTimeoutMs, this))
{
    connect(stallWatch, &StallWatch::stalledChanged, this, &JobProcess::stalled);
}

JobProcess::~JobProcess()
{
    // Stop ffmpeg with us, and without its end reaching a half-destroyed owner; what it wrote is
    // not a complete output.
    if (process) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(killWaitMs);
        }
    }
    if (!done)
        discardPartialOutput(encodeJob.partial);
}

void JobProcess::start()
{
    if (!encodeJob.startError.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { finish(false, encodeJob.startError); }, Qt::QueuedConnection);
        return;
    }
    process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    setChildProcessPolicy(process, false);
    if (!encodeJob.workDir.isEmpty())
        process->setWorkingDirectory(encodeJob.workDir);
    connect(process, &QProcess::readyReadStandardOutput, this, &JobProcess::readProgress);
    connect(process, &QProcess::readyReadStandardError, this, &JobProcess::collectStderr);
    connect(process, &QProcess::finished, this, &JobProcess::onFinished);
    connect(process, &QProcess::errorOccurred, this, &JobProcess::onError);
    process->start(ffmpegPath(), encodeJob.args, QIODevice::ReadWrite);
    stallWatch->start();
}

void JobProcess::kill()
{
    paused = false;
    if (process && process->state() != QProcess::NotRunning) {
        canceled = true;
        process->kill();
        process->waitForFinished(killWaitMs);
    }
}

bool JobProcess::pause()
{
    if (paused || done || !process || process->state() == QProcess::NotRunning ||
        !suspendProcess(process->processId()))
        return false;
    paused = true;
    pauseClock.start();
    stallWatch->stop(); // standing still on purpose is no stall
    return true;
}

bool JobProcess::resume()
{
    if (!paused || !process || process->state() == QProcess::NotRunning)
        return false;
    paused = false;
    pausedSec += pauseClock.nsecsElapsed() / 1e9;
    stallWatch->start();
    return resumeProcess(process->processId());
}

void JobProcess::readProgress()
{
    stdoutBuffer += process->readAllStandardOutput();
    ProgressState state{positionSec, lastSpeed};
    const QList<ProgressState> reports = consumeProgressLines(stdoutBuffer, state);
    for (const ProgressState &report : reports) {
        if (report.positionSec != positionSec)
            stallWatch->step();
        positionSec = report.positionSec;
        lastSpeed = report.lastSpeed;
        const QString speed = speedExcludingPauses(lastSpeed, positionSec, pausedSec);
        emit progress(filePercent(positionSec, encodeJob.duration), speed,
                      remainingTimeText(positionSec, encodeJob.duration, speed));
    }
    positionSec = state.positionSec;
    lastSpeed = state.lastSpeed;
}

void JobProcess::collectStderr()
{
    const qsizetype seen = stderrTail.size();
    stderrTail += process->readAllStandardError();
    // The new bytes, and enough before them for a mark split over two reads.
    const qsizetype from = std::max<qsizetype>(0, seen - unfinishedOutputMarkLength());
    if (reportsUnfinishedOutput(QByteArrayView(stderrTail).sliced(from)))
        outputUnfinished = true;
    if (stderrTail.size() > logTailBytes)
        stderrTail = stderrTail.right(logTailBytes);
}

void JobProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // Output still buffered when the process ended is read before the result.
    readProgress();
    collectStderr();
    // Only a normal exit with 0 is a converted file, and only when its output was finished.
    const bool exitedWell = status == QProcess::NormalExit && exitCode == 0;
    if (exitedWell && !outputUnfinished) {
        finish(true, {});
        return;
    }
    const QString endLine =
        exitedWell ? unfinishedOutputLine() : ffmpegEndLine(status, exitCode, canceled);
    finish(false, withEndLine(decodeLog(stderrTail), endLine));
}

void JobProcess::onError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    // A process that never ran sends no end: report it once control is back in the event loop
    // (start() may still be on the stack).
    const QString log =
        tr("ffmpeg를 실행할 수 없습니다: %1\n%2")
            .arg(QDir::toNativeSeparators(process->program()), process->errorString());
    QMetaObject::invokeMethod(
        this, [this, log] { finish(false, log); }, Qt::QueuedConnection);
}

void JobProcess::finish(bool ok, const QString &log)
{
    if (done)
        return;
    done = true;
    stallWatch->stop();
    paused = false;
    if (encodeJob.partial.isEmpty()) {
        emit finished(ok, log);
        return;
    }
    if (!ok) {
        discardPartialOutput(encodeJob.partial);
        emit finished(false, log);
        return;
    }
    const CommittedOutput committed =
        commitPartialOutput(encodeJob.partial, encodeJob.output, encodeJob.replaceExisting);
    if (!committed.error.isEmpty()) {
        discardPartialOutput(encodeJob.partial);
        emit finished(false, committed.error);
        return;
    }
    encodeJob.output = committed.path;
    emit finished(true, QString());
}

} // namespace tovana
