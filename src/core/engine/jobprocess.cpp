#include "core/engine/jobprocess.h"

#include "core/engine/afterencode.h"
#include "core/engine/outputchecker.h"
#include "core/engine/outputfiles.h"
#include "core/engine/postencode.h"
#include "core/engine/processend.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace tovana {

QString decodeLog(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes);
#else
    return QString::fromUtf8(bytes);
#endif
}

JobProcess::JobProcess(const EncodeJob &job, QObject *parent, int stallTimeoutMs,
                       const Tools &tools)
    : QObject(parent), encodeJob(job), tools(tools),
      stallWatch(new StallWatch(stallTimeoutMs, this))
{
    connect(stallWatch, &StallWatch::stalledChanged, this, &JobProcess::stalled);
}

JobProcess::~JobProcess()
{
    // Stop ffmpeg with us, and without its end reaching a half-destroyed owner; what it wrote is
    // not a complete output.
    if (process)
        process->discard();
    if (!done) {
        removeCueFile();
        discardPartialOutput(encodeJob.partial);
    }
}

void JobProcess::start()
{
    if (!encodeJob.refusal.isEmpty()) {
        // Reported once control is back in the event loop, as a program that could not start.
        QMetaObject::invokeMethod(
            this, [this] { finish(false, encodeJob.refusal); }, Qt::QueuedConnection);
        return;
    }
    cutting = !encodeJob.cueArgs.isEmpty();
    launch(cutting ? encodeJob.cueArgs : encodeJob.args);
    stallWatch->start();
}

void JobProcess::removeCueFile()
{
    if (!encodeJob.cueFile.isEmpty())
        QFile::remove(encodeJob.cueFile);
}

void JobProcess::launch(const QStringList &args)
{
    if (process) {
        process->discard();
        process->deleteLater();
    }
    process = new ToolProcess(this);
    process->setOutput(ToolProcess::Output::Stream);
    process->setWorkingDirectory(encodeJob.workDir);
    connect(process, &ToolProcess::outputArrived, this, &JobProcess::readProgress);
    connect(process, &ToolProcess::logArrived, this, &JobProcess::scanLog);
    connect(process, &ToolProcess::finished, this, &JobProcess::onFinished);
    process->start(tools.ffmpeg, args, QIODevice::ReadWrite);
}

void JobProcess::kill()
{
    paused = false;
    if (checker) {
        delete checker;
        checker = nullptr;
        finish(false, withEndLine(decodeLog(process->logTail()),
                                  ffmpegEndLine(QProcess::NormalExit, 0, true)));
        return;
    }
    if (process && process->isRunning()) {
        canceled = true;
        process->kill();
    }
}

bool JobProcess::pause()
{
    if (paused || done || !process)
        return false;
    if (checker)
        checker->pause();
    else if (!process->suspend())
        return false;
    paused = true;
    pauseClock.start();
    stallWatch->stop(); // standing still on purpose is no stall
    return true;
}

bool JobProcess::resume()
{
    if (!paused || !process)
        return false;
    if (checker) {
        paused = false;
        checker->resume();
        return true;
    }
    if (!process->isRunning())
        return false;
    paused = false;
    pausedSec += pauseClock.nsecsElapsed() / 1e9;
    stallWatch->start();
    return process->resume();
}

void JobProcess::readProgress(const QByteArray &bytes)
{
    if (cutting) {
        // The cut's position stands still between cues while it reads on: each of its blocks
        // is a step, and a cut that stopped sending them is hung. None is the file's progress.
        for (qsizetype blocks = cutProgress.feed(bytes).size(); blocks > 0; --blocks)
            stallWatch->step();
        return;
    }
    for (const ProgressState &report : progressReader.feed(bytes)) {
        if (report.positionSec != positionSec)
            stallWatch->step();
        positionSec = report.positionSec;
        lastSpeed = report.lastSpeed;
        const QString speed = speedExcludingPauses(lastSpeed, positionSec, pausedSec);
        emit progress(filePercent(positionSec, encodeJob.duration), speed,
                      remainingTimeText(positionSec, encodeJob.duration, speed));
    }
    positionSec = progressReader.state().positionSec;
    lastSpeed = progressReader.state().lastSpeed;
}

void JobProcess::scanLog(const QByteArray &bytes)
{
    // The new bytes, and enough before them for a mark split over two reads.
    markWindow += bytes;
    if (reportsUnfinishedOutput(markWindow))
        outputUnfinished = true;
    markWindow = markWindow.right(unfinishedOutputMarkLength());
}

void JobProcess::onFinished(ToolEnd end, int exitCode)
{
    if (end == ToolEnd::NotStarted) {
        finish(false,
               tr("ffmpeg를 실행할 수 없습니다: %1\n%2")
                   .arg(QDir::toNativeSeparators(process->program()), process->errorString()));
        return;
    }
    // Only a normal exit with 0 is a converted file, and only when its output was finished.
    const QProcess::ExitStatus status =
        end == ToolEnd::Exited ? QProcess::NormalExit : QProcess::CrashExit;
    const bool exitedWell = status == QProcess::NormalExit && exitCode == 0;
    if (cutting && exitedWell && !outputUnfinished) {
        cutting = false;
        launch(encodeJob.args);
        return;
    }
    if (exitedWell && !outputUnfinished) {
        if (encodeJob.partial.isEmpty())
            finish(true, {});
        else
            checkOutput();
        return;
    }
    const QString endLine =
        exitedWell ? unfinishedOutputLine() : ffmpegEndLine(status, exitCode, canceled);
    finish(false, withEndLine(decodeLog(process->logTail()), endLine));
}

void JobProcess::checkOutput()
{
    stallWatch->stop(); // ffmpeg is done; the check makes no progress lines
    checker = new OutputChecker(tools, this);
    connect(checker, &OutputChecker::finished, this, [this](const QString &failure) {
        checker->deleteLater();
        checker = nullptr;
        const PostEncodeDecision decision = postEncodeDecision(failure);
        if (decision.action == PostEncodeAction::Commit)
            finish(true, {});
        else
            finish(false, withEndLine(decodeLog(process->logTail()), decision.reason));
    });
    checker->start(encodeJob.partial, encodeJob.expected, positionSec, encodeJob.fullDecodeCheck);
    emit encoded();
}

void JobProcess::finish(bool ok, const QString &log)
{
    if (done)
        return;
    done = true;
    stallWatch->stop();
    paused = false;
    removeCueFile(); // before the private folder goes, which only an empty one does
    if (encodeJob.partial.isEmpty()) {
        emit finished(ok, log);
        return;
    }
    if (!ok) {
        discardPartialOutput(encodeJob.partial);
        emit finished(false, log);
        return;
    }
    // Decided before the output takes its name: a file it would replace stays when it is not
    // kept.
    settled = afterEncode(encodeJob, QFileInfo(encodeJob.partial).size());
    if (settled.kind != AfterEncode::Keep) {
        // Encoded again into the same private folder: only the file goes.
        if (settled.kind == AfterEncode::Retry)
            QFile::remove(encodeJob.partial);
        else
            discardPartialOutput(encodeJob.partial);
        emit finished(true, QString());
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
