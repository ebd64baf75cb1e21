#pragma once

#include "core/engine/encodejob.h"
#include "core/engine/previewspacing.h"
#include "core/media/tools.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;
class QTimer;

namespace tovana {

class ToolProcess;

// What the next preview is taken from: a running file at the position its encode reached.
struct GrabTarget {
    quint64 id = 0;
    int slot = 0;  // the job's place in the batch; its frame files are named after it
    EncodeJob job; // its input, and the chain its encoded frame goes through
    double position = 0;
};

// Preview frames beside a running batch: 1.6 s or more apart (previewIntervalMs) the followed
// file's source frame and the same moment through its job's own chain (a one-frame encode,
// decoded back), one preview at a time, in a folder only this user can enter. The ffmpeg runs take
// only time the conversions leave over (lowest priority). Frames are JPEG or PNG bytes; nothing
// here decodes them.
class FrameGrabber : public QObject {
    Q_OBJECT

public:
    using Target = std::function<std::optional<GrabTarget>()>;

    // Previews at least `intervalMs` apart (1.6 s for the window; tests go faster).
    explicit FrameGrabber(QObject *parent, const Tools &tools = Tools::located(),
                          int intervalMs = shortestPreviewIntervalMs);
    ~FrameGrabber() override;

    void start(Target target);
    // No further previews start; one still running delivers its frames (a paused one is ended).
    void stop();
    // A paused grabber starts nothing and its running ffmpeg stands still until resumed.
    void pause();
    void resume();
    // While off no preview starts (one under way still delivers).
    void setEnabled(bool on);

signals:
    // Either may be empty: `encoded` when the job writes no picture or it could not be made.
    void frame(quint64 id, const QByteArray &source, const QByteArray &encoded);

private:
    void grab();
    void run(const QStringList &args, const QString &workDir, void (FrameGrabber::*ended)());
    void grabEnded();
    void decodeEnded();
    void endProcess();
    void updateTimer();
    void paceNext();

    QString ffmpeg;
    Target target;
    int intervalMs;
    QTimer *timer = nullptr;
    ToolProcess *process = nullptr; // the running step of the preview under way
    std::unique_ptr<QTemporaryDir> folder;
    bool paused = false;
    bool stopped = false;
    bool enabled = true;

    // The preview under way
    quint64 grabId = 0;
    double grabFileSeconds = 0;
    QElapsedTimer grabClock;
    bool grabTimed = false; // not paused while it ran
    QString sourceJpeg;
    QString encodedFile;
    QString encodedPng;
    bool copiesVideo = false;
    QByteArray sourceFrame;
};

} // namespace tovana
