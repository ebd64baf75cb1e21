#include "core/engine/framegrab.h"

#include "core/media/tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace tovana {

namespace {
constexpr int grabIntervalMs = 1600;
constexpr int killWaitMs = 3000;
} // namespace

FrameGrabber::FrameGrabber(QObject *parent) : QObject(parent) {}

FrameGrabber::~FrameGrabber()
{
    // Stop the grab before its folder goes, and without its end reaching us.
    if (process) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(killWaitMs);
        }
    }
}

void FrameGrabber::start(Target next)
{
    target = std::move(next);
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tovana-XXXXXX");
    timer = new QTimer(this);
    timer->setInterval(grabIntervalMs);
    connect(timer, &QTimer::timeout, this, &FrameGrabber::grab);
    timer->start();
}

void FrameGrabber::stop()
{
    if (timer)
        timer->stop();
}

void FrameGrabber::grab()
{
    if (process && process->state() != QProcess::NotRunning)
        return;
    if (!folder || !folder->isValid())
        return;
    const std::optional<GrabTarget> next = target();
    if (!next)
        return;
    if (process) // a grab that never started sends no end
        process->deleteLater();

    const QString path = folder->filePath(QStringLiteral("tovana-prev-%1.jpg").arg(next->slot));
    const quint64 id = next->id;
    process = new QProcess(this);
    connect(process, &QProcess::finished, this, [this, path, id] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray jpeg = file.readAll();
            if (!jpeg.isEmpty())
                emit frame(id, jpeg);
        }
        process->deleteLater();
        process = nullptr;
    });
    process->start(ffmpegPath(), frameGrabArgs(next->position, next->input, path),
                   QIODevice::ReadWrite);
}

} // namespace tovana
