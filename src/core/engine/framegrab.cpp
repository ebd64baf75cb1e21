#include "core/engine/framegrab.h"

#include "core/common/toolprocess.h"
#include "core/engine/previewcommand.h"
#include "core/engine/previewspacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace tovana {

namespace {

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

FrameGrabber::FrameGrabber(QObject *parent, const Tools &tools, int intervalMs)
    : QObject(parent), ffmpeg(tools.ffmpeg), intervalMs(intervalMs)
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
    if (process) {
        process->suspend();
        grabTimed = false; // its time would count the pause
    }
}

void FrameGrabber::resume()
{
    if (!paused)
        return;
    paused = false;
    if (process)
        process->resume();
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
    grabFileSeconds = next->job.duration;
    grabClock.start();
    grabTimed = true;
    sourceJpeg = source;
    encodedPng = folder->filePath(QStringLiteral("encoded-%1.png").arg(slot));
    encodedFile = command.encodedFile;
    copiesVideo = command.copiesVideo;
    run(command.args, next->job.workDir, &FrameGrabber::grabEnded);
}

void FrameGrabber::run(const QStringList &args, const QString &workDir,
                       void (FrameGrabber::*ended)())
{
    process = new ToolProcess(this);
    process->setPriority(ToolPriority::Lowest);
    process->setOutput(ToolProcess::Output::Discard);
    process->setWorkingDirectory(workDir);
    connect(process, &ToolProcess::finished, this, [this, ended](ToolEnd end) {
        // A run that never started wrote nothing to go on with.
        if (end == ToolEnd::NotStarted)
            endProcess();
        else
            (this->*ended)();
    });
    process->start(ffmpeg, args);
    // The decoding step of a preview whose first run ended as the batch paused.
    if (paused)
        process->suspend();
}

void FrameGrabber::grabEnded()
{
    process->deleteLater();
    process = nullptr;
    sourceFrame = take(sourceJpeg);
    if (copiesVideo) {
        paceNext();
        if (!sourceFrame.isEmpty())
            emit frame(grabId, sourceFrame, sourceFrame);
        return;
    }
    if (encodedFile.isEmpty() || QFileInfo(encodedFile).size() <= 0) {
        QFile::remove(encodedFile);
        paceNext();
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
    paceNext();
    if (!sourceFrame.isEmpty() || !encoded.isEmpty())
        emit frame(grabId, sourceFrame, encoded);
}

void FrameGrabber::paceNext()
{
    // The next one as far off, from now, as this file's length, the machine's load and this
    // preview's own time say.
    const int tookMs = grabTimed ? int(grabClock.elapsed()) : 0;
    timer->setInterval(previewIntervalMs(grabFileSeconds, runningTasksBesideUs(),
                                         QThread::idealThreadCount(), tookMs, intervalMs));
}

void FrameGrabber::endProcess()
{
    if (!process)
        return;
    process->discard();
    process->deleteLater();
    process = nullptr;
}

} // namespace tovana
