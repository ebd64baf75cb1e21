#include "engine/encoder.h"

#include "engine/tools.h"

#include <QTemporaryDir>

// Frame grabs beside the running encode: one short ffmpeg run at a time, at the position the
// encode has reached, into the encoder's private frame folder.
namespace tovana {

void Encoder::capturePreview()
{
    if (canceled)
        return;
    if (current < 0 || current >= jobs.size())
        return;
    if (previewProcess && previewProcess->state() != QProcess::NotRunning)
        return;
    if (!previewDir || !previewDir->isValid())
        return;
    if (previewProcess) // a grab that never started sends no end
        previewProcess->deleteLater();

    const QString input = jobs.at(current).input;
    const QString path = previewDir->filePath(QStringLiteral("tovana-prev-%1.jpg").arg(current));
    previewProcess = new QProcess(this);
    const double t = positionSec;
    connect(previewProcess, &QProcess::finished, this, [this, path] { onPreviewFinished(path); });
    previewProcess->start(ffmpegPath(), frameGrabArgs(t, input, path), QIODevice::ReadWrite);
}

void Encoder::onPreviewFinished(const QString &path)
{
    const QImage image(path);
    if (!image.isNull())
        emit preview(image, image);
    if (previewProcess) {
        previewProcess->deleteLater();
        previewProcess = nullptr;
    }
}

} // namespace tovana
