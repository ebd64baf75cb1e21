#include "core/engine/framegrab.h"

#include "core/engine/previewcommand.h"
#include "core/engine/processcontrol.h"
#include "core/media/tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace tovana {

namespace {
constexpr int killWaitMs = 3000;

// What a step wrote, read once: the file goes, so a later step that fails shows nothing old.
QByteArray take(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    return bytes;
}

} // namespace

FrameGrabber::FrameGrabber(QObject *parent, int intervalMs)
    : QObject(parent), intervalMs(intervalMs)
{
}

FrameGrabber::~FrameGrabber()
{
    // Stop the preview before its folder goes, and without its end reaching us.
    endProcess();
}

void FrameGrabber::start(Target next)
{
    target = std::move(next);
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tovana-XXXXXX");
    timer = new QTimer(this);
    timer->setInterval(intervalMs);
    connect(timer, &QTimer::timeout, this, &FrameGrabber::grab);
    updateTimer();
}

void FrameGrabber::stop()
{
    stopped = true;
    // A stopped ffmpeg would never end on its own.
    if (paused)
        endProcess();
    paused = false;
    updateTimer();
}

void FrameGrabber::pause()
{
    if (paused || stopped)
        return;
    paused = true;
    updateTimer();
    if (process && process->state() != QProcess::NotRunning)
        suspendProcess(process->processId());
}

void FrameGrabber::resume()
{
    if (!paused)
        return;
    paused = false;
    if (process && process->state() != QProcess::NotRunning)
        resumeProcess(process->processId());
    updateTimer();
}

void FrameGrabber::setEnabled(bool on)
{
    enabled = on;
    updateTimer();
}

void FrameGrabber::updateTimer()
{
    if (!timer)
        return;
    if (stopped || paused || !enabled)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

void FrameGrabber::grab()
{
    if (paused || stopped || !enabled || process || !folder || !folder->isValid())
        return; // never two at once
    const std::optional<GrabTarget> next = target();
    if (!next)
        return;
    const QString slot = QString::number(next->slot);
    const QString source = folder->filePath(QStringLiteral("source-%1.jpg").arg(slot));
    const PreviewCommand command = previewCommand(
        next->job, next->position, source, folder->filePath(QStringLiteral("encoded-") + slot));
    if (command.args.isEmpty())
        return; // nothing to take it from
    grabId = next->id;
    sourceJpeg = source;
    encodedPng = folder->filePath(QStringLiteral("encoded-%1.png").arg(slot));
    encodedFile = command.encodedFile;
    copiesVideo = command.copiesVideo;
    run(command.args, next->job.workDir, &FrameGrabber::grabEnded);
}

void FrameGrabber::run(const QStringList &args, const QString &workDir,
                       void (FrameGrabber::*ended)())
{
    process = new QProcess(this);
    setChildProcessPolicy(process, true);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!workDir.isEmpty())
        process->setWorkingDirectory(workDir);
    connect(process, &QProcess::finished, this, ended);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A run that never started sends no end.
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            process = nullptr;
        }
    });
    process->start(ffmpegPath(), args);
    // The decoding step of a preview whose first run ended as the batch paused.
    if (paused && process && process->state() != QProcess::NotRunning)
        suspendProcess(process->processId());
}

void FrameGrabber::grabEnded()
{
    process->deleteLater();
    process = nullptr;
    sourceFrame = take(sourceJpeg);
    if (copiesVideo) {
        if (!sourceFrame.isEmpty())
            emit frame(grabId, sourceFrame, sourceFrame);
        return;
    }
    if (encodedFile.isEmpty() || QFileInfo(encodedFile).size() <= 0) {
        QFile::remove(encodedFile);
        if (!sourceFrame.isEmpty())
            emit frame(grabId, sourceFrame, {});
        return;
    }
    run(decodedFrameArgs(encodedFile, encodedPng), {}, &FrameGrabber::decodeEnded);
}

void FrameGrabber::decodeEnded()
{
    process->deleteLater();
    process = nullptr;
    QFile::remove(encodedFile);
    const QByteArray encoded = take(encodedPng);
    if (!sourceFrame.isEmpty() || !encoded.isEmpty())
        emit frame(grabId, sourceFrame, encoded);
}

void FrameGrabber::endProcess()
{
    if (!process)
        return;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(killWaitMs);
    }
    process->deleteLater();
    process = nullptr;
}

} // namespace tovana
